#pragma once
// What one frame draws, built on the CPU from the engine's objects, with no
// OpenGL in sight: for each camera in depth order its mesh instances grouped
// by mesh (one instanced draw per group), its sprites, trails and particles as
// blended triangles, and at the end the UI of every canvas.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/math/Rect.h"

namespace ringfall::platform {
class Engine;
class Camera;
class Transform;
class MeshFilter;
class MeshRenderer;
class Mesh;
class Texture2D;
class Sprite;
class Canvas;
struct UINode;
class Image;
class RawImage;
class Text;
class SpriteRenderer;
class TrailRenderer;
class ParticleSystem;
}  // namespace ringfall::platform

namespace ringfall::platform::detail {

class TextAtlas;

struct SpriteVertex {
  float x, y, z;
  float u, v;
  uint8_t r, g, b, a;
  // Outlined text only: the glyph's box in the atlas and how far around it the
  // outline reaches, in texture units (see SpriteBatch::outline).
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float reach = 0;
};

enum class Blend { Alpha, Additive };

// A run of sprite triangles sharing a texture (null: the text atlas) and a blend.
// A UI batch under a mask carries its scissor box (whole pixels, origin bottom-left).
struct ScissorBox {
  bool on = false;
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScissorBox&) const = default;
};

struct SpriteBatch {
  const Texture2D* texture = nullptr;
  Blend blend = Blend::Alpha;
  int first = 0;  // vertex index
  int count = 0;  // vertices
  ScissorBox scissor;
  // Glyph quads grown by the outline's reach, drawn by the outline program: the
  // glyph stamped in eight directions around each pixel, blended once.
  bool outline = false;
};

// Per-instance data of the mesh program, as the vertex shader reads it.
struct MeshInstance {
  float row[12];     // model matrix rows 0..2
  float normal[9];   // normal matrix columns
  float color[4];    // material colour
  float surface[4];  // specular strength, shininess, unlit flag, gloss
  float edge;        // Surface::edge
};

struct MeshDraw {
  const Mesh* mesh = nullptr;
  const Texture2D* texture = nullptr;  // the material's picture (lit surfaces only), or null
  int firstInstance = 0;
  int instanceCount = 0;
  bool transparent = false;
  // Unlit surfaces (backgrounds, flat colour) are drawn from both sides, without lighting.
  bool unlit = false;
};

struct CameraPass {
  Matrix4x4 viewProj;
  Vector3 position;
  bool clearColor = false, clearDepth = false;
  Color clear;
  Vector3 lightDir{0, 1, 0};  // towards the light
  Color lightColor = Color::White();
  Color skyAmbient, groundAmbient;
  int firstDraw = 0, drawCount = 0;    // into FrameLists::draws
  int firstBatch = 0, batchCount = 0;  // into FrameLists::batches
};

struct FrameLists {
  int width = 0, height = 0;
  std::vector<CameraPass> passes;
  std::vector<MeshDraw> draws;
  std::vector<MeshInstance> instances;
  std::vector<SpriteVertex> vertices;
  std::vector<SpriteBatch> batches;
  int firstUiBatch = 0, uiBatchCount = 0;
  Matrix4x4 uiProjection;
  int instancesDrawn = 0;
  // The lists point at meshes and textures the scene owns: they are drawn right
  // after they are built, before any game code runs again, so nothing they point
  // at can go in between.

  void Clear();
};

// Surface response of a shader name (the names content gives its materials).
struct Surface {
  float specular = 0.2f, shininess = 16.f, unlit = 0.f, gloss = 0.f;
  // A dark edge drawn inside the outline, so the surface reads on a backdrop of
  // its own colour: where the surface turns from the view by more than this
  // (the cosine of the angle between its normal and the view), it darkens, and a
  // curved one has a light rim just within (Shaders.cpp). 0: none.
  float edge = 0.f;
};
// `known` (optional) is false for a name the backend has no surface for (drawn as Custom/Lit).
Surface SurfaceFor(const std::string& shader, bool* known = nullptr);

