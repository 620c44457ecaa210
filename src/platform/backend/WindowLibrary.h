#pragma once
// The window backend's entry points (SdlBackend.h, LineChart.h but for
// Display.cpp's, which need no library) as one table.
// The game's executable loads the window library, SDL, OpenGL and Cairo with
// the hundred libraries they bring, only when it opens a window or draws a
// picture (backend/loader/WindowLoader.cpp): a headless run never loads it.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/backend/cairo/LineChart.h"
#include "platform/backend/sdl/SdlBackend.h"

namespace ringfall::platform {

struct WindowLibraryApi {
  // The size of the table the library was built with: one of another shape is not used.
  std::size_t size;
  void (*useOffscreenVideo)();
  std::unique_ptr<Backend> (*makeSdlBackend)(const SdlOptions& options, std::string* error);
  bool (*getRenderStats)(const Backend& backend, RenderStats& stats);
  void (*setMeasureDrawing)(Backend& backend, bool on);
  bool (*saveScreenshot)(Backend& backend, const std::filesystem::path& png, std::string* error);
  bool (*renderFramesToPng)(Engine& engine, int frames, const std::filesystem::path& png, std::string* error);
  Picture (*readPicture)(Backend& backend);
  bool (*writeLineChartPng)(const LineChart& chart, const std::filesystem::path& png, std::string* error,
                            ChartImage* image);
};

// The file name of the window library, beside the executable.
inline constexpr const char* kWindowLibraryFile = "libringfall_window.so";

}  // namespace ringfall::platform

// The one symbol the loader looks up.
extern "C" const ringfall::platform::WindowLibraryApi* ringfall_window_library();
