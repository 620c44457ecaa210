/*
 * Turns the live scene into flat lists for one frame: camera passes, instanced mesh draws, and
 * batches of loose vertices for sprites, trails, particles and UI. Build drives it: it collects
 * drawable meshes once, lets each camera cull and sort them, adds that camera's blended items,
 * then walks the canvases. Blended and UI geometry goes through Use, which picks the batch, and
 * then Push, which appends vertices to the last batch, so Use has to come first. A null texture
 * stands for the text atlas, whose white texel serves plain colours. The current scissor, the
 * parent matrices and the candidate list are members shared between these steps.
 */
#include "platform/backend/sdl/detail/DrawLists.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/sdl/detail/TextAtlas.h"
#include "platform/core/Engine.h"
#include "platform/effects/Light.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/effects/SpriteRenderer.h"
#include "platform/effects/TrailRenderer.h"
#include "platform/log/Debug.h"
#include "platform/render/Camera.h"
#include "platform/render/Frustum.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ringfall::platform::detail {

// Empties the lists but leaves the vectors' storage in place, so a FrameLists reused from frame to
// frame soon stops allocating. The size and the UI projection are not reset here; Build overwrites
// them.
void FrameLists::Clear() {
  passes.clear();
  draws.clear();
  instances.clear();
  vertices.clear();
  batches.clear();
  firstUiBatch = uiBatchCount = 0;
  instancesDrawn = 0;
}

namespace {
// The name is a view of a string literal, which lets the table be constexpr and the lookup run
// without building strings.
struct NamedSurface {
  std::string_view name;
  Surface surface;
};
// Unlit: the colour as it is (vertex colours x material colour). Obstacles: dark
// and glossy, a tight bright highlight and the sky mirrored, so they read as hard
// and dangerous. The ball: very shiny, a small sharp highlight, and a dark edge
// that keeps it apart from a tower of its own colour. Glass rings: their theme
// colour with a soft sheen.
constexpr NamedSurface kSurfaces[] = {
    {"Custom/Glass", {0.35f, 28.f, 0.f, 0.05f}},
    {"Custom/Obstacle", {0.9f, 60.f, 0.f, 0.35f}},
    {"Custom/Lit", {}},
    {"Custom/Ball", {1.0f, 90.f, 0.f, 0.12f, 0.42f}},
    {"Custom/GradientBackground", {0.f, 1.f, 1.f, 0.f}},
    {"Custom/Unlit", {0.f, 1.f, 1.f, 0.f}},
    {"Custom/Glossy", {0.9f, 60.f, 0.f, 0.35f}},
    {"Custom/Shiny", {1.0f, 90.f, 0.f, 0.12f}},
    {"Standard", {}},
    {"Unlit/Color", {0.f, 1.f, 1.f, 0.f}},
    {"Unlit/Texture", {0.f, 1.f, 1.f, 0.f}},
    {"Sprites/Default", {0.f, 1.f, 1.f, 0.f}},
};
}  // namespace

// Finds the surface by exact, case-sensitive name in a short linear scan. An unlisted name still
// gets a usable default surface, the same one as Custom/Lit, and `known` (which may be null) tells
// the caller whether to complain.
Surface SurfaceFor(const std::string& shader, bool* known) {
  std::string_view s(shader);
  for (const NamedSurface& n : kSurfaces)
    if (n.name == s) {
      if (known) *known = true;
      return n.surface;
    }
  // A material with no shader name gets the default surface too, but counts as known, so
  // CollectMeshes does not warn about it.
  if (known) *known = shader.empty();
  return {};
}

// The view is the inverse of the camera's position and rotation. Scale is fixed at one, so a
// scaled camera object does not stretch the picture. The product applies the view first, then the
// projection.
Matrix4x4 CameraViewProjection(const Camera& camera) {
  const Transform* t = camera.transform();
  Matrix4x4 view = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::One()).Inverse();
  return camera.projectionMatrix() * view;
}

namespace {

// Adding a half before the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives
// 255.5, cut to 255. The clamp keeps brighter or negative colours from wrapping round.
uint8_t Byte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.f + 0.5f); }

// Packs a world matrix, colour and surface for instanced drawing. Normals use the cross products
// of the matrix columns, which equal the inverse transpose times the determinant: right under
// uneven scale, with no division. For scale (2, 1, 1) they are (1, 0, 0), (0, 2, 0) and (0, 0, 2),
// so x counts half as much as y and z. Their length is not one.
MeshInstance MakeInstance(const Matrix4x4& m, Color color, const Surface& s) {
  MeshInstance in;
  // Only the top three rows are kept; the fourth row of an affine matrix is constant.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) in.row[r * 4 + c] = m(r, c);
  Vector3 a0{m(0, 0), m(1, 0), m(2, 0)}, a1{m(0, 1), m(1, 1), m(2, 1)}, a2{m(0, 2), m(1, 2), m(2, 2)};
  Vector3 n0 = Vector3::Cross(a1, a2), n1 = Vector3::Cross(a2, a0), n2 = Vector3::Cross(a0, a1);
  // Mirrored objects turn their normals around with the determinant's sign.
  float sign = Vector3::Dot(a0, n0) < 0.f ? -1.f : 1.f;
  const Vector3 cols[3] = {n0 * sign, n1 * sign, n2 * sign};
  // Normals are stored column after column, unlike the position matrix above, which is stored row
  // after row.
  for (int c = 0; c < 3; ++c) {
    in.normal[c * 3 + 0] = cols[c].x;
    in.normal[c * 3 + 1] = cols[c].y;
    in.normal[c * 3 + 2] = cols[c].z;
  }
  in.color[0] = color.r, in.color[1] = color.g, in.color[2] = color.b, in.color[3] = color.a;
  // The third value is the unlit flag, which AddMeshes reads back from here to sort and group the
  // draws.
  in.surface[0] = s.specular, in.surface[1] = s.shininess, in.surface[2] = s.unlit, in.surface[3] = s.gloss;
  in.edge = s.edge;
  return in;
}

// Accepts null, so callers need no check of their own. It looks at the object only; a component's
// own enabled flag is tested separately by each caller.
bool Live(const GameObject* o) { return o && !o->IsTemplate() && !o->IsDestroyed() && o->activeInHierarchy(); }

}  // namespace

// The soft dot is made once here and stands in for particle systems that have no sprite.
DrawListBuilder::DrawListBuilder(TextAtlas& atlas) : atlas_(atlas), particleDot_(Sprites::SoftDot(64)) {}

