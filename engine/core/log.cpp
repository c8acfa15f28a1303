#include "engine/core/log.h"

#include <cstdio>

namespace engine {

namespace {
Log::Sink g_sink;
LogLevel g_min = LogLevel::Info;
int g_errors = 0;
int g_warnings = 0;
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
  Sink old = std::move(g_sink);
  g_sink = std::move(sink);
  return old;
}

void SetMinimumLevel(LogLevel level) { g_min = level; }

void Write(LogLevel level, const std::string& line) {
  if (level == LogLevel::Error) ++g_errors;
  if (level == LogLevel::Warning) ++g_warnings;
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
    ++counts_[static_cast<int>(level)];
    text_ += Tag(level);
    text_ += ": ";
    text_ += line;
    text_ += '\n';
  });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

int LogCapture::Count(LogLevel level) const { return counts_[static_cast<int>(level)]; }

bool LogCapture::Contains(const std::string& fragment) const { return text_.find(fragment) != std::string::npos; }

}  // namespace engine
