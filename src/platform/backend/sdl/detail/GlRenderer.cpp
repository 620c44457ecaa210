/*
 * Turns a frame's ready-made lists of camera passes, mesh draws, sprite batches and UI batches
 * into OpenGL calls. Init builds the programs, buffers and fixed textures and has to succeed
 * first; Draw then uploads the frame's vertices and instances, runs the passes, stretches a scaled
 * scene over the picture and lays the UI on top. Draw also decides whether the frame goes straight
 * into the window or into an off-screen target, and Present and ReadPicture follow that decision
 * through intoWindow_. Meshes and pictures are copied to the GPU on first use, kept by id, renewed
 * when their content changes and dropped after a spell without use.
 */
#include "platform/backend/sdl/detail/GlRenderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/backend/sdl/detail/TextAtlas.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Texture2D.h"

namespace ringfall::platform::detail {

namespace {

// Nothing draws with the stencil, but a window's depth buffer usually comes with
// one. Cleared together, depth and stencil are one plain fill of the buffer; the
// depth alone makes a software renderer keep every pixel's stencil bits, a read,
// a mask and a write per pixel, a tenth of its frame.
constexpr GLbitfield kDepthClear = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

constexpr int kMeshFloats = 12;  // position 3, normal 3, colour 4, uv 2
// Collect runs on frames divisible by 60, so a copy goes 301 to 360 frames after its last use:
// last drawn in frame 59 it goes in frame 360, last drawn in frame 60 it stays until frame 420.
constexpr int kForgetAfterFrames = 300;

// Folds v into a running hash. The shifted copies of h make the order of the calls matter, so the
// same values mixed in another order give another result.
uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

// Identifies the geometry a GPU copy was made from: a mesh that changes any of
// its arrays gets a new array (a new address or size) or a new version; small
// meshes (a background quad) are hashed whole, so edits in place show too.
uint64_t Fingerprint(const Mesh& m) {
  uint64_t h = Mix(m.Id(), m.Version());
  h = Mix(h, reinterpret_cast<uintptr_t>(m.vertices().data()));
  h = Mix(h, reinterpret_cast<uintptr_t>(m.colors().data()));
  h = Mix(h, reinterpret_cast<uintptr_t>(m.normals().data()));
  h = Mix(h, reinterpret_cast<uintptr_t>(m.uv().data()));
  h = Mix(h, reinterpret_cast<uintptr_t>(m.triangles().data()));
  // The weights keep the lengths apart within one sum: 4 vertices, 4 colours, no normals and 4 uvs
  // give 124 + 28 + 0 + 4 = 156.
  h = Mix(h, m.vertices().size() * 31 + m.colors().size() * 7 + m.normals().size() * 3 + m.uv().size());
  h = Mix(h, m.triangles().size());
  // Only positions and colours are read value by value. A change made in place to normals, uvs or
  // triangles, or to any array of a mesh above 64 vertices, has to come with a new version to be
  // noticed.
  if (m.vertices().size() <= 64) {
    auto add = [&h](const void* p, size_t bytes) {
      uint32_t w;
      for (size_t i = 0; i + 4 <= bytes; i += 4) {
        // Copied out rather than read through a cast pointer, which would break the aliasing rules
        // for float data.
        std::memcpy(&w, static_cast<const uint8_t*>(p) + i, 4);
        h = Mix(h, w);
      }
    };
    add(m.vertices().data(), m.vertices().size() * sizeof(Vector3));
    add(m.colors().data(), m.colors().size() * sizeof(Color));
  }
  return h;
}

// Additive adds the source times its alpha and keeps the target's alpha; the other mode mixes. A
// colour of 0.8 with alpha 0.5 over 0.3 gives 0.4 + 0.3 = 0.7 added and 0.4 + 0.15 = 0.55 mixed.
// Alpha has factors of its own so that an opaque target stays opaque: 0.5 + 1 * (1 - 0.5) = 1.
void SetBlend(Blend b) {
  glEnable(GL_BLEND);
  if (b == Blend::Additive)
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  else
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}
}  // namespace

// Deletes GL objects, so the context that made them must still be current. A name of zero means
// the object was not created.
GlRenderer::~GlRenderer() {
  ReleaseTargets();
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
  if (spriteVao_) glDeleteVertexArrays(1, &spriteVao_);
  if (sceneVao_) glDeleteVertexArrays(1, &sceneVao_);
  if (sceneVbo_) glDeleteBuffers(1, &sceneVbo_);
  if (spriteVbo_) glDeleteBuffers(1, &spriteVbo_);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (atlasTex_) glDeleteTextures(1, &atlasTex_);
  if (whiteTex_) glDeleteTextures(1, &whiteTex_);
  if (meshProgram_.id) glDeleteProgram(meshProgram_.id);
  if (flatProgram_.id) glDeleteProgram(flatProgram_.id);
  if (unlitProgram_.id) glDeleteProgram(unlitProgram_.id);
  if (spriteProgram_.id) glDeleteProgram(spriteProgram_.id);
  if (outlineProgram_.id) glDeleteProgram(outlineProgram_.id);
}

// Returns false with a message in error when the programs cannot be built or when a GL call during
// setup failed. The caller's sample count is a wish, cut down to what the driver offers.
bool GlRenderer::Init(bool gles, int samples, std::string& error) {
  if (!BuildPrograms(gles, meshProgram_, flatProgram_, unlitProgram_, spriteProgram_, outlineProgram_, error)) return false;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Zero means no multisampling and one sample counts as none: a wish for 8 with a limit of 4
  // gives 4, while a wish for 1, or a limit of 1, gives 0.
  samples_ = samples > 1 ? std::min(samples, static_cast<int>(maxSamples)) : 0;
  if (samples_ < 2) samples_ = 0;

  // Gets no layout here: the instance attributes live in each mesh's vertex array and are pointed
  // into this buffer draw by draw in DrawMeshes.
  glGenBuffers(1, &instanceVbo_);
  // The sprites' vertex layout, for the sprites and for the scaled scene's quad.
  auto spriteLayout = [](GLuint& vao, GLuint& vbo) {
    glGenBuffers(1, &vbo);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    // The attribute calls below record whichever buffer is bound at that moment, so vbo has to be
    // bound before them. Later uploads refill the same buffer name, which keeps the layout valid.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const auto stride = static_cast<GLsizei>(sizeof(SpriteVertex));
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, x)));
    glEnableVertexAttribArray(kAttrUV);
    glVertexAttribPointer(kAttrUV, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, u)));
    glEnableVertexAttribArray(kAttrColor);
    // Four bytes, normalised: 255 reaches the shader as 1.0.
    glVertexAttribPointer(kAttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, r)));
    glEnableVertexAttribArray(kAttrGlyphBox);
    glVertexAttribPointer(kAttrGlyphBox, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, u0)));
    glEnableVertexAttribArray(kAttrReach);
    glVertexAttribPointer(kAttrReach, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, reach)));
    glBindVertexArray(0);
  };
  spriteLayout(spriteVao_, spriteVbo_);
  spriteLayout(sceneVao_, sceneVbo_);

  auto makeTexture = [](GLuint& id, int w, int h, const void* pixels) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The default minifying filter expects mipmaps, and a texture without them would be
    // incomplete; a linear filter needs only the one level given here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  };
  // Storage only. The glyphs arrive later, as the changed rows that TextureFor uploads.
  makeTexture(atlasTex_, TextAtlas::kSize, TextAtlas::kSize, nullptr);
  const uint8_t white[4] = {255, 255, 255, 255};
  // Bound by DrawMeshes for a mesh that has no picture, so that the program's sampler always has a
  // real texture to read.
  makeTexture(whiteTex_, 1, 1, white);
  // Rows have no padding in memory, which is how the atlas offset in TextureFor and the stride in
  // ReadPicture count them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL holds an error until it is asked for, so one check at the end covers the calls above.
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(e) + " while setting up";
    return false;
  }
  return true;
}

