#pragma once
// The sound libraries print their own complaints to standard error (ALSA's "cannot
// find card", OpenAL's "Could not open playback device") before the game says, once,
// that it plays silently. This routes ALSA's lines into the engine log at debug level
// and keeps OpenAL quiet unless ALSOFT_LOGLEVEL asks otherwise. Call before the first
// OpenAL call; later calls do nothing.
namespace ringfall::platform::detail {

void QuietSoundLibraries();

}  // namespace ringfall::platform::detail