// Makes the last batch one with this texture, blend mode, outline flag and the current scissor_,
// so that the pushes that follow land in it. Neighbouring items that share all four join one
// batch; any difference starts a new one, because drawing order must be kept and batches cannot be
// regrouped later.
void DrawListBuilder::Use(const Texture2D* texture, Blend blend, FrameLists& out, bool outline) {
  if (!out.batches.empty()) {
    SpriteBatch& last = out.batches.back();
    // The last test makes sure the batch still ends where the vertex list ends; a batch is one
    // unbroken range.
    if (last.texture == texture && last.blend == blend && last.scissor == scissor_ && last.outline == outline &&
        last.first + last.count == static_cast<int>(out.vertices.size()))
      return;
    // Nothing was pushed since the last call, so the waiting batch is given the new state instead
    // of leaving an empty one in the middle of the list.
    if (last.count == 0) {
      last.texture = texture;
      last.blend = blend;
      last.scissor = scissor_;
      last.outline = outline;
      last.first = static_cast<int>(out.vertices.size());
      return;
    }
  }
  out.batches.push_back({texture, blend, static_cast<int>(out.vertices.size()), 0, scissor_, outline});
}

namespace {
// Counts the vertex into the last batch, so a batch must exist: call Use before pushing anything.
void Push(FrameLists& out, Vector3 p, Vector2 uv, Color c) {
  out.vertices.push_back({p.x, p.y, p.z, uv.x, uv.y, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
  ++out.batches.back().count;
}
// Two triangles that share the diagonal from bottom-left to top-right. Vertices are repeated, six
// to a quad, as there is no index list.
void PushQuad(FrameLists& out, const Vector3 p[4], const Vector2 uv[4], Color c) {
  // Corners: bottom-left, top-left, top-right, bottom-right.
  Push(out, p[0], uv[0], c);
  Push(out, p[1], uv[1], c);
  Push(out, p[2], uv[2], c);
  Push(out, p[0], uv[0], c);
  Push(out, p[2], uv[2], c);
  Push(out, p[3], uv[3], c);
}
}  // namespace

// A rectangle in the plane z = 0 of `m`, with p0 and p1 as opposite corners. uv0 belongs to p0 and
// uv1 to p1, so swapping the uv ends mirrors the picture without moving the quad.
void DrawListBuilder::Quad(const Matrix4x4& m, Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, Color c,
                           FrameLists& out) {
  Vector3 p[4] = {m.MultiplyPoint({p0.x, p0.y, 0}), m.MultiplyPoint({p0.x, p1.y, 0}), m.MultiplyPoint({p1.x, p1.y, 0}),
                  m.MultiplyPoint({p1.x, p0.y, 0})};
  Vector2 uv[4] = {uv0, {uv0.x, uv1.y}, uv1, {uv1.x, uv0.y}};
  PushQuad(out, p, uv, c);
}

// One triangle in the plane z = 0 of `m`; AddImage builds its radial fill from these.
void DrawListBuilder::Triangle(const Matrix4x4& m, Vector2 a, Vector2 b, Vector2 c, Vector2 ua, Vector2 ub, Vector2 uc,
                               Color col, FrameLists& out) {
  Push(out, m.MultiplyPoint({a.x, a.y, 0}), ua, col);
  Push(out, m.MultiplyPoint({b.x, b.y, 0}), ub, col);
  Push(out, m.MultiplyPoint({c.x, c.y, 0}), uc, col);
}

// Composes local matrices up to the root. Only parents are remembered: with fifty pieces under one
// tower, the tower's matrix is worked out once and each piece adds a single product. The results
// hold only while no transform moves, which is why Build empties the map first.
Matrix4x4 DrawListBuilder::World(const Transform* t) {
  Matrix4x4 local = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
  const Transform* p = t->parent();
  if (!p) return local;
  auto it = parentWorld_.find(p);
  // The recursive call may itself add ancestors to the map, so the iterator is taken afresh from
  // emplace rather than reused.
  if (it == parentWorld_.end()) it = parentWorld_.emplace(p, World(p)).first;
  return it->second * local;
}

const MeshFilter* DrawListBuilder::FilterOf(const MeshRenderer* r) {
  // Remembered per renderer: looking a component up by type costs more than
  // the rest of a renderer's work.
  GameObject* o = r->gameObject();
  // The remembered filter counts only if it can still be reached and still sits on this renderer's
  // object; otherwise it is looked up again. A renderer without a filter is therefore searched
  // each time.
  auto it = filters_.find(r->InstanceId());
  if (it != filters_.end()) {
    const MeshFilter* f = it->second.Get();
    if (f && f->gameObject() == o) return f;
  }
  const MeshFilter* f = o->GetComponent<MeshFilter>();
  // Entries of renderers that are gone pile up, so the map is dropped when it far outgrows the
  // live ones: past 4096 entries with 1000 renderers, past 8000 with 2000. Clearing costs only
  // fresh lookups.
  if (filters_.size() > 4096 && filters_.size() > 4 * MeshRenderer::Count()) filters_.clear();
  filters_[r->InstanceId()] = f;
  return f;
}

namespace {
// Cameras in depth order (ties: creation order).
std::vector<const Camera*> CamerasInDrawOrder() {
  std::vector<const Camera*> cameras;
  Camera::ForEach([&](Camera* c) {
    if (Camera::InCurrentEngine(c) && c->enabled() && Live(c->gameObject())) cameras.push_back(c);
  });
  // Lower depth comes first, so a camera of higher depth draws over it. The id decides ties, which
  // makes the order independent of how ForEach visits the cameras.
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->InstanceId() < b->InstanceId();
  });
  return cameras;
}

// The colour of a scene light already has its intensity multiplied in, so it can exceed 1.
struct KeyLight {
  Vector3 dir;  // towards the light
  Color color;
};

// The key light: the first enabled Light, else one from the upper left, in front.
KeyLight FindKeyLight() {
  KeyLight light{Vector3{-0.45f, 0.8f, -0.55f}.Normalized(), Color{1.f, 0.97f, 0.92f, 1.f}};
  Light::ForEach([&](Light* l) {
    if (!Light::InCurrentEngine(l) || !l->enabled() || !Live(l->gameObject())) return;
    // A light shines along its forward axis, so the way towards it is the reverse.
    light.dir = -l->transform()->forward().Normalized();
    light.color = l->color() * l->intensity();
  });
  return light;
}

// A camera's pass, without its draws and batches yet.
CameraPass PassOf(const Camera& cam, const KeyLight& light) {
  CameraPass pass;
  pass.viewProj = CameraViewProjection(cam);
  pass.position = cam.transform()->position();
  pass.lightDir = light.dir;
  pass.lightColor = light.color;
  pass.skyAmbient = RenderSettings::ambient().sky;
  pass.groundAmbient = RenderSettings::ambient().ground;
  // Skybox clears to the plain background colour as well. Depth is cleared for everything but
  // Nothing, so a camera that clears only depth keeps the earlier picture and draws on top of it.
  pass.clearColor = cam.clearFlags == CameraClearFlags::SolidColor || cam.clearFlags == CameraClearFlags::Skybox;
  pass.clearDepth = cam.clearFlags != CameraClearFlags::Nothing;
  pass.clear = cam.backgroundColor;
  return pass;
}

// Ends the sprite batches begun at `first` (an empty last one goes) and returns how many there are.
int CloseBatches(FrameLists& out, int first) {
  // Use may have opened a batch that received no vertices, for instance for an image with a fill
  // of zero. Only the last batch can be empty, since Use refits an empty one before adding
  // another.
  if (!out.batches.empty() && out.batches.back().count == 0) out.batches.pop_back();
  return static_cast<int>(out.batches.size()) - first;
}
}  // namespace