// Resets the target to its empty state as well, so releasing twice does no harm and EnsureTarget
// sees a missing fbo and builds anew.
void GlRenderer::ReleaseTarget(Target& t) {
  if (t.msFbo) glDeleteFramebuffers(1, &t.msFbo);
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  for (GLuint* rb : {&t.msColor, &t.msDepth, &t.depth, &t.color})
    if (*rb) glDeleteRenderbuffers(1, rb);
  if (t.texture) glDeleteTextures(1, &t.texture);
  t = Target{};
}

void GlRenderer::ReleaseTargets() {
  ReleaseTarget(picture_);
  ReleaseTarget(scene_);
}

// Keeps the target when size, samples, depth and kind of colour storage all match, and otherwise
// rebuilds it whole. A new target holds undefined pixels until it is cleared. Building leaves one
// of its framebuffers bound, so the caller must bind the one it wants afterwards.
void GlRenderer::EnsureTarget(Target& t, int w, int h, int samples, bool withDepth, bool textured) {
  if (w == t.width && h == t.height && samples == t.samples && withDepth == t.withDepth &&
      textured == (t.texture != 0) && t.fbo)
    return;
  ReleaseTarget(t);
  t.width = w;
  t.height = h;
  t.samples = samples;
  t.withDepth = withDepth;
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  if (textured) {
    // Drawn from, filtered, when it is stretched over the picture.
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
  } else {
    // Only ever copied (to the window, to memory), never drawn from: a renderbuffer.
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  }
  // Without samples the meshes are drawn into fbo itself, so the depth belongs there. With samples
  // fbo only receives the resolved colour, and the depth goes to msFbo instead.
  if (!samples) {
    if (!withDepth) return;
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    return;
  }
  // The multisampled twin that is drawn into. Its colour has the same size and format as that of
  // fbo, as a resolving blit between the two requires.
  glGenFramebuffers(1, &t.msFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.msFbo);
  glGenRenderbuffers(1, &t.msColor);
  glBindRenderbuffer(GL_RENDERBUFFER, t.msColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.msColor);
  if (!withDepth) return;
  glGenRenderbuffers(1, &t.msDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.msDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.msDepth);
}

