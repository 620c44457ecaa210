#include "platform/backend/sdl/detail/Shaders.h"

#include <vector>

namespace ringfall::platform::detail {

namespace {

const char* kMeshInputs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iSurface;
layout(location = 12) in float iEdge;
uniform mat4 uViewProj;
)";

// The dark edge (the ball's): inside the outline, where the surface turns away
// from the view by more than `reach` (the cosine of the angle between its normal
// and the view), its colour falls to a quarter over a short ramp; a reach of 0
// leaves every surface as it is. Just within the edge a light rim (`rim` 1)
// lifts the colour towards white, the more the darker it is, so that a dark ball
// reads on a dark hole too. On a sphere a reach of 0.42 darkens the outer 6 to 9 %
// of its radius on the screen and the rim lightens the next 8 %: the edge keeps
// its share of the ball at any size.
const char* kEdgeShade = R"(
vec3 Edge(vec3 color, vec3 n, vec3 v, float reach, float rim) {
  float f = abs(dot(n, v));
  float dark = clamp((reach - f) * 12.0, 0.0, 1.0);
  float light = rim * step(1e-4, reach) * (clamp((reach + 0.14 - f) * 12.0, 0.0, 1.0) - dark);
  float lum = dot(color, vec3(0.2126, 0.7152, 0.0722));
  return mix(color, vec3(1.0), 0.5 * (1.0 - clamp(lum, 0.0, 1.0)) * light) * (1.0 - 0.75 * dark);
}
)";

// The colour is the vertex colour times the material colour, and on curved
// meshes times the material's picture too (a white texel when it has none). A
// key light with a soft hemisphere ambient (sky above, ground below), a
// Blinn-Phong highlight whose strength and tightness come with each instance,
// and a mirrored sky that makes dark glossy surfaces read as hard and shiny.
//
// The ambient, the diffuse light and the mirrored sky change slowly across a
// surface (the rings' faces are flat and a few degrees wide, the ball finely
// divided): they are lit at the corners and blended. So is the highlight on flat
// faces (HIGHLIGHT_AT_CORNERS), where only the direction to the camera changes
// across a face, by a few degrees, and the highlights are broad beside that. The
// ball's normals turn by about as much from corner to corner as its small sharp
// highlight is wide, so curved meshes light the highlight at every pixel. A
// software renderer spends most of a frame on those pixels.
const char* kLitVertex = R"(
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
out vec4 vColor;
#ifndef HIGHLIGHT_AT_CORNERS
out vec3 vAdd;  // the mirrored sky, laid over the picture
out vec2 vUV;
out vec3 vHalf;
out vec3 vNormal;
flat out vec3 vSurface;
#endif
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
  vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
  vec3 v = normalize(uCameraPos - world);
  vec4 base = aColor * iColor;
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  // Glossy surfaces mirror a soft sky: bright where they face up and away, most at grazing angles.
  float nv = dot(n, v);
  float facing = 1.0 - max(nv, 0.0);
  float gloss = iSurface.w * (0.25 + 0.75 * facing * facing);
  float up = 2.0 * nv * n.y - v.y;  // the height of the mirrored view ray
  vec3 mirrored = mix(uGroundAmbient * 0.5, uSkyAmbient * 1.3, smoothstep(-0.3, 0.7, up));
  vec3 lit = base.rgb * (ambient + uLightColor * max(dot(n, uLightDir), 0.0));
  // No highlight on the side turned away from the light.
  float strength = iSurface.x * step(0.0, dot(n, uLightDir));
#ifdef HIGHLIGHT_AT_CORNERS
  vColor = vec4(lit + mirrored * gloss, base.a);
  vColor.rgb += uLightColor * (strength * pow(max(dot(n, normalize(uLightDir + v)), 0.0), iSurface.y));
  // A flat face darkens whole: its corners share its normal.
  vColor.rgb = Edge(vColor.rgb, n, v, iEdge, 0.0);
#else
  vColor = vec4(lit, base.a);
  vAdd = mirrored * gloss;
  vUV = aUV;
  vNormal = n;
  vHalf = uLightDir + v;
  vSurface = vec3(strength, iSurface.y, iEdge);
#endif
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Back faces are culled, so every pixel shaded faces the camera. The normals come
// from corners several degrees apart: blended, they fall short of unit length by
// enough to dim a tight highlight across each facet, so they are made whole again.
// The dark edge is found at every pixel too: the outline of a sphere is where its
// normals turn fastest. The view is the half vector less the light's direction.
const char* kLitFragment = R"(
in vec4 vColor;
in vec3 vAdd;
in vec2 vUV;
in vec3 vHalf;
in vec3 vNormal;
flat in vec3 vSurface;  // the highlight's strength and tightness, the dark edge's reach
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 picture = texture(uTex, vUV);
  vec3 n = normalize(vNormal);
  float spec = vSurface.x * pow(max(dot(n, normalize(vHalf)), 0.0), vSurface.y);
  vec3 color = vColor.rgb * picture.rgb + vAdd + uLightColor * spec;
  fragColor = vec4(Edge(color, n, normalize(vHalf - uLightDir), vSurface.z, 1.0), vColor.a * picture.a);
}
)";