// The view-projection of a camera for a picture of `aspect`: the camera looks
// along its +z, y up, in the engine's left-handed frame.
Matrix4x4 CameraViewProjection(const Camera& camera);

// A label laid out in its rectangle: the size it is drawn at (after shrinking
// to fit) and its lines, in canvas units.
struct TextLayout {
  struct Line {
    size_t begin, end;
    float width;
  };
  std::u32string chars;
  std::vector<Line> lines;
  float fontSize = 0;    // canvas units
  int px = 1;            // glyph pixel size
  float k = 1;           // canvas units per glyph pixel
  float blockHeight = 0;
  float lineHeight = 0;
  float ascent = 0;      // canvas units
  float widest = 0;
};
// Lays `text` out in `rect` on a canvas drawn at `canvasScale` pixels per unit.
TextLayout LayoutText(TextAtlas& atlas, const Text& text, const Rect& rect, float canvasScale);

class DrawListBuilder {
 public:
  explicit DrawListBuilder(TextAtlas& atlas);
  // Builds the lists of the running engine for a picture of width x height pixels.
  void Build(int width, int height, FrameLists& out);

 private:
  // A mesh renderer that will be drawn this frame, with what every camera needs.
  struct Candidate {
    const Mesh* mesh;
    const Texture2D* texture;
    int layer;
    bool transparent;
    Vector3 center;
    float radius;
    MeshInstance instance;
  };
  // Sprites, trails and particles of one camera, drawn back to front within a sorting order.
  struct Blended {
    int order;
    float depth;  // distance along the camera's view
    int kind;     // 0 sprite, 1 trail, 2 particles
    const void* what;
  };

  // The steps of Build: the frame's mesh renderers into candidates_, then for each
  // camera its meshes and its blended things (each fills its part of `pass`), then the UI.
  void CollectMeshes();
  void AddMeshes(const Camera& cam, CameraPass& pass, FrameLists& out);
  void AddBlended(const Camera& cam, CameraPass& pass, FrameLists& out);
  void AddSprite(const SpriteRenderer& sprite, FrameLists& out);
  void AddTrail(const TrailRenderer& trail, Vector3 camPosition, Vector3 camRight, FrameLists& out);
  void AddParticles(const ParticleSystem& particles, Vector3 camRight, Vector3 camUp, FrameLists& out);
  void BuildUi(FrameLists& out);
  void AddImage(const Image& image, const UINode& node, FrameLists& out);
  void AddRawImage(const RawImage& image, const UINode& node, FrameLists& out);
  void AddText(const Text& text, const UINode& node, float canvasScale, FrameLists& out);
  void Quad(const Matrix4x4& m, Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, Color c, FrameLists& out);
  void Triangle(const Matrix4x4& m, Vector2 a, Vector2 b, Vector2 c, Vector2 ua, Vector2 ub, Vector2 uc, Color col,
                FrameLists& out);
  void Use(const Texture2D* texture, Blend blend, FrameLists& out, bool outline = false);
  const MeshFilter* FilterOf(const MeshRenderer* r);
  // World matrix of an object; parents' matrices are computed once per frame.
  Matrix4x4 World(const Transform* t);

  TextAtlas& atlas_;
  ScissorBox scissor_;  // of the UI node being added
  std::shared_ptr<Sprite> particleDot_;
  std::unordered_map<std::string, bool> warnedShaders_;
  std::unordered_map<const Transform*, Matrix4x4> parentWorld_;
  std::unordered_map<uint64_t, Ref<MeshFilter>> filters_;
  // Room kept from frame to frame: the frame's candidates, and one camera's
  // visible candidates, their depths and its blended things.
  std::vector<Candidate> candidates_;
  std::vector<int> visible_;
  std::vector<float> depth_;
  std::vector<Blended> blended_;
};

}  // namespace ringfall::platform::detail