// Packs the mesh into one interleaved vertex array and a checked index list, and notes whether its
// faces are flat. The GL objects are made on the first call and refilled on later ones, so gm
// keeps its names when the mesh changes.
void GlRenderer::Upload(GpuMesh& gm, const Mesh& mesh) {
  const auto& v = mesh.vertices();
  const auto& c = mesh.colors();
  const auto& uv = mesh.uv();
  const auto& tri = mesh.triangles();
  std::vector<Vector3> normals = mesh.normals();
  if (normals.size() != v.size()) {
    // No normals given: average the faces around each vertex.
    normals.assign(v.size(), Vector3{});
    // Stops before one or two leftover indices that do not make a whole triangle.
    for (size_t t = 0; t + 2 < tri.size(); t += 3) {
      auto a = static_cast<size_t>(tri[t]), b = static_cast<size_t>(tri[t + 1]), d = static_cast<size_t>(tri[t + 2]);
      // A negative index turns into a huge size_t in the casts above, so one comparison rejects
      // both ends of the range.
      if (a >= v.size() || b >= v.size() || d >= v.size()) continue;
      // The cross product is left at its own length, twice the triangle's area, so larger faces
      // weigh more in the average. Legs of 2 and 1 at a right angle give a length of 2 for an area
      // of 1.
      Vector3 face = Vector3::Cross(v[b] - v[a], v[d] - v[a]);
      normals[a] += face, normals[b] += face, normals[d] += face;
    }
    for (Vector3& n : normals) n = n.Normalized();
  }
  std::vector<float> data(v.size() * kMeshFloats);
  for (size_t i = 0; i < v.size(); ++i) {
    float* p = &data[i * kMeshFloats];
    // Colours and uvs may be shorter than the vertices: the rest become white and a default uv, so
    // the reads stay in bounds.
    Color col = i < c.size() ? c[i] : Color::White();
    Vector2 t = i < uv.size() ? uv[i] : Vector2{};
    const float vals[kMeshFloats] = {v[i].x, v[i].y, v[i].z, normals[i].x, normals[i].y, normals[i].z,
                                     col.r,  col.g,  col.b,  col.a,        t.x,          t.y};
    std::copy(vals, vals + kMeshFloats, p);
  }
  std::vector<GLuint> indices;
  indices.reserve(tri.size());
  // Flat means that within each kept triangle the three normals agree to about a quarter of a
  // degree, given unit normals. A cube with 24 vertices, four to a face, stays flat; one with 8
  // shared corners gets averaged normals that differ along every edge and is not. DrawMeshes picks
  // the program by this.
  gm.flat = true;
  for (size_t i = 0; i + 2 < tri.size(); i += 3) {
    bool ok = true;
    for (size_t k = 0; k < 3; ++k) ok = ok && tri[i + k] >= 0 && static_cast<size_t>(tri[i + k]) < v.size();
    if (!ok) continue;  // a triangle naming a missing vertex is skipped
    for (size_t k = 0; k < 3; ++k) indices.push_back(static_cast<GLuint>(tri[i + k]));
    const Vector3& n = normals[static_cast<size_t>(tri[i])];
    for (size_t k = 1; k < 3; ++k)
      gm.flat = gm.flat && Vector3::Dot(n, normals[static_cast<size_t>(tri[i + k])]) > 0.99999f;
  }
  // The layout is set up once, since it does not depend on the mesh. A vertex takes 12 * 4 = 48
  // bytes, with position at byte 0, normal at 12, colour at 24 and uv at 40.
  if (!gm.vao) {
    glGenVertexArrays(1, &gm.vao);
    glGenBuffers(1, &gm.vbo);
    glGenBuffers(1, &gm.ibo);
    glBindVertexArray(gm.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
    const GLsizei stride = kMeshFloats * sizeof(float);
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(kAttrNormal);
    glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kAttrColor);
    glVertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(kAttrUV);
    glVertexAttribPointer(kAttrUV, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(10 * sizeof(float)));
    // The vertex array remembers its index buffer. That is why binding gm.vao alone is enough, on
    // a later call, to send the new indices to gm.ibo.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ibo);
    // Every attribute number from kAttrModel0 to kAttrEdge advances once per instance instead of
    // once per vertex. Their pointers are still unset here and must be given before each draw, as
    // DrawMeshes does.
    for (GLuint a = kAttrModel0; a <= kAttrEdge; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  } else {
    glBindVertexArray(gm.vao);
  }
  glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
               GL_STATIC_DRAW);
  // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
  glBindVertexArray(0);
  gm.indexCount = static_cast<GLsizei>(indices.size());
}