// Unlit surfaces (the backdrop, flat colour): the colour as it is, from both sides.
const char* kUnlitVertex = R"(
out vec4 vColor;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vColor = aColor * iColor;
  gl_Position = uViewProj * vec4(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p), 1.0);
}
)";

// The colour as the corners gave it: unlit surfaces, and flat faces lit whole at
// their corners.
const char* kColorFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vColor;
}
)";

const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUV;
void main() {
  vColor = aColor;
  vUV = aUV;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* kSpriteFragment = R"(
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uTex, vUV);
}
)";

// Outlined text: the outline is the glyph stamped at eight points around a
// circle, all in one colour. Stamps of one colour blended one after another
// leave what one blend leaves with their alphas combined, 1 - (1 - a1)(1 - a2)...:
// each pixel looks the glyph up around it once instead of being blended eight
// times. A stamp only covers the glyph's own box, moved.
const char* kOutlineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
layout(location = 4) in vec4 aGlyphBox;
layout(location = 5) in float aReach;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUV;
flat out vec4 vGlyphBox;
flat out float vReach;
void main() {
  vColor = aColor;
  vUV = aUV;
  vGlyphBox = aGlyphBox;
  vReach = aReach;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* kOutlineFragment = R"(
in vec4 vColor;
in vec2 vUV;
flat in vec4 vGlyphBox;
flat in float vReach;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
const float kDiagonal = 0.70710678;
// A pixel centred on a stamp's edge is in it on the low sides and out of it on
// the high ones, as the rasteriser takes or leaves it for the stamp's own quad.
const float kTie = 1e-5;
const vec2 kAround[8] = vec2[8](vec2(1.0, 0.0), vec2(kDiagonal, kDiagonal), vec2(0.0, 1.0), vec2(-kDiagonal, kDiagonal),
                                vec2(-1.0, 0.0), vec2(-kDiagonal, -kDiagonal), vec2(0.0, -1.0), vec2(kDiagonal, -kDiagonal));
void main() {
  float through = 1.0;
  for (int i = 0; i < 8; ++i) {
    vec2 uv = vUV - kAround[i] * vReach;
    vec2 inside = step(vGlyphBox.xy - kTie, uv) * step(uv, vGlyphBox.zw - kTie);
    through *= 1.0 - vColor.a * inside.x * inside.y * texture(uTex, uv).a;
  }
  fragColor = vec4(vColor.rgb, 1.0 - through);
}
)";

GLuint Compile(GLenum kind, const std::string& header, const char* body, std::string& error) {
  std::string src = header + body;
  const char* text = src.c_str();
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const std::string& header, const std::string& vs, const std::string& fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, header, vs.c_str(), error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, header, fs.c_str(), error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    glGetProgramInfoLog(p, len, nullptr, log.data());
    error = std::string("link: ") + log.data();
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

bool BuildLit(const std::string& header, const std::string& fragment, MeshProgram& mesh, std::string& error) {
  mesh.id = Link(header, std::string(kMeshInputs) + kEdgeShade + kLitVertex, fragment, error);
  if (!mesh.id) return false;
  mesh.viewProj = glGetUniformLocation(mesh.id, "uViewProj");
  mesh.lightDir = glGetUniformLocation(mesh.id, "uLightDir");
  mesh.lightColor = glGetUniformLocation(mesh.id, "uLightColor");
  mesh.skyAmbient = glGetUniformLocation(mesh.id, "uSkyAmbient");
  mesh.groundAmbient = glGetUniformLocation(mesh.id, "uGroundAmbient");
  mesh.cameraPos = glGetUniformLocation(mesh.id, "uCameraPos");
  mesh.tex = glGetUniformLocation(mesh.id, "uTex");
  return true;
}

}  // namespace

bool BuildPrograms(bool gles, MeshProgram& mesh, MeshProgram& flat, MeshProgram& unlit, SpriteProgram& sprite,
                   SpriteProgram& outline, std::string& error) {
  const std::string header =
      gles ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n" : "#version 330 core\n";
  if (!BuildLit(header, std::string(kEdgeShade) + kLitFragment, mesh, error)) return false;
  if (!BuildLit(header + "#define HIGHLIGHT_AT_CORNERS\n", kColorFragment, flat, error)) return false;
  unlit.id = Link(header, std::string(kMeshInputs) + kUnlitVertex, kColorFragment, error);
  if (!unlit.id) return false;
  unlit.viewProj = glGetUniformLocation(unlit.id, "uViewProj");
  sprite.id = Link(header, kSpriteVertex, kSpriteFragment, error);
  if (!sprite.id) return false;
  sprite.viewProj = glGetUniformLocation(sprite.id, "uViewProj");
  sprite.tex = glGetUniformLocation(sprite.id, "uTex");
  outline.id = Link(header, kOutlineVertex, kOutlineFragment, error);
  if (!outline.id) return false;
  outline.viewProj = glGetUniformLocation(outline.id, "uViewProj");
  outline.tex = glGetUniformLocation(outline.id, "uTex");
  return true;
}

}  // namespace ringfall::platform::detail
