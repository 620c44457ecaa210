// The window backend's functions in the game's executable: each loads the window
// library (beside the executable) on first use and calls its function. A run
// that never opens a window, such as a headless one, never loads SDL, OpenGL,
// Cairo or anything they bring. Without the library the game has no window:
// it says so once, and every function answers as if there were no display.
#include <dlfcn.h>

#include <cstdio>

#include "platform/backend/WindowLibrary.h"
#include "platform/io/Files.h"

namespace ringfall::platform {

namespace {

std::string g_loadError;

const WindowLibraryApi* Api() {
  static const WindowLibraryApi* api = [] () -> const WindowLibraryApi* {
    const std::filesystem::path file = ExecutableFolder() / kWindowLibraryFile;
    void* lib = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      g_loadError = "the window library cannot be loaded (" + std::string(why ? why : file.string()) + ")";
      std::fprintf(stderr, "ringfall: %s\n", g_loadError.c_str());
      return nullptr;
    }
    using Entry = const WindowLibraryApi* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(lib, "ringfall_window_library"));
    const WindowLibraryApi* table = entry ? entry() : nullptr;
    if (!table || table->size != sizeof(WindowLibraryApi)) {
      g_loadError = "the window library " + file.string() + " is not of this build";
      std::fprintf(stderr, "ringfall: %s\n", g_loadError.c_str());
      return nullptr;
    }
    return table;
  }();
  return api;
}

bool Fail(std::string* error) {
  if (error) *error = g_loadError;
  return false;
}

}  // namespace

void UseOffscreenVideo() {
  if (const WindowLibraryApi* api = Api()) api->useOffscreenVideo();
}

std::unique_ptr<Backend> MakeSdlBackend(const SdlOptions& options, std::string* error) {
  const WindowLibraryApi* api = Api();
  if (!api) {
    Fail(error);
    return nullptr;
  }
  return api->makeSdlBackend(options, error);
}

bool GetRenderStats(const Backend& backend, RenderStats& stats) {
  const WindowLibraryApi* api = Api();
  return api && api->getRenderStats(backend, stats);
}

void SetMeasureDrawing(Backend& backend, bool on) {
  if (const WindowLibraryApi* api = Api()) api->setMeasureDrawing(backend, on);
}

bool SaveScreenshot(Backend& backend, const std::filesystem::path& png, std::string* error) {
  const WindowLibraryApi* api = Api();
  return api ? api->saveScreenshot(backend, png, error) : Fail(error);
}

bool RenderFramesToPng(Engine& engine, int frames, const std::filesystem::path& png, std::string* error) {
  const WindowLibraryApi* api = Api();
  return api ? api->renderFramesToPng(engine, frames, png, error) : Fail(error);
}

Picture ReadPicture(Backend& backend) {
  const WindowLibraryApi* api = Api();
  return api ? api->readPicture(backend) : Picture{};
}

bool WriteLineChartPng(const LineChart& chart, const std::filesystem::path& png, std::string* error,
                       ChartImage* image) {
  const WindowLibraryApi* api = Api();
  return api ? api->writeLineChartPng(chart, png, error, image) : Fail(error);
}

}  // namespace ringfall::platform