// Finds or makes the GPU copy and uploads it again when the fingerprint differs. Returns null for
// a mesh left without a valid triangle; its entry still counts as used, so it is not uploaded anew
// each frame.
GlRenderer::GpuMesh* GlRenderer::MeshFor(const Mesh& mesh) {
  GpuMesh& gm = meshes_[mesh.Id()];
  uint64_t fp = Fingerprint(mesh);
  if (!gm.vao || gm.fingerprint != fp) {
    Upload(gm, mesh);
    gm.fingerprint = fp;
  }
  gm.lastFrame = frame_;
  return gm.indexCount > 0 ? &gm : nullptr;
}

// A null texture stands for the text atlas. Its changed rows are sent just before the first batch
// that needs them, and clearing the mark spares later batches the same upload.
GLuint GlRenderer::TextureFor(const Texture2D* tex, TextAtlas& atlas) {
  if (!tex) {
    int first = 0, rows = 0;
    if (atlas.Dirty(first, rows)) {
      glBindTexture(GL_TEXTURE_2D, atlasTex_);
      // Full rows are sent, so the source starts first * kSize pixels of 4 bytes into the atlas:
      // first = 10 skips 40 * kSize bytes.
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, TextAtlas::kSize, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                      atlas.pixels().data() + static_cast<size_t>(first) * TextAtlas::kSize * 4);
      atlas.ClearDirty();
    }
    return atlasTex_;
  }
  return PictureFor(*tex);
}

// Uploads the pixels when the picture is new or its version has moved on. Filter and wrap mode are
// read at the same moment, so they too follow the version.
GLuint GlRenderer::PictureFor(const Texture2D& picture) {
  GpuTexture& gt = textures_[picture.id()];
  if (!gt.id || gt.version != picture.version()) {
    if (!gt.id) glGenTextures(1, &gt.id);
    glBindTexture(GL_TEXTURE_2D, gt.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width(), picture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.Pixels().data());
    GLint filter = picture.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint wrap = picture.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gt.version = picture.version();
  }
  gt.lastFrame = frame_;
  return gt.id;
}

// Uniforms belong to a program, so both get the matrix. The sprite program comes second because it
// must be the one left in use, in step with outlineInUse_ = false; DrawBatches trusts that flag to
// decide when to switch.
void GlRenderer::UseSpritePrograms(const Matrix4x4& viewProj) {
  glUseProgram(outlineProgram_.id);
  glUniformMatrix4fv(outlineProgram_.viewProj, 1, GL_FALSE, viewProj.m);
  glUniform1i(outlineProgram_.tex, 0);
  glUseProgram(spriteProgram_.id);
  glUniformMatrix4fv(spriteProgram_.viewProj, 1, GL_FALSE, viewProj.m);
  glUniform1i(spriteProgram_.tex, 0);
  outlineInUse_ = false;
}

