/*
 * Hands each message to the installed sink, or writes a labelled line to std::cerr when the sink
 * is empty. Logging and sink replacement share one static object, reached through a local
 * accessor.
 */
#include "platform/audio/AudioLog.h"

#include <iostream>
#include <utility>

namespace ringfall::platform {

namespace {
// A function-local static is built on first use, so a message logged during static initialisation
// still finds a constructed sink.
AudioLogSink& Sink() {
  static AudioLogSink sink;
  return sink;
}

const char* LevelName(AudioLogLevel level) {
  switch (level) {
    case AudioLogLevel::Info:
      return "info";
    case AudioLogLevel::Warning:
      return "warning";
    case AudioLogLevel::Error:
      return "error";
  }
  return "?";
}
}  // namespace

void AudioLog(AudioLogLevel level, std::string_view message) {
  if (const AudioLogSink& sink = Sink()) {
    sink(level, message);
    return;
  }
  std::cerr << "[audio] " << LevelName(level) << ": " << message << '\n';
}

AudioLogSink SetAudioLogSink(AudioLogSink sink) { return std::exchange(Sink(), std::move(sink)); }

}  // namespace ringfall::platform
