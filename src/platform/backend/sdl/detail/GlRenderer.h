#pragma once
// Draws a frame's lists with OpenGL 3.3 core or OpenGL ES 3.0 into an offscreen
// picture (multisampled, then resolved), which is then copied into the window
// and can be read back for screenshots. Needs a current context for its whole life.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl/detail/DrawLists.h"
#include "platform/backend/sdl/detail/Shaders.h"

namespace ringfall::platform::detail {

class TextAtlas;

// Where a frame goes when it is drawn straight into the window: the picture's
// corner in the window's framebuffer and that framebuffer's size (black around it).
struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;  // width 0: the window is the picture's size
};

class GlRenderer {
 public:
  GlRenderer() = default;
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // `samples` <= 1: no multisampling. False with `error` when the programs fail.
  bool Init(bool gles, int samples, std::string& error);

  // Draws into the offscreen picture of lists.width x lists.height pixels or, with
  // `intoWindow`, straight into the window's framebuffer when it can: without
  // multisampling, and, unless the scene is scaled, with a 24-bit depth buffer
  // and the picture covering it exactly.
  // `sceneScale` < 1 draws the cameras' passes into a smaller picture of their own,
  // stretched (filtered) over the whole picture before the UI is drawn at full size.
  void Draw(const FrameLists& lists, TextAtlas& atlas, bool intoWindow = false, float sceneScale = 1.f,
            WindowPlace place = {});
  // Whether the window's framebuffer has a depth buffer (the browser's canvas has none).
  void SetWindowHasDepth(bool on) { windowDepth_ = on; }
  // A renderer that draws on the processor (Mesa's llvmpipe) rasterises on threads
  // of its own once the draws are handed over; handed over early, its threads draw
  // the backdrop while the rest of the frame is still being sent.
  void SetSoftware(bool on) { software_ = on; }
  // Copies the picture into the window's framebuffer (drawable pixels), at the
  // viewport rectangle, with black around it; nothing to do after drawing into the window.
  void Present(int drawableW, int drawableH, int vx, int vy);
  // The picture as RGBA rows from the top down (the window's shown picture after
  // drawing into the window).
  bool ReadPicture(std::vector<uint8_t>& rgba, int& width, int& height);

  int drawCalls() const { return drawCalls_; }
  // The size the scene was drawn at in the last frame.
  int sceneWidth() const { return sceneW_; }
  int sceneHeight() const { return sceneH_; }
  int triangles() const { return triangles_; }
  int samples() const { return samples_; }
  // The last frame went straight into the window (nothing for Present to copy).
  bool drewIntoWindow() const { return intoWindow_; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    bool flat = false;  // every face's corners share its normal
    uint64_t fingerprint = 0;
    int lastFrame = 0;
  };
  struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
    int lastFrame = 0;
  };

  // One drawing target: colour and depth, multisampled (resolved into `fbo`) or not.
  // Its plain colour is a texture when it is to be drawn from (the scaled scene).
  struct Target {
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    GLuint fbo = 0, color = 0, depth = 0, texture = 0;
    int width = 0, height = 0, samples = 0;
    bool withDepth = true;
    GLuint drawFbo() const { return samples ? msFbo : fbo; }
  };
  static void EnsureTarget(Target& t, int w, int h, int samples, bool withDepth, bool textured = false);
  // Draws the scaled scene's texture over the whole of the bound w x h picture.
  void DrawScene(int w, int h);
  static void ReleaseTarget(Target& t);
  void ReleaseTargets();
  void DrawPasses(const FrameLists& lists, TextAtlas& atlas);
  void DrawUi(const FrameLists& lists, TextAtlas& atlas);
  GpuMesh* MeshFor(const Mesh& mesh);
  void Upload(GpuMesh& gm, const Mesh& mesh);
  GLuint TextureFor(const Texture2D* tex, TextAtlas& atlas);
  // The texture of a picture, uploaded again when it has changed.
  GLuint PictureFor(const Texture2D& picture);
  // The sprite and outline programs take `viewProj`; the batches switch between them.
  void UseSpritePrograms(const Matrix4x4& viewProj);
  void DrawBatches(const FrameLists& lists, int first, int count, TextAtlas& atlas);
  void SetPassUniforms(const MeshProgram& program, const CameraPass& pass);
  void ClearFor(const CameraPass& pass);
  static bool IsBackdrop(const FrameLists& lists, const CameraPass& pass);
  // Draws lists.draws[first, first + count) of `pass`: opaque ones writing the depth
  // (unless !writeDepth), then the transparent ones blended over them.
  void DrawMeshes(const FrameLists& lists, const CameraPass& pass, int first, int count, bool writeDepth = true);
  void DrawPassBatches(const FrameLists& lists, const CameraPass& pass, TextAtlas& atlas);
  void Collect();

  int samples_ = 0;
  MeshProgram meshProgram_;
  MeshProgram flatProgram_;
  MeshProgram unlitProgram_;
  SpriteProgram spriteProgram_;
  SpriteProgram outlineProgram_;
  bool outlineInUse_ = false;
  GLuint spriteVao_ = 0, spriteVbo_ = 0, instanceVbo_ = 0;
  GLuint sceneVao_ = 0, sceneVbo_ = 0;  // the quad the scaled scene is drawn with
  GLuint atlasTex_ = 0;
  GLuint whiteTex_ = 0;  // one white texel: the picture of a curved mesh without one
  // The offscreen picture, and the smaller one the scene is drawn into when scaled.
  Target picture_, scene_;
  int sceneW_ = 0, sceneH_ = 0;
  bool windowDepth_ = true;
  bool software_ = false;
  bool intoWindow_ = false;  // the last frame went straight into the window
  int windowW_ = 0, windowH_ = 0, windowX_ = 0, windowY_ = 0;
  std::unordered_map<uint64_t, GpuMesh> meshes_;
  std::unordered_map<uint64_t, GpuTexture> textures_;
  int frame_ = 0;
  int drawCalls_ = 0, triangles_ = 0;
};

}  // namespace ringfall::platform::detail