// Draws the batches in list order, which decides what covers what. The caller must have called
// UseSpritePrograms and bound spriteVao_, and it chooses the depth and culling state.
void GlRenderer::DrawBatches(const FrameLists& lists, int first, int count, TextAtlas& atlas) {
  for (int i = first; i < first + count; ++i) {
    const SpriteBatch& b = lists.batches[static_cast<size_t>(i)];
    if (b.count <= 0) continue;
    if (b.outline != outlineInUse_) {
      outlineInUse_ = b.outline;
      glUseProgram(b.outline ? outlineProgram_.id : spriteProgram_.id);
    }
    // Asked for before the bind below, because it may bind a texture itself while uploading and
    // binds nothing when the copy is current.
    GLuint tex = TextureFor(b.texture, atlas);
    if (b.scissor.on) {
      glEnable(GL_SCISSOR_TEST);
      // glScissor counts from the framebuffer's corner. For UI drawn straight into the window with
      // the picture at (100, 50), a rectangle at (20, 10) has to move to (120, 60).
      glScissor(b.scissor.x + windowX_, b.scissor.y + windowY_, b.scissor.width, b.scissor.height);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    SetBlend(b.blend);
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
    ++drawCalls_;
    triangles_ += b.count / 3;
  }
}

// Writes to the program currently in use, so the caller must have selected the same one. The unlit
// program takes the matrix alone.
void GlRenderer::SetPassUniforms(const MeshProgram& program, const CameraPass& pass) {
  glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, pass.viewProj.m);
  if (program.id == unlitProgram_.id) return;
  glUniform3f(program.lightDir, pass.lightDir.x, pass.lightDir.y, pass.lightDir.z);
  glUniform3f(program.lightColor, pass.lightColor.r, pass.lightColor.g, pass.lightColor.b);
  glUniform3f(program.skyAmbient, pass.skyAmbient.r, pass.skyAmbient.g, pass.skyAmbient.b);
  glUniform3f(program.groundAmbient, pass.groundAmbient.r, pass.groundAmbient.g, pass.groundAmbient.b);
  glUniform3f(program.cameraPos, pass.position.x, pass.position.y, pass.position.z);
  // A location of -1 means that the program has no such uniform.
  if (program.tex >= 0) glUniform1i(program.tex, 0);
}

// Clearing the colour always clears the depth too. A pass with neither flag draws over what is
// already there. The depth mask governs clears as well as draws, and an earlier pass may have left
// it off, hence the calls that turn it on.
void GlRenderer::ClearFor(const CameraPass& pass) {
  if (pass.clearColor) {
    glClearColor(pass.clear.r, pass.clear.g, pass.clear.b, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | kDepthClear);
  } else if (pass.clearDepth) {
    glDepthMask(GL_TRUE);
    glClear(kDepthClear);
  }
}

// Accepts a pass only if leaving out the depth test cannot change its picture order: a single
// opaque unlit draw of one instance, with no sprites. The colour clear is required because it also
// clears the depth that the next pass will rely on.
bool GlRenderer::IsBackdrop(const FrameLists& lists, const CameraPass& pass) {
  if (!pass.clearColor || pass.drawCount != 1 || pass.batchCount != 0) return false;
  const MeshDraw& d = lists.draws[static_cast<size_t>(pass.firstDraw)];
  return d.unlit && !d.transparent && d.instanceCount == 1;
}

// Nothing in the loop turns blending off again, so the list must hold its opaque draws before its
// transparent ones. With writeDepth false the opaque draws leave the depth buffer alone too.
void GlRenderer::DrawMeshes(const FrameLists& lists, const CameraPass& pass, int first, int count, bool writeDepth) {
  if (count <= 0) return;
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(writeDepth ? GL_TRUE : GL_FALSE);
  bool blending = false;
  // A program keeps its uniforms while others are in use, so each one gets the pass values once
  // per call however often the draws alternate.
  bool litReady = false, flatReady = false, unlitReady = false;
  GLuint program = 0;
  for (int i = first; i < first + count; ++i) {
    const MeshDraw& d = lists.draws[static_cast<size_t>(i)];
    GpuMesh* gm = MeshFor(*d.mesh);
    if (!gm) continue;
    // A picture is laid on by the program for curved meshes, whatever the mesh.
    const bool flat = gm->flat && !d.texture;
    const MeshProgram& want = d.unlit ? unlitProgram_ : flat ? flatProgram_ : meshProgram_;
    if (program != want.id) {
      program = want.id;
      glUseProgram(program);
      bool& ready = d.unlit ? unlitReady : flat ? flatReady : litReady;
      if (!ready) {
        ready = true;
        SetPassUniforms(want, pass);
      }
    }
    // The one program here that reads a picture; the other two need no texture bound.
    if (program == meshProgram_.id) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, d.texture ? PictureFor(*d.texture) : whiteTex_);
    }
    if (d.unlit)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    // Transparent meshes are still tested against the depth but no longer write it, so one of them
    // does not hide another drawn after it.
    if (d.transparent && !blending) {
      blending = true;
      SetBlend(Blend::Alpha);
      glDepthMask(GL_FALSE);
    }
    glBindVertexArray(gm->vao);
    // The pointers below record this buffer. The position, normal, colour and uv attributes set in
    // Upload keep pointing at the mesh's own buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
    // The draw call counts instances from zero, so the starting instance is put into the pointers:
    // firstInstance = 5 moves every attribute five MeshInstance sizes forward.
    const size_t base = static_cast<size_t>(d.firstInstance) * sizeof(MeshInstance);
    auto at = [base](size_t off) { return reinterpret_cast<void*>(base + off); };
    // Three rows of four floats, at 0, 16 and 32 bytes; the normal's three vectors of three floats
    // follow at steps of 12.
    for (GLuint r = 0; r < 3; ++r)
      glVertexAttribPointer(kAttrModel0 + r, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, row) + r * 16));
    for (GLuint c = 0; c < 3; ++c)
      glVertexAttribPointer(kAttrNormal0 + c, 3, GL_FLOAT, GL_FALSE, stride,
                            at(offsetof(MeshInstance, normal) + c * 12));
    glVertexAttribPointer(kAttrInstColor, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, color)));
    glVertexAttribPointer(kAttrSurface, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, surface)));
    glVertexAttribPointer(kAttrEdge, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, edge)));
    glDrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr, d.instanceCount);
    ++drawCalls_;
    // 36 indices drawn for 10 instances count as 12 * 10 = 120 triangles.
    triangles_ += gm->indexCount / 3 * d.instanceCount;
  }
  glBindVertexArray(0);
}

