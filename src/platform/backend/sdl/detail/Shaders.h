#pragma once
// The programs the backend draws with, written once for OpenGL 3.3 core
// and OpenGL ES 3.0: only the first line (version and precision) differs.
#include <epoxy/gl.h>

#include <string>

namespace ringfall::platform::detail {

// Attribute slots shared by the programs and the vertex arrays.
enum MeshAttrib : GLuint {
  kAttrPosition = 0,
  kAttrNormal = 1,
  kAttrColor = 2,
  kAttrUV = 3,
  kAttrModel0 = 4,   // three rows of the model matrix
  kAttrNormal0 = 7,  // three columns of the normal matrix
  kAttrInstColor = 10,
  kAttrSurface = 11,  // specular strength, shininess, unlit flag, gloss (mirrored sky)
  kAttrEdge = 12,     // the dark edge's reach (0: none)
  // The sprites' own vertex array: outlined glyphs' atlas box and reach.
  kAttrGlyphBox = 4,
  kAttrReach = 5,
};

struct MeshProgram {
  GLuint id = 0;
  GLint viewProj = -1, lightDir = -1, lightColor = -1, skyAmbient = -1, groundAmbient = -1, cameraPos = -1;
  GLint tex = -1;  // the picture (curved lit meshes only)
};

struct SpriteProgram {
  GLuint id = 0;
  GLint viewProj = -1, tex = -1;
};

// Compiles the programs (lit meshes, lit flat-faced meshes, unlit meshes, sprites,
// text outlines); false with `error` set on a compile or link failure. The unlit
// program has only a viewProj uniform.
bool BuildPrograms(bool gles, MeshProgram& mesh, MeshProgram& flat, MeshProgram& unlit, SpriteProgram& sprite,
                   SpriteProgram& outline, std::string& error);

}  // namespace ringfall::platform::detail
