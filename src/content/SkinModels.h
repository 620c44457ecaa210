#pragma once
// The generated look of each skin: the ball's model template and the shard
// material, both made from the skin's SkinLook.
//
// A ball model is an object on the Gameplay layer with a MeshFilter holding a
// sphere of radius 0.5 (the ball scales its model to twice BallRadius) whose vertex
// colours carry the pattern, and a MeshRenderer drawing it with kBallShader. The
// shard material is the skin's base colour drawn with kShardShader.
#include <memory>
#include <vector>

#include "content/SkinCatalogue.h"
#include "platform/math/Math.h"

namespace ringfall::platform {
class Material;
class Mesh;
class Resources;
}  // namespace ringfall::platform

namespace ringfall::content {

// Lit, vertex colour times the material colour.
inline constexpr const char* kBallShader = "Custom/Ball";
// Lit, the material colour.
inline constexpr const char* kShardShader = "Custom/Lit";
inline constexpr float kBallModelRadius = 0.5f;

// How much of the accent colour shows at a point of the unit sphere (0 base .. 1 accent).
float SkinAccentAt(const SkinLook& look, platform::Vector3 direction);
// The colour of the skin at a point of the unit sphere (y up).
platform::Color SkinColorAt(const SkinLook& look, platform::Vector3 direction);

// The ball's sphere: `rings` from pole to pole and `segments` round, smooth-shaded;
// the Facets pattern gives a flat-shaded sphere of `count` segments instead.
std::shared_ptr<platform::Mesh> BuildBallMesh(const SkinLook& look, int rings = 48, int segments = 64);

// The material the ball's shards wear: "Materials/" + the skin's material name.
std::shared_ptr<platform::Material> BuildShardMaterial(const SkinEntry& entry);

// Registers, for every entry, the material "Materials/" + material and the model
// template at ballAsset; both are built on first load.
void RegisterSkinModels(platform::Resources& resources, const std::vector<SkinEntry>& entries);

}  // namespace ringfall::content