// Runs after the pass's meshes with the depth test still on, so nearer meshes hide the sprites.
// Writing no depth keeps the sprites from cutting into each other, and culling is off so that they
// show whichever way they face.
void GlRenderer::DrawPassBatches(const FrameLists& lists, const CameraPass& pass, TextAtlas& atlas) {
  if (pass.batchCount <= 0) return;
  UseSpritePrograms(pass.viewProj);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glBindVertexArray(spriteVao_);
  DrawBatches(lists, pass.firstBatch, pass.batchCount, atlas);
  glBindVertexArray(0);
}

// Runs the passes in list order, each as clear, meshes, sprites. A backdrop and the camera after
// it are handled together in one turn of the loop.
void GlRenderer::DrawPasses(const FrameLists& lists, TextAtlas& atlas) {
  // Front faces are clockwise in the engine's left-handed frame.
  glFrontFace(GL_CW);
  for (size_t p = 0; p < lists.passes.size(); ++p) {
    const CameraPass& pass = lists.passes[p];
    ClearFor(pass);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // A backdrop pass (one flat opaque picture, e.g. the gradient behind the game)
    // followed by a camera that only clears the depth: the backdrop fills the
    // picture with neither a depth test nor a depth write, so the depth it leaves
    // is the cleared one and the next camera needs no clear of its own. (Drawn
    // behind the meshes instead, at the far end of the depth range, every pixel
    // of it pays a depth test: a software renderer spends more on that than on
    // filling again the pixels the meshes then cover.)
    if (p + 1 < lists.passes.size() && IsBackdrop(lists, pass) && lists.passes[p + 1].clearDepth &&
        !lists.passes[p + 1].clearColor) {
      const CameraPass& next = lists.passes[p + 1];
      glDisable(GL_DEPTH_TEST);
      DrawMeshes(lists, pass, pass.firstDraw, 1, false);
      // The clear and the backdrop are a tenth of a software renderer's frame, and
      // its threads wait for the draws until they are flushed: flushed here, they
      // fill the picture while this thread sends the meshes and the UI. (A tiled
      // GPU would store and reload the picture for it, so only then.)
      if (software_) glFlush();
      glEnable(GL_DEPTH_TEST);
      DrawMeshes(lists, next, next.firstDraw, next.drawCount);
      DrawPassBatches(lists, next, atlas);
      // The next pass has just been drawn in full, so the loop must step over it.
      ++p;
      continue;
    }
    DrawMeshes(lists, pass, pass.firstDraw, pass.drawCount);
    DrawPassBatches(lists, pass, atlas);
  }
}

