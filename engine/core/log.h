// The engine's log: one line per call, to stderr, with a level. Tests may install a sink. Any thread
// may log: lines are written one at a time, whole, and a sink is called for one line at a time (it
// must not log itself).
#pragma once

#include <functional>
#include <mutex>
#include <sstream>
#include <string>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace Log {

using Sink = std::function<void(LogLevel, const std::string&)>;

// Replaces where lines go (nullptr: back to stderr). Returns the previous sink.
Sink SetSink(Sink sink);
// Lines below this level are dropped (the headless runner keeps Info).
void SetMinimumLevel(LogLevel level);
void Write(LogLevel level, const std::string& line);
// Number of errors logged since start (or since ResetCounts), for tests and the headless runner.
int ErrorCount();
int WarningCount();
void ResetCounts();

namespace detail {
template <class... A>
std::string Join(const A&... parts) {
  std::ostringstream out;  // the classic "C" locale: numbers never depend on the user's locale
  out.imbue(std::locale::classic());
  (out << ... << parts);
  return out.str();
}
}  // namespace detail

template <class... A>
void Info(const A&... parts) { Write(LogLevel::Info, detail::Join(parts...)); }
template <class... A>
void Warn(const A&... parts) { Write(LogLevel::Warning, detail::Join(parts...)); }
template <class... A>
void Error(const A&... parts) { Write(LogLevel::Error, detail::Join(parts...)); }

}  // namespace Log

// Collects log lines while alive; used by tests to check what was reported. Lines may arrive from
// other threads while it is read.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  int Count(LogLevel level) const;
  bool Contains(const std::string& fragment) const;
  std::string Text() const;

 private:
  mutable std::mutex mutex_;
  Log::Sink previous_;
  std::string text_;
  int counts_[3] = {0, 0, 0};
};

}  // namespace engine
