// The engine's own usage reporting. Zoravel's engine collects nothing; the switches exist so that
// start-up can turn them off explicitly, and they stay off.
#pragma once

#include <functional>
#include <stdexcept>
#include <vector>

namespace engine {

// Thrown by a switch that this platform build does not have.
class MissingOperation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct UsageReporting {
  static inline bool analyticsInitializeOnStartup = false;
  static inline bool analyticsEnabled = false;
  static inline bool deviceStatsEnabled = false;
  static inline bool limitUserTracking = true;
  static inline bool performanceReportingEnabled = false;
  // Whether this platform build has the performance-reporting switch (tests turn it off).
  static inline bool hasPerformanceReporting = true;

  static void SetAnalyticsInitializeOnStartup(bool on) { analyticsInitializeOnStartup = on; }
  static void SetAnalyticsEnabled(bool on) { analyticsEnabled = on; }
  static void SetDeviceStatsEnabled(bool on) { deviceStatsEnabled = on; }
  static void SetLimitUserTracking(bool on) { limitUserTracking = on; }
  // Throws MissingOperation where the platform build lacks the switch.
  static void SetPerformanceReportingEnabled(bool on) {
    if (!hasPerformanceReporting) throw MissingOperation("performance reporting is not part of this build");
    performanceReportingEnabled = on;
  }
};

// Start-up hooks that run once per process before the first scene loads.
class StartupHooks {
 public:
  static void Add(std::function<void()> hook) { hooks().push_back(std::move(hook)); }
  static void RunAll() {
    for (auto& h : hooks()) h();
  }

 private:
  static std::vector<std::function<void()>>& hooks() {
    static std::vector<std::function<void()>> list;
    return list;
  }
};

}  // namespace engine
