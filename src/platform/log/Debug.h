#pragma once
// The engine log: debug, information, warning and error lines. By default all but
// the debug lines go to standard error; tests install a capture to read them back.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ringfall::platform {

// Debug: what other libraries say about themselves (the sound libraries' own
// complaints), kept for captures, not shown on the console by default.
enum class LogLevel { Debug, Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string message;
};

class Debug {
 public:
  static void LogDebug(std::string_view message);
  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // Lines below this level are not written to standard error (captures still see them).
  static void SetConsoleLevel(LogLevel level);
};

// Records every log line while alive (nested captures all record). Not thread-safe.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  int Count(LogLevel level) const;
  // Number of lines of `level` that contain `text`.
  int Count(LogLevel level, std::string_view text) const;
  bool Contains(std::string_view text) const;
  void Clear() { entries_.clear(); }

 private:
  friend class Debug;
  std::vector<LogEntry> entries_;
  bool silence_ = true;
};

}  // namespace ringfall::platform