// Fills `out` for a picture of the given size in pixels. The UI projection maps one unit to one
// pixel with the origin at the bottom left, and the UI comes last so that it covers the scene.
void DrawListBuilder::Build(int width, int height, FrameLists& out) {
  out.Clear();
  // Transforms may have moved since the last frame, so no matrix is carried over.
  parentWorld_.clear();
  out.width = width;
  out.height = height;
  atlas_.BeginFrame();

  // 1. The mesh renderers that can be drawn at all, once for every camera.
  CollectMeshes();

  // 2. Each camera in depth order: its meshes, then its sprites, trails and particles.
  const KeyLight light = FindKeyLight();
  for (const Camera* cam : CamerasInDrawOrder()) {
    CameraPass pass = PassOf(*cam, light);
    AddMeshes(*cam, pass, out);
    AddBlended(*cam, pass, out);
    // The pass is copied into the list only now, because AddMeshes and AddBlended write its ranges
    // into the local one.
    out.passes.push_back(pass);
  }

  // 3. The UI on top of everything.
  out.uiProjection = Matrix4x4::Ortho(0.f, static_cast<float>(width), 0.f, static_cast<float>(height), -1.f, 1.f);
  out.firstUiBatch = static_cast<int>(out.batches.size());
  BuildUi(out);
  out.uiBatchCount = CloseBatches(out, out.firstUiBatch);
}

// Does the work that does not depend on a camera: checks, world matrix, bounding sphere and
// instance data. Layer and frustum are left to AddMeshes. The candidates hold plain pointers to
// meshes and textures, so the scene must keep those until the passes are built.
void DrawListBuilder::CollectMeshes() {
  candidates_.clear();
  candidates_.reserve(MeshRenderer::Count());
  MeshRenderer::ForEach([&](MeshRenderer* r) {
    if (!MeshRenderer::InCurrentEngine(r) || !r->enabled()) return;
    GameObject* o = r->gameObject();
    if (!Live(o)) return;
    const Material* mat = r->sharedMaterial().get();
    const MeshFilter* filter = FilterOf(r);
    if (!mat || !filter || !filter->sharedMesh()) return;
    const std::shared_ptr<Mesh>& mesh = filter->sharedMesh();
    if (mesh->vertexCount() == 0 || mesh->triangles().empty()) return;
    Matrix4x4 world = World(o->transform());
    const Bounds& b = mesh->bounds();
    // The column lengths are the scale along each local axis, whatever the rotation, and stay
    // positive for mirrored objects.
    Vector3 scale{Vector3{world(0, 0), world(1, 0), world(2, 0)}.Magnitude(),
                  Vector3{world(0, 1), world(1, 1), world(2, 1)}.Magnitude(),
                  Vector3{world(0, 2), world(1, 2), world(2, 2)}.Magnitude()};
    // A sphere round the scaled box fits however the object is turned. Extents (1, 1, 1) with
    // scale (2, 1, 1) give a radius of √6, about 2.45.
    float radius = Vector3::Scale(b.extents, scale).Magnitude();
    bool known = true;
    Surface s = SurfaceFor(mat->shader, &known);
    // emplace reports success only the first time a name is added, so each unknown shader is
    // logged once, not once per frame.
    if (!known && warnedShaders_.emplace(mat->shader, true).second)
      Debug::LogWarning("Unknown shader '" + mat->shader + "': drawn as Custom/Lit");
    // An alpha just below 1, such as 0.9995, still counts as opaque, so rounding does not cost a
    // mesh its instancing.
    candidates_.push_back({mesh.get(), mat->mainTexture.get(), o->layer(), mat->color.a < 0.999f,
                           world.MultiplyPoint(b.center), radius, MakeInstance(world, mat->color, s)});
  });
}

