#include "platform/audio/detail/QuietLibraries.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/log/Debug.h"

#if RINGFALL_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace ringfall::platform::detail {

namespace {

#if RINGFALL_HAVE_ALSA
// ALSA's error handler: may run on OpenAL's threads, so it only formats and hands
// the line to the engine log, which takes it from any thread.
void AlsaLine(const char* file, int line, const char* function, int err, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::string message = "ALSA: ";
  message += text;
  if (err != 0) message += std::string(" (") + snd_strerror(err) + ")";
  if (file && function) message += " [" + std::string(file) + ":" + std::to_string(line) + " " + function + "]";
  Debug::LogDebug(message);
}
#endif

}  // namespace

void QuietSoundLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    // OpenAL Soft reads its log level once, at its first use; 0 is silence. A
    // developer who sets the variable still gets OpenAL's own lines.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
#if RINGFALL_HAVE_ALSA
    snd_lib_error_set_handler(&AlsaLine);
#endif
  });
}

}  // namespace ringfall::platform::detail