void GlRenderer::DrawUi(const FrameLists& lists, TextAtlas& atlas) {
  // The UI: flat, in drawing order, over everything.
  if (lists.uiBatchCount <= 0) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  UseSpritePrograms(lists.uiProjection);
  glBindVertexArray(spriteVao_);
  DrawBatches(lists, lists.firstUiBatch, lists.uiBatchCount, atlas);
  // The last batch may have left its rectangle on, and that would also clip the clears and blits
  // that follow.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

// Draws scene_.texture over the whole viewport, so a multisampled scene has to be resolved into
// that texture first. Replaces the pixels outright, with blending off, which is why it must run
// before DrawUi.
void GlRenderer::DrawScene(int w, int h) {
  // A copy by a textured quad: a software renderer stretches a blit of the
  // window's framebuffer several times slower than it draws the same pixels.
  const SpriteVertex quad[6] = {
      {0, 0, 0, 0, 0, 255, 255, 255, 255},
      {static_cast<float>(w), 0, 0, 1, 0, 255, 255, 255, 255},
      {static_cast<float>(w), static_cast<float>(h), 0, 1, 1, 255, 255, 255, 255},
      {0, 0, 0, 0, 0, 255, 255, 255, 255},
      {static_cast<float>(w), static_cast<float>(h), 0, 1, 1, 255, 255, 255, 255},
      {0, static_cast<float>(h), 0, 0, 1, 255, 255, 255, 255},
  };
  // The corners are given in picture pixels and this maps 0..w and 0..h onto the viewport. The uvs
  // run from 0 to 1, so the scene's own size does not matter.
  const Matrix4x4 ortho = Matrix4x4::Ortho(0.f, static_cast<float>(w), 0.f, static_cast<float>(h), -1.f, 1.f);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_FALSE);
  glUseProgram(spriteProgram_.id);
  glUniformMatrix4fv(spriteProgram_.viewProj, 1, GL_FALSE, ortho.m);
  glUniform1i(spriteProgram_.tex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene_.texture);
  // The quad has its own buffer: spriteVbo_ still holds the frame's vertices, which DrawUi needs
  // next.
  glBindVertexArray(sceneVao_);
  glBindBuffer(GL_ARRAY_BUFFER, sceneVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  ++drawCalls_;
  triangles_ += 2;
}

// Draws one whole frame and leaves framebuffer 0 bound. place gives the window's size and the
// picture's corner in it, and matters only when the frame is drawn straight into the window.
void GlRenderer::Draw(const FrameLists& lists, TextAtlas& atlas, bool intoWindow, float sceneScale, WindowPlace place) {
  ++frame_;
  drawCalls_ = triangles_ = 0;
  int w = std::max(1, lists.width), h = std::max(1, lists.height);
  int sw = w, sh = h;
  if (sceneScale > 0.f && sceneScale < 0.999f && !lists.passes.empty()) {
    // Rounded to the nearest pixel and never below 1: 1280 x 720 at 0.75 becomes 960 x 540, and a
    // width of 1281 at 0.5 becomes 641.
    sw = std::max(1, static_cast<int>(static_cast<float>(w) * sceneScale + 0.5f));
    sh = std::max(1, static_cast<int>(static_cast<float>(h) * sceneScale + 0.5f));
  }
  const bool scaled = sw != w || sh != h;
  // At full size the scene target is not used, so its memory is given back.
  if (!scaled) ReleaseTarget(scene_);
  sceneW_ = sw;
  sceneH_ = sh;
  // No window size given: the picture is taken to fill the window exactly.
  if (place.width <= 0) place = {0, 0, w, h};
  const bool exact = place.x == 0 && place.y == 0 && place.width == w && place.height == h;
  // Straight into the window spares a software renderer the copy of every pixel.
  // Scaled, the window takes only the stretched scene and the UI: it needs no depth.
  intoWindow_ = intoWindow && (scaled || (!samples_ && windowDepth_ && exact));
  // Everything aimed at the window is shifted by the picture's corner; an off-screen picture
  // starts at its own origin.
  windowX_ = intoWindow_ ? place.x : 0;
  windowY_ = intoWindow_ ? place.y : 0;
  if (intoWindow_) {
    windowW_ = w;
    windowH_ = h;
  } else {
    // Scaled, the picture takes a finished scene and the UI: no depth, no samples.
    EnsureTarget(picture_, w, h, scaled ? 0 : samples_, !scaled);
  }
  const GLuint pictureFbo = intoWindow_ ? 0 : picture_.drawFbo();
  if (intoWindow_ && !exact) {
    // Black where the picture does not cover the window: the bars alone, each
    // pixel written once.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glEnable(GL_SCISSOR_TEST);
    // Bottom, top, left, right. A 1440 x 1080 picture at x = 240 in a 1920 x 1080 window gives
    // bottom and top bars of height 0, which are skipped, a left bar 240 wide and a right one from
    // 1680, also 240 wide.
    const int right = place.x + w, top = place.y + h;
    const int bars[4][4] = {{0, 0, place.width, place.y},
                            {0, top, place.width, place.height - top},
                            {0, place.y, place.x, h},
                            {right, place.y, place.width - right, h}};
    for (const auto& b : bars) {
      if (b[2] <= 0 || b[3] <= 0) continue;
      glScissor(b[0], b[1], b[2], b[3]);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
  }
  if (scaled) {
    EnsureTarget(scene_, sw, sh, samples_, true, /*textured=*/true);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.drawFbo());
    glViewport(0, 0, sw, sh);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, pictureFbo);
    glViewport(windowX_, windowY_, w, h);
  }
  // Without this the clears below would leave the depth untouched if writing had been switched
  // off.
  glDepthMask(GL_TRUE);
  // The first camera usually clears the picture itself; a second clear of the
  // whole picture costs a software renderer a noticeable part of its frame.
  if (lists.passes.empty() || !lists.passes.front().clearColor) {
    // Reached when no camera clears the colour first, so that no pixels of an earlier frame show
    // through.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | kDepthClear);
  }

  // Everything blended this frame in one upload; so are the instances.
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
  // Passes and UI share this buffer, and each batch's first counts vertices from its start. Giving
  // the whole buffer anew lets the driver hand out fresh storage instead of waiting for draws that
  // still read the old one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lists.vertices.size() * sizeof(SpriteVertex)),
               lists.vertices.empty() ? nullptr : lists.vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lists.instances.size() * sizeof(MeshInstance)),
               lists.instances.empty() ? nullptr : lists.instances.data(), GL_STREAM_DRAW);

  DrawPasses(lists, atlas);
  if (scaled) {
    // The scene, resolved at its own size, stretched with filtering over the picture.
    if (scene_.samples) {
      // A multisampled renderbuffer cannot be sampled as a texture, so its colour is averaged into
      // scene_.fbo first. Such a blit may not scale, hence equal rectangles; DrawScene does the
      // stretching.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.msFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_.fbo);
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, pictureFbo);
    glViewport(windowX_, windowY_, w, h);
    DrawScene(w, h);
  }
  DrawUi(lists, atlas);
  glDisable(GL_BLEND);
  // Left on for the next frame, whose clears depend on it.
  glDepthMask(GL_TRUE);

  // Present and ReadPicture read picture_.fbo, so the samples must be resolved into it. The second
  // test matters because picture_ may remain from an earlier frame when this one went into the
  // window.
  if (picture_.samples && !intoWindow_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture_.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture_.fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (frame_ % 60 == 0) Collect();
}

