#pragma once
// The one place the sound layer reports problems. Messages go to std::cerr until
// the engine installs its own sink.
#include <functional>
#include <string_view>

namespace ringfall::platform {

enum class AudioLogLevel { Info, Warning, Error };

using AudioLogSink = std::function<void(AudioLogLevel, std::string_view)>;

void AudioLog(AudioLogLevel level, std::string_view message);

// Sends every later audio message to `sink` (an empty sink restores std::cerr).
// Returns the sink that was installed before. Main thread only.
AudioLogSink SetAudioLogSink(AudioLogSink sink);

}  // namespace ringfall::platform