// Writes this camera's share of the candidates into draws and instances. Instances are appended in
// the same order as the draws, so each draw needs only its first instance and a count.
void DrawListBuilder::AddMeshes(const Camera& cam, CameraPass& pass, FrameLists& out) {
  pass.firstDraw = static_cast<int>(out.draws.size());
  const Frustum frustum(pass.viewProj);
  const Vector3 forward = cam.transform()->forward();
  // Opaque meshes grouped by mesh, one instanced draw each; then the transparent
  // ones back to front, each on its own.
  std::vector<int>& visible = visible_;
  std::vector<float>& depth = depth_;
  visible.clear();
  for (int i = 0; i < static_cast<int>(candidates_.size()); ++i) {
    const Candidate& c = candidates_[static_cast<size_t>(i)];
    if (cam.Draws(c.layer) && frustum.Sees(c.center, c.radius)) visible.push_back(i);
  }
  // Puts opaque indices before transparent ones; opaqueEnd is the border that the two sorts and
  // the loop below rely on.
  auto opaqueEnd = std::stable_partition(visible.begin(), visible.end(),
                                         [&](int i) { return !candidates_[static_cast<size_t>(i)].transparent; });
  // Opaque groups: unlit ones (the backdrop) first, then by mesh; inside a
  // group nearest first, so hidden surfaces fail the depth test before they are shaded.
  depth.resize(candidates_.size());
  // Depth is measured along the view direction, not as distance from the camera, and is stored by
  // candidate index so the sorts can look it up.
  for (int i : visible)
    depth[static_cast<size_t>(i)] = Vector3::Dot(candidates_[static_cast<size_t>(i)].center - pass.position, forward);
  std::sort(visible.begin(), opaqueEnd, [&](int a, int b) {
    const Candidate& ca = candidates_[static_cast<size_t>(a)];
    const Candidate& cb = candidates_[static_cast<size_t>(b)];
    bool ua = ca.instance.surface[2] > 0.5f, ub = cb.instance.surface[2] > 0.5f;
    if (ua != ub) return ua;
    // Comparing addresses has no meaning as an order; it only brings equal meshes, and then equal
    // textures, side by side so that the loop below can merge them.
    if (ca.mesh != cb.mesh) return ca.mesh < cb.mesh;
    if (ca.texture != cb.texture) return ca.texture < cb.texture;
    return depth[static_cast<size_t>(a)] < depth[static_cast<size_t>(b)];
  });
  // Equal depths keep their collected order, so overlapping transparent meshes do not swap places
  // at random.
  std::stable_sort(opaqueEnd, visible.end(),
                   [&](int a, int b) { return depth[static_cast<size_t>(a)] > depth[static_cast<size_t>(b)]; });
  for (auto it = visible.begin(); it != visible.end(); ++it) {
    const Candidate& c = candidates_[static_cast<size_t>(*it)];
    bool transparent = it >= opaqueEnd;
    bool unlit = c.instance.surface[2] > 0.5f;
    // An opaque mesh joins the previous draw when mesh, texture and unlit flag agree: five alike
    // become one draw of five instances. The firstDraw test keeps it from joining a draw of an
    // earlier camera. Transparent meshes never join, as their order matters.
    if (!transparent && static_cast<int>(out.draws.size()) > pass.firstDraw && out.draws.back().mesh == c.mesh &&
        out.draws.back().texture == c.texture && !out.draws.back().transparent && out.draws.back().unlit == unlit) {
      ++out.draws.back().instanceCount;
    } else {
      out.draws.push_back({c.mesh, c.texture, static_cast<int>(out.instances.size()), 1, transparent, unlit});
    }
    out.instances.push_back(c.instance);
  }
  // Counted per camera, so a renderer seen by two cameras counts twice.
  out.instancesDrawn += static_cast<int>(visible.size());
  pass.drawCount = static_cast<int>(out.draws.size()) - pass.firstDraw;
}

// Gathers sprites, trails and particle systems into one list, because they must be sorted against
// each other before any geometry is written. A whole trail or particle system takes its place by
// its object's position; its parts are not sorted one by one.
void DrawListBuilder::AddBlended(const Camera& cam, CameraPass& pass, FrameLists& out) {
  pass.firstBatch = static_cast<int>(out.batches.size());
  const Vector3 forward = cam.transform()->forward();
  std::vector<Blended>& blended = blended_;
  blended.clear();
  auto depthOf = [&](Vector3 p) { return Vector3::Dot(p - pass.position, forward); };
  SpriteRenderer::ForEach([&](SpriteRenderer* s) {
    if (SpriteRenderer::InCurrentEngine(s) && s->enabled() && s->sprite() && Live(s->gameObject()) &&
        cam.Draws(s->gameObject()->layer()))
      blended.push_back({s->sortingOrder(), depthOf(s->transform()->position()), 0, s});
  });
  TrailRenderer::ForEach([&](TrailRenderer* t) {
    if (TrailRenderer::InCurrentEngine(t) && t->enabled() && Live(t->gameObject()) &&
        cam.Draws(t->gameObject()->layer()))
      blended.push_back({t->sortingOrder(), depthOf(t->transform()->position()), 1, t});
  });
  ParticleSystem::ForEach([&](ParticleSystem* p) {
    if (ParticleSystem::InCurrentEngine(p) && p->enabled() && p->particleCount() > 0 && Live(p->gameObject()) &&
        cam.Draws(p->gameObject()->layer()))
      blended.push_back({p->renderer.sortingOrder, depthOf(p->transform()->position()), 2, p});
  });
  // Sorting order wins over depth, and within one order the farthest goes first: (order 0, depth
  // 3), (0, 8), (1, 20) come out as 8, 3, 20. Full ties keep the collecting order: sprites,
  // trails, particles.
  std::stable_sort(blended.begin(), blended.end(), [](const Blended& a, const Blended& b) {
    return a.order != b.order ? a.order < b.order : a.depth > b.depth;
  });
  const Transform* ct = cam.transform();
  const Vector3 camRight = ct->right(), camUp = ct->up();
  for (const Blended& item : blended) {
    // The kind number says which type `what` points to, so these casts must match the numbers
    // given when the list was gathered.
    if (item.kind == 0)
      AddSprite(*static_cast<const SpriteRenderer*>(item.what), out);
    else if (item.kind == 1)
      AddTrail(*static_cast<const TrailRenderer*>(item.what), pass.position, camRight, out);
    else
      AddParticles(*static_cast<const ParticleSystem*>(item.what), camRight, camUp, out);
  }
  pass.batchCount = CloseBatches(out, pass.firstBatch);
}

