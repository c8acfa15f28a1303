#include "engine/core/log.h"

#include <atomic>
#include <cstdio>

namespace engine {

namespace {
// Lines come from the main thread and from platform workers (the picture saver's): one lock keeps
// each line whole and in one piece, and keeps the sink from being swapped while a line is in it.
std::mutex g_mutex;
Log::Sink g_sink;
std::atomic<LogLevel> g_min{LogLevel::Info};
std::atomic<int> g_errors{0};
std::atomic<int> g_warnings{0};
const char* Tag(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

namespace Log {

Sink SetSink(Sink sink) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Sink old = std::move(g_sink);
  g_sink = std::move(sink);
  return old;
}

void SetMinimumLevel(LogLevel level) { g_min = level; }

void Write(LogLevel level, const std::string& line) {
  if (level == LogLevel::Error) ++g_errors;
  if (level == LogLevel::Warning) ++g_warnings;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_sink) {
    g_sink(level, line);
    return;
  }
  if (level < g_min) return;
  std::fprintf(stderr, "[%s] %s\n", Tag(level), line.c_str());
}

int ErrorCount() { return g_errors; }
int WarningCount() { return g_warnings; }
void ResetCounts() { g_errors = g_warnings = 0; }

}  // namespace Log

LogCapture::LogCapture() {
  previous_ = Log::SetSink([this](LogLevel level, const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_[static_cast<int>(level)];
    text_ += Tag(level);
    text_ += ": ";
    text_ += line;
    text_ += '\n';
  });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

int LogCapture::Count(LogLevel level) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return counts_[static_cast<int>(level)];
}

bool LogCapture::Contains(const std::string& fragment) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_.find(fragment) != std::string::npos;
}

std::string LogCapture::Text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

}  // namespace engine