// Deletes the GL objects before their entry, as the entry holds the only names. A mesh or picture
// that comes back later simply gets a new entry and a new upload.
void GlRenderer::Collect() {
  // GPU copies of meshes and textures nobody drew for a while go.
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (frame_ - it->second.lastFrame > kForgetAfterFrames) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastFrame > kForgetAfterFrames) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Copies the finished picture, unscaled, to (vx, vy) in the window, counted from the lower left
// corner. A frame drawn straight into the window is already in place. Does not swap the buffers.
void GlRenderer::Present(int drawableW, int drawableH, int vx, int vy) {
  if (intoWindow_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, drawableW, drawableH);
  // Black bars only where the picture does not cover the window.
  const int pw = picture_.width, ph = picture_.height;
  // Clears the whole window first, so the copy must come after it. Skipped when the picture covers
  // every pixel anyway.
  if (vx != 0 || vy != 0 || pw != drawableW || ph != drawableH) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (!picture_.fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, picture_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, pw, ph, vx, vy, vx + pw, vy + ph, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Fills rgba with width * height * 4 bytes, top row first. Returns false when there is no picture
// or GL reports an error, which may also be one still pending from an earlier call. For a frame
// drawn into the window it has to be called after the swap.
bool GlRenderer::ReadPicture(std::vector<uint8_t>& rgba, int& width, int& height) {
  if (!intoWindow_ && !picture_.fbo) return false;
  width = intoWindow_ ? windowW_ : picture_.width;
  height = intoWindow_ ? windowH_ : picture_.height;
  std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, intoWindow_ ? 0 : picture_.fbo);
  // The window's last picture has been swapped to the front by now.
  if (intoWindow_) glReadBuffer(GL_FRONT);
  glReadPixels(intoWindow_ ? windowX_ : 0, intoWindow_ ? windowY_ : 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
               rows.data());
  // Put back because the read buffer is lasting state of the window's framebuffer.
  if (intoWindow_) glReadBuffer(GL_BACK);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  rgba.resize(rows.size());
  const size_t stride = static_cast<size_t>(width) * 4;
  // GL delivers the bottom row first, so the rows are turned over: with a height of 3, output row
  // 0 comes from row 2 and row 2 from row 0.
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgba[static_cast<size_t>(y) * stride], &rows[static_cast<size_t>(height - 1 - y) * stride], stride);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the picture is opaque
  return glGetError() == GL_NO_ERROR;
}

}  // namespace ringfall::platform::detail
