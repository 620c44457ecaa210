#include "platform/backend/sdl/detail/Shaders.h"

#include <vector>

namespace ringfall::platform::detail {

namespace {

const char* kMeshVertex = R"(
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
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
flat out vec4 vSurface;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vWorld = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  vColor = aColor * iColor;
  vSurface = iSurface;
  gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

// Materials have no pictures: the colour is the vertex colour times the
// material colour. A key light with a soft hemisphere ambient (sky above, ground below), a
// Blinn-Phong highlight whose strength and tightness come with each instance,
// and a mirrored sky that makes dark glossy surfaces read as hard and shiny.
const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
flat in vec4 vSurface;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 base = vColor;
  if (vSurface.z > 0.5) {
    fragColor = base;
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCameraPos - vWorld);
  float diffuse = max(dot(n, uLightDir), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  vec3 h = normalize(uLightDir + v);
  float spec = vSurface.x * pow(max(dot(n, h), 0.0), vSurface.y) * step(0.0, dot(n, uLightDir));
  // Glossy surfaces mirror a soft sky: bright where they face up and away, most at grazing angles.
  vec3 r = reflect(-v, n);
  float facing = 1.0 - max(dot(n, v), 0.0);
  float gloss = vSurface.w * (0.25 + 0.75 * facing * facing);
  vec3 mirrored = mix(uGroundAmbient * 0.5, uSkyAmbient * 1.3, smoothstep(-0.3, 0.7, r.y));
  vec3 c = base.rgb * (ambient + uLightColor * diffuse) + uLightColor * spec + mirrored * gloss;
  fragColor = vec4(c, base.a);
}
)";

// Unlit surfaces (the backdrop, flat colour) take the lit program's colour path
// without its lighting: a program of their own spares every pixel they cover
// the cost of the lighting code a software renderer runs whatever the branch.
const char* kUnlitFragment = R"(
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

GLuint Link(const std::string& header, const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, header, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, header, fs, error);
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

}  // namespace

bool BuildPrograms(bool gles, MeshProgram& mesh, MeshProgram& unlit, SpriteProgram& sprite, std::string& error) {
  const std::string header =
      gles ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n" : "#version 330 core\n";
  mesh.id = Link(header, kMeshVertex, kMeshFragment, error);
  if (!mesh.id) return false;
  mesh.viewProj = glGetUniformLocation(mesh.id, "uViewProj");
  mesh.lightDir = glGetUniformLocation(mesh.id, "uLightDir");
  mesh.lightColor = glGetUniformLocation(mesh.id, "uLightColor");
  mesh.skyAmbient = glGetUniformLocation(mesh.id, "uSkyAmbient");
  mesh.groundAmbient = glGetUniformLocation(mesh.id, "uGroundAmbient");
  mesh.cameraPos = glGetUniformLocation(mesh.id, "uCameraPos");
  unlit.id = Link(header, kMeshVertex, kUnlitFragment, error);
  if (!unlit.id) return false;
  unlit.viewProj = glGetUniformLocation(unlit.id, "uViewProj");
  sprite.id = Link(header, kSpriteVertex, kSpriteFragment, error);
  if (!sprite.id) return false;
  sprite.viewProj = glGetUniformLocation(sprite.id, "uViewProj");
  sprite.tex = glGetUniformLocation(sprite.id, "uTex");
  return true;
}

}  // namespace ringfall::platform::detail