void DrawListBuilder::AddSprite(const SpriteRenderer& s, FrameLists& out) {
  const Sprite& sp = *s.sprite();
  Use(sp.texture().get(), Blend::Alpha, out);
  Vector3 lc[4];
  // The corners must come in PushQuad's order, as texture coordinates are matched to them by
  // index.
  s.LocalCorners(lc);
  Matrix4x4 m = s.transform()->localToWorldMatrix();
  Vector3 p[4];
  for (int i = 0; i < 4; ++i) p[i] = m.MultiplyPoint(lc[i]);
  Rect uv = sp.uvRect();
  float u0 = uv.xMin(), u1 = uv.xMax(), v0 = uv.yMin(), v1 = uv.yMax();
  // Flipping swaps the texture coordinates, not the corners, so the quad keeps its place and its
  // winding.
  if (s.flipX()) std::swap(u0, u1);
  if (s.flipY()) std::swap(v0, v1);
  Vector2 uvs[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
  PushQuad(out, p, uvs, s.color());
}

// Draws a ribbon that faces the camera: each point is widened sideways, across both the trail's
// direction and the line of sight, and neighbouring points are joined by two triangles. Width and
// colour follow each point's age.
void DrawListBuilder::AddTrail(const TrailRenderer& t, Vector3 camPosition, Vector3 camRight, FrameLists& out) {
  std::vector<Vector3> pts = t.Positions();
  std::vector<float> ages = t.Ages();
  // One point has no direction, and the division by n - 1 below needs at least two.
  if (pts.size() < 2) return;
  const Texture2D* tex = t.sprite() ? t.sprite()->texture().get() : nullptr;
  Use(tex, t.additive() ? Blend::Additive : Blend::Alpha, out);
  // Without a sprite the rectangle has no size, so each vertex reads the atlas's white texel and
  // shows its plain colour.
  Rect uvr = t.sprite() ? t.sprite()->uvRect() : Rect{atlas_.whiteU(), atlas_.whiteV(), 0, 0};
  size_t n = pts.size();
  std::vector<Vector3> left(n), right(n);
  std::vector<Color> cols(n);
  for (size_t i = 0; i < n; ++i) {
    // The direction runs from the previous point to the next one, which smooths bends; the first
    // and last points use their only neighbour.
    Vector3 tangent = pts[std::min(i + 1, n - 1)] - pts[i == 0 ? 0 : i - 1];
    Vector3 toCam = (camPosition - pts[i]).Normalized();
    Vector3 side = Vector3::Cross(tangent, toCam).Normalized();
    // The cross product vanishes where the trail runs straight at the camera or its points
    // coincide. A proper side has length 1, so 0.5 tells the cases apart, and the camera's right
    // axis fills in.
    if (side.SqrMagnitude() < 0.5f) side = camRight;
    float half = t.WidthAt(ages[i]) * 0.5f;
    left[i] = pts[i] - side * half;
    right[i] = pts[i] + side * half;
    cols[i] = t.ColorAt(ages[i]);
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    // The texture is spread by point number, not by length: with five points the joints lie at 0,
    // 0.25, 0.5, 0.75 and 1 of its width.
    float ua = uvr.xMin() + uvr.width * static_cast<float>(i) / static_cast<float>(n - 1);
    float ub = uvr.xMin() + uvr.width * static_cast<float>(i + 1) / static_cast<float>(n - 1);
    Vector2 a0{ua, uvr.yMin()}, a1{ua, uvr.yMax()}, b0{ub, uvr.yMin()}, b1{ub, uvr.yMax()};
    Push(out, left[i], a0, cols[i]);
    Push(out, right[i], a1, cols[i]);
    Push(out, right[i + 1], b1, cols[i + 1]);
    Push(out, left[i], a0, cols[i]);
    Push(out, right[i + 1], b1, cols[i + 1]);
    Push(out, left[i + 1], b0, cols[i + 1]);
  }
}

// Draws each particle as a quad spanned by the camera's right and up axes, so it faces the camera.
// A Local system's particle centres go through its matrix; the size comes from SizeOf alone,
// without that matrix's scale.
void DrawListBuilder::AddParticles(const ParticleSystem& ps, Vector3 camRight, Vector3 camUp, FrameLists& out) {
  const std::shared_ptr<Sprite>& sprite = ps.renderer.sprite ? ps.renderer.sprite : particleDot_;
  Use(sprite->texture().get(), ps.renderer.blendMode == ParticleBlendMode::Additive ? Blend::Additive : Blend::Alpha,
      out);
  Rect uv = sprite->uvRect();
  Vector2 uvs[4] = {{uv.xMin(), uv.yMin()}, {uv.xMin(), uv.yMax()}, {uv.xMax(), uv.yMax()}, {uv.xMax(), uv.yMin()}};
  Matrix4x4 toWorld = ps.SimulationToWorld();
  bool local = ps.main.simulationSpace == ParticleSimulationSpace::Local;
  float aspect = ps.renderer.aspect > 0.f ? ps.renderer.aspect : 1.f;
  for (const Particle& p : ps.particles()) {
    Vector3 c = local ? toWorld.MultiplyPoint(p.position) : p.position;
    float size = ps.SizeOf(p);
    // The aspect changes the width only: size 0.2 with aspect 2 gives half sides of 0.2 and 0.1.
    float hw = size * 0.5f * aspect, hh = size * 0.5f;
    // Fluttering squeezes the height as if the piece were turning over; the floor of 0.08 keeps it
    // visible when edge-on.
    if (ps.renderer.flutter) hh *= std::max(0.08f, std::fabs(std::cos(p.flutterPhase)));
    float a = p.rotation * Mathf::Deg2Rad;
    // Turns the two axes by the particle's angle: at 90 degrees `r` becomes the camera's up and
    // `u` its left.
    Vector3 r = camRight * std::cos(a) + camUp * std::sin(a);
    Vector3 u = camUp * std::cos(a) - camRight * std::sin(a);
    Vector3 q[4] = {c - r * hw - u * hh, c - r * hw + u * hh, c + r * hw + u * hh, c + r * hw - u * hh};
    PushQuad(out, q, uvs, ps.ColorOf(p));
  }
}

// ---- UI ----

namespace {
// Rounds outwards so that partly covered pixels are kept: a clip from 10.3 to 20.1 gives x 10 and
// width 11. A clip turned inside out gives a size of 0, which BuildUi skips.
ScissorBox ScissorFor(const UINode& node) {
  if (!node.clipped) return {};
  int x0 = static_cast<int>(std::floor(node.clip.xMin())), y0 = static_cast<int>(std::floor(node.clip.yMin()));
  int x1 = static_cast<int>(std::ceil(node.clip.xMax())), y1 = static_cast<int>(std::ceil(node.clip.yMax()));
  return {true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
}  // namespace

void DrawListBuilder::BuildUi(FrameLists& out) {
  for (Canvas* canvas : Canvas::RootCanvases()) {
    float scale = canvas->scaleFactor();
    canvas->Walk([&](const UINode& node) {
      if (node.alpha <= 0.f) return;
      // Use reads scissor_ when it picks a batch, so it has to be set before the node's graphics
      // are added.
      scissor_ = ScissorFor(node);
      if (scissor_.on && (scissor_.width <= 0 || scissor_.height <= 0)) return;
      for (auto& c : node.object->Components()) {
        Component* comp = c.get();
        auto* g = comp->As<Graphic>();
        if (!g || !g->enabled()) continue;
        if (auto* img = comp->As<Image>())
          AddImage(*img, node, out);
        else if (auto* raw = comp->As<RawImage>())
          AddRawImage(*raw, node, out);
        else if (auto* text = comp->As<Text>())
          AddText(*text, node, scale, out);
      }
    });
  }
  // Scene batches go through Use too, so a scissor left over from the last node would clip sprites
  // in the next frame.
  scissor_ = {};
}

namespace {
// Where a ray from the centre of `r` at `deg` degrees leaves the rectangle.
Vector2 RectEdge(const Rect& r, float deg) {
  // Measures how far the ray goes to the side edges and to the top and bottom edges, and takes the
  // nearer. In a 200 by 100 rectangle at 45 degrees these are 141.4 and 70.7, so it leaves at (50,
  // 50) from the centre. The 1e-6 tests avoid dividing by zero when the ray runs parallel to a
  // pair of edges.
  float a = deg * Mathf::Deg2Rad;
  float cx = std::cos(a), cy = std::sin(a);
  float hw = r.width * 0.5f, hh = r.height * 0.5f;
  float t =
      std::min(std::fabs(cx) > 1e-6f ? hw / std::fabs(cx) : 1e9f, std::fabs(cy) > 1e-6f ? hh / std::fabs(cy) : 1e9f);
  return {r.center().x + cx * t, r.center().y + cy * t};
}

// Maps a point of `r` to the same relative place in `uv`, so a partial fill uncovers the picture
// instead of squeezing it. A rectangle without width or height uses the low edge.
Vector2 UvAt(const Rect& r, const Rect& uv, Vector2 p) {
  float tx = r.width != 0.f ? (p.x - r.x) / r.width : 0.f;
  float ty = r.height != 0.f ? (p.y - r.y) / r.height : 0.f;
  return {uv.x + uv.width * tx, uv.y + uv.height * ty};
}
}  // namespace

// Writes an image in one of three shapes: nine slices, a single quad, or a partial fill. A missing
// sprite gives a plain coloured rectangle, also for the Sliced type, which then falls through to
// the single quad.
void DrawListBuilder::AddImage(const Image& image, const UINode& node, FrameLists& out) {
  Color color = image.drawColor();
  color.a *= node.alpha;
  if (color.a <= 0.f) return;
  const Sprite* sprite = image.sprite().get();
  const Texture2D* tex = sprite ? sprite->texture().get() : nullptr;
  Use(tex, Blend::Alpha, out);
  Rect uv = sprite ? sprite->uvRect() : Rect{atlas_.whiteU(), atlas_.whiteV(), 0.f, 0.f};
  Rect r = node.rect;
  const Matrix4x4& m = node.toScreen;

  if (image.preserveAspect() && sprite && image.type() != ImageType::Sliced && sprite->rect().height > 0.f &&
      r.height > 0.f) {
    // Shrinks the side that is too long and centres the result: a 100 by 50 sprite in a 300 by 100
    // rectangle becomes 200 wide, moved right by 50.
    float want = sprite->rect().width / sprite->rect().height;
    float have = r.width / r.height;
    if (have > want) {
      float w = r.height * want;
      r = Rect{r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    } else {
      float h = r.width / want;
      r = Rect{r.x, r.y + (r.height - h) * 0.5f, r.width, h};
    }
  }

  if (image.type() == ImageType::Sliced && sprite) {
    Vector4 b = sprite->border();
    // Converts border pixels to canvas units: 1 to 1 at 100 pixels per unit, while at 50 a border
    // of 20 pixels becomes 40 units.
    float k = 100.f / sprite->pixelsPerUnit();
    float l = b.x * k, bo = b.y * k, rt = b.z * k, t = b.w * k;
    // Borders shrink together when the rectangle is smaller than they are.
    float fx = l + rt > r.width && l + rt > 0.f ? r.width / (l + rt) : 1.f;
    float fy = bo + t > r.height && bo + t > 0.f ? r.height / (bo + t) : 1.f;
    // With 30 on both the left and right in a width of 40, the factor is 40 / 60 and each border
    // becomes 20; the middle column then has no width and is skipped below.
    l *= fx, rt *= fx, bo *= fy, t *= fy;
    Rect srect = sprite->rect();
    float tw = static_cast<float>(sprite->texture()->width()), th = static_cast<float>(sprite->texture()->height());
    float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rt, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + bo, r.yMax() - t, r.yMax()};
    // The texture is cut at the full borders even when the drawn ones have shrunk, so corner art
    // is scaled down, not cropped.
    float us[4] = {srect.xMin() / tw, (srect.xMin() + b.x) / tw, (srect.xMax() - b.z) / tw, srect.xMax() / tw};
    float vs[4] = {srect.yMin() / th, (srect.yMin() + b.y) / th, (srect.yMax() - b.w) / th, srect.yMax() / th};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
          Quad(m, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, color, out);
    return;
  }

  if (image.type() != ImageType::Filled || image.fillAmount() >= 1.f) {
    Quad(m, r.min(), r.max(), uv.min(), uv.max(), color, out);
    return;
  }
  float f = image.fillAmount();
  if (f <= 0.f) return;
  int origin = static_cast<int>(image.fillOrigin());
  switch (image.fillMethod()) {
    case FillMethod::Horizontal: {
      // Origin Left (3) or Bottom (0) fills from the left; Right (1) or Top (2) from the right.
      bool fromRight = origin == 1 || origin == 2;
      Rect part =
          fromRight ? Rect{r.xMax() - r.width * f, r.y, r.width * f, r.height} : Rect{r.x, r.y, r.width * f, r.height};
      // Only the matching part of the texture is used: a quarter filled from the right of a 200
      // wide rectangle covers x 150 to 200 and shows the last quarter of the picture.
      Quad(m, part.min(), part.max(), UvAt(r, uv, part.min()), UvAt(r, uv, part.max()), color, out);
      break;
    }
    case FillMethod::Vertical: {
      bool fromTop = origin == 2 || origin == 1;
      Rect part =
          fromTop ? Rect{r.x, r.yMax() - r.height * f, r.width, r.height * f} : Rect{r.x, r.y, r.width, r.height * f};
      Quad(m, part.min(), part.max(), UvAt(r, uv, part.min()), UvAt(r, uv, part.max()), color, out);
      break;
    }
    // Builds a fan of triangles round the centre, from the start angle to the end of the sweep.
    // The rectangle's corners inside the sweep become steps of their own, since a triangle
    // spanning a corner would cut it off.
    case FillMethod::Radial360: {
      static constexpr float kStart[4] = {-90.f, 0.f, 90.f, 180.f};  // bottom, right, top, left
      float start = kStart[origin & 3];
      float dir = image.fillClockwise() ? -1.f : 1.f;
      float sweep = 360.f * f;
      // The corners met on the way, as distances along the sweep.
      float corner = std::atan2(r.height, r.width) * Mathf::Rad2Deg;
      float corners[4] = {corner, 180.f - corner, 180.f + corner, 360.f - corner};
      std::vector<float> steps{0.f};
      for (float c : corners) {
        // Adding 720 keeps the value positive for fmod. For a square filled clockwise from the
        // top, the corner at 45 degrees gives 45 and the one at 315 gives 135. With a fill of 0.25
        // the sweep is 90, the steps are 0, 45 and 90, and two triangles are drawn.
        float along = std::fmod((c - start) * dir + 720.f, 360.f);
        if (along > 0.f && along < sweep) steps.push_back(along);
      }
      std::sort(steps.begin(), steps.end());
      steps.push_back(sweep);
      Vector2 centre = r.center();
      Vector2 uc = UvAt(r, uv, centre);
      for (size_t i = 0; i + 1 < steps.size(); ++i) {
        Vector2 a = RectEdge(r, start + dir * steps[i]);
        Vector2 b = RectEdge(r, start + dir * steps[i + 1]);
        Triangle(m, centre, a, b, uc, UvAt(r, uv, a), UvAt(r, uv, b), color, out);
      }
      break;
    }
  }
}

void DrawListBuilder::AddRawImage(const RawImage& image, const UINode& node, FrameLists& out) {
  Color color = image.drawColor();
  color.a *= node.alpha;
  if (color.a <= 0.f) return;
  const Texture2D* tex = image.texture().get();
  Use(tex, Blend::Alpha, out);
  // Without a texture the batch draws from the atlas, so the image's own uvRect is ignored in
  // favour of the white texel.
  Rect uv = tex ? image.uvRect() : Rect{atlas_.whiteU(), atlas_.whiteV(), 0.f, 0.f};
  Quad(node.toScreen, node.rect.min(), node.rect.max(), uv.min(), uv.max(), color, out);
}

namespace {
TextLayout LayoutAt(TextAtlas& atlas, const std::u32string& s, bool bold, bool wrap, float size, float lineSpacing,
                    const Rect& r, float canvasScale) {
  TextLayout out;
  out.fontSize = size;
  // Glyphs are made at a whole number of screen pixels, and k turns those pixels back into canvas
  // units. Size 30 at scale 1.5 gives 45 pixels and k = 0.667, so an advance of 24 pixels counts
  // as 16 units. When the pixel size is clamped, k makes up for it and the text keeps its size.
  out.px = std::clamp(static_cast<int>(std::lround(size * canvasScale)), 1, TextAtlas::kMaxPixelSize);
  const int px = out.px;
  const float k = size / static_cast<float>(px);
  out.k = k;
  FontMetrics fm = atlas.Metrics(bold, px);
  // Measures as AddText draws: kerning with the previous character plus the advance, with a
  // missing glyph adding no advance. The two must agree, or aligned lines would be off.
  auto advanceOf = [&](char32_t prev, char32_t ch) {
    const Glyph* g = atlas.GetGlyph(bold, px, ch);
    return ((g ? g->advance : 0.f) + atlas.Kerning(bold, px, prev, ch)) * k;
  };
  auto measure = [&](size_t b, size_t e) {
    float w = 0.f;
    char32_t prev = 0;
    for (size_t i = b; i < e; ++i) {
      w += advanceOf(prev, s[i]);
      prev = s[i];
    }
    return w;
  };
  // Break into lines: at '\n', and at the last space before the width runs out.
  auto& lines = out.lines;
  size_t lineStart = 0;
  // The comparison includes the end of the string, so an empty text or one that ends in a newline
  // still gets its last, empty line.
  while (lineStart <= s.size()) {
    size_t end = s.find(U'\n', lineStart);
    if (end == std::u32string::npos) end = s.size();
    size_t b = lineStart;
    while (true) {
      if (!wrap) {
        lines.push_back({b, end, measure(b, end)});
        break;
      }
      float w = 0.f;
      char32_t prev = 0;
      size_t lastSpace = std::u32string::npos;
      size_t i = b;
      for (; i < end; ++i) {
        float a = advanceOf(prev, s[i]);
        // At least one character is taken per line, even if it is wider than the rectangle;
        // otherwise the loop would never move on.
        if (w + a > r.width + 0.5f && i > b) break;
        if (s[i] == U' ') lastSpace = i;
        w += a;
        prev = s[i];
      }
      if (i >= end) {
        lines.push_back({b, end, measure(b, end)});
        break;
      }
      // Breaks at the last space, or inside the word when there is none after the line's start.
      // With characters 10 wide and a width of 45, "aa bbb" overflows at its second b and goes
      // back to the space, giving "aa" and "bbb".
      size_t cut = lastSpace != std::u32string::npos && lastSpace > b ? lastSpace : i;
      size_t e = cut;
      while (e > b && s[e - 1] == U' ') --e;
      // Spaces at the break belong to neither line, so they do not push centred or right-aligned
      // text aside.
      lines.push_back({b, e, measure(b, e)});
      b = cut;
      while (b < end && s[b] == U' ') ++b;
      if (b >= end) break;
    }
    if (end >= s.size()) break;
    lineStart = end + 1;
  }
  out.lineHeight = fm.lineSkip * k * lineSpacing;
  out.ascent = fm.ascent * k;
  // Line spacing acts between lines only. With a line height of 36, ascent 28 and descent -8,
  // three lines take 2 * 36 + 36 = 108.
  out.blockHeight = static_cast<float>(lines.size() - 1) * out.lineHeight + (fm.ascent - fm.descent) * k;
  for (const auto& l : lines) out.widest = std::max(out.widest, l.width);
  return out;
}

// A wrapped line that had to break inside a word does not fit either.
bool Fits(const TextLayout& t, const Rect& r, bool wrap) {
  if (t.widest > r.width + 0.5f || t.blockHeight > r.height + 0.5f) return false;
  if (!wrap) return true;
  for (size_t i = 0; i + 1 < t.lines.size(); ++i) {
    // A wrapped line that ends at neither a space nor a newline was cut inside a word. The last
    // line ends with the text and needs no check.
    size_t e = t.lines[i].end;
    if (e < t.chars.size() && t.chars[e] != U' ' && t.chars[e] != U'\n') return false;
  }
  return true;
}
}  // namespace

// Lays the text out at its full size and, with best fit on, looks for a smaller size that fits.
// Without best fit the text may run over its rectangle. Wrapping needs a rectangle with some
// width.
TextLayout LayoutText(TextAtlas& atlas, const Text& text, const Rect& r, float canvasScale) {
  const bool bold = text.fontStyle() == FontStyle::Bold;
  const bool wrap = text.horizontalOverflow() == HorizontalWrapMode::Wrap && r.width > 0.f;
  std::u32string s = DecodeUtf8(text.text());
  auto at = [&](float size) {
    TextLayout t = LayoutAt(atlas, s, bold, wrap, size, text.lineSpacing(), r, canvasScale);
    // Fits reads the characters at the line ends, so they must be stored before it is asked.
    t.chars = s;
    return t;
  };
  const float full = static_cast<float>(text.fontSize());
  TextLayout t = at(full);
  if (!text.bestFit() || Fits(t, r, wrap)) return t;
  // Glyphs grow nearly in proportion with the size: start from the proportional
  // guess, then step down until the hinted glyphs fit too.
  const float least = std::min(full, static_cast<float>(text.bestFitMinSize()));
  float guess = full;
  if (t.widest > 0.f) guess = std::min(guess, full * r.width / t.widest);
  if (t.blockHeight > 0.f) guess = std::min(guess, full * r.height / t.blockHeight);
  // Text of size 60 that is 300 wide in a rectangle of 200 starts at 40; if that fails, the next
  // tries are 38 and 36.
  float size = std::max(least, std::floor(guess));
  for (int step = 0; step < 40; ++step) {
    t = at(size);
    // The smallest allowed size is accepted even when the text still does not fit.
    if (size <= least || Fits(t, r, wrap)) return t;
    size = std::max(least, std::floor(size * 0.96f));
  }
  return t;
}

void DrawListBuilder::AddText(const Text& text, const UINode& node, float canvasScale, FrameLists& out) {
  if (text.text().empty() || !atlas_.ready()) return;
  Color color = text.drawColor();
  color.a *= node.alpha;
  if (color.a <= 0.f) return;
  bool bold = text.fontStyle() == FontStyle::Bold;
  const Rect& r = node.rect;
  TextLayout layout = LayoutText(atlas_, text, r, canvasScale);
  const int px = layout.px;
  const float k = layout.k;
  const std::u32string& s = layout.chars;
  const auto& lines = layout.lines;
  const float lineH = layout.lineHeight, blockH = layout.blockHeight;
  // The alignment number counts across and then down from the top left, so 4 is column 1, row 1:
  // centred both ways.
  int anchor = static_cast<int>(text.alignment());
  int column = anchor % 3, row = anchor / 3;
  float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + blockH * 0.5f : r.yMin() + blockH;

  // `reach` > 0: the outline, each glyph's quad grown by it on every side.
  auto emit = [&](Vector2 offset, Color c, float reach = 0.f) {
    for (size_t li = 0; li < lines.size(); ++li) {
      const TextLayout::Line& line = lines[li];
      float x = column == 0 ? r.xMin() : column == 1 ? r.center().x - line.width * 0.5f : r.xMax() - line.width;
      // y points up, so each further line is subtracted from the top.
      float baseline = top - layout.ascent - static_cast<float>(li) * lineH;
      x += offset.x;
      baseline += offset.y;
      char32_t prev = 0;
      for (size_t i = line.begin; i < line.end; ++i) {
        char32_t ch = s[i];
        x += atlas_.Kerning(bold, px, prev, ch) * k;
        prev = ch;
        const Glyph* g = atlas_.GetGlyph(bold, px, ch);
        if (!g) continue;
        if (g->ink && reach > 0.f) {
          // A glyph pixel is one atlas texel and k canvas units.
          const float du = reach / (k * static_cast<float>(TextAtlas::kSize));
          // Remembered as an index, because adding the quad may move the vertex storage.
          const size_t at = out.vertices.size();
          Quad(node.toScreen, {x + g->x0 * k - reach, baseline + g->y0 * k - reach},
               {x + g->x1 * k + reach, baseline + g->y1 * k + reach}, {g->u0 - du, g->v0 - du}, {g->u1 + du, g->v1 + du},
               c, out);
          // The grown quad's texture coordinates run past the glyph into its neighbours in the
          // atlas, so each vertex also carries the glyph's own box and the reach in texture units.
          for (size_t v = at; v < out.vertices.size(); ++v) {
            SpriteVertex& sv = out.vertices[v];
            sv.u0 = g->u0, sv.v0 = g->v0, sv.u1 = g->u1, sv.v1 = g->v1;
            sv.reach = du;
          }
        } else if (g->ink) {
          Quad(node.toScreen, {x + g->x0 * k, baseline + g->y0 * k}, {x + g->x1 * k, baseline + g->y1 * k},
               {g->u0, g->v0}, {g->u1, g->v1}, c, out);
        }
        // Glyphs without ink, such as a space, draw nothing but still move the pen.
        x += g->advance * k;
      }
    }
  };
  Use(nullptr, Blend::Alpha, out);
  Color shadow = text.shadowColor();
  shadow.a *= node.alpha;
  if (shadow.a > 0.f) emit(text.shadowOffset(), shadow);
  Color outline = text.outlineColor();
  outline.a *= node.alpha;
  if (outline.a > 0.f && text.outlineWidth() > 0.f) {
    // The glyphs stamped around a circle: eight directions read as a solid rim.
    // The outline program stamps them per pixel, so each is blended once, not eight times.
    const float w = text.outlineWidth() * (layout.fontSize / std::max(1.f, static_cast<float>(text.fontSize())));
    // The width shrinks with best fit: text of size 60 drawn at 30 turns an outline of 4 into 2.
    // The flag opens a separate batch, and the call after it switches back for the text itself.
    Use(nullptr, Blend::Alpha, out, /*outline=*/true);
    emit({0, 0}, outline, w);
    Use(nullptr, Blend::Alpha, out);
  }
  emit({0, 0}, color);
}

}  // namespace ringfall::platform::detail
