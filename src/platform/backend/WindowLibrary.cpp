/*
 * Hands out one static table of function pointers, stamped with its own size so the loader can
 * refuse a mismatched library.
 */
#include "platform/backend/WindowLibrary.h"

extern "C" const ringfall::platform::WindowLibraryApi* ringfall_window_library() {
  using namespace ringfall::platform;
  static const WindowLibraryApi api{
      sizeof(WindowLibraryApi), &UseOffscreenVideo, &MakeSdlBackend, &GetRenderStats, &SetMeasureDrawing,
      &SaveScreenshot,          &RenderFramesToPng, &ReadPicture,    &WriteLineChartPng,
  };
  return &api;
}
