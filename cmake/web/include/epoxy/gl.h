#pragma once
// The browser build draws with WebGL 2 through emscripten's OpenGL ES 3.0
// headers; this stands in for libepoxy's header, which the drawing code includes.
#include <GLES3/gl3.h>

#include <cstdio>

// OpenGL ES versions as libepoxy gives them: 30 for "OpenGL ES 3.0 (WebGL 2.0 ...)".
inline int epoxy_gl_version() {
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (v && std::sscanf(v, "OpenGL ES %d.%d", &major, &minor) == 2) return major * 10 + minor;
  return 0;
}
inline bool epoxy_is_desktop_gl() { return false; }
