/*
 * Each log call funnels into Write, which adds the line to every live LogCapture and then prints
 * it to standard error, unless a capture silences the console or the level is below the console's.
 * Captures enter and leave a shared list under the same mutex that Write holds.
 */
#include "platform/log/Debug.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace ringfall::platform {

namespace {
std::mutex g_logMutex;
// Not owned: a capture's destructor takes its pointer out, so no entry outlives its object.
std::vector<LogCapture*> g_captures;
LogLevel g_consoleLevel = LogLevel::Info;

const char* Prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Debug:
      return "debug: ";
    case LogLevel::Info:
      return "";
    case LogLevel::Warning:
      return "warning: ";
    default:
      return "error: ";
  }
}
}  // namespace

void Debug::LogDebug(std::string_view m) { Write(LogLevel::Debug, m); }
void Debug::Log(std::string_view m) { Write(LogLevel::Info, m); }
void Debug::LogWarning(std::string_view m) { Write(LogLevel::Warning, m); }
void Debug::LogError(std::string_view m) { Write(LogLevel::Error, m); }
void Debug::SetConsoleLevel(LogLevel level) { g_consoleLevel = level; }

void Debug::Write(LogLevel level, std::string_view message) {
  // The mutex is not recursive, so nothing called under it may log or create a capture.
  std::lock_guard<std::mutex> lock(g_logMutex);
  bool silenced = false;
  for (LogCapture* c : g_captures) {
    c->entries_.push_back({level, std::string(message)});
    silenced = silenced || c->silence_;
  }
  if (!silenced && level >= g_consoleLevel) {
    // A string_view need not end in a null, so the length is passed as the precision.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
  }
}

LogCapture::LogCapture() {
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
}

int LogCapture::Count(LogLevel level) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.level == level; }));
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](auto& e) {
    // An empty text is found in any message, so it counts all lines of the level.
    return e.level == level && e.message.find(text) != std::string::npos;
  }));
}

bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](auto& e) { return e.message.find(text) != std::string::npos; });
}

}  // namespace ringfall::platform
