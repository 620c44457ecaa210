#pragma once
// The generated look of each skin: the ball's model template and the shard
// material, both made from the skin's SkinLook.
//
// A ball model is an object on the Gameplay layer with a MeshFilter holding a
// sphere of radius 0.5 (the ball scales its model to twice BallRadius), and a
// MeshRenderer drawing it with kBallShader and the skin's pattern as its picture
// (a faceted skin's facets carry their colours themselves). The shard material is
// the skin's base colour drawn with kShardShader.
#include <memory>
#include <string>
#include <vector>

#include "content/SkinCatalogue.h"
#include "platform/math/Math.h"

namespace ringfall::platform {
class Material;
class Mesh;
class Resources;
class Texture2D;
}  // namespace ringfall::platform

namespace ringfall::content {

// Lit, vertex colour times the material's picture and colour, inside a dark edge
// (a light rim within it on a smooth ball) that keeps the ball readable on a
// tower of its own colour.
inline constexpr const char* kBallShader = "Custom/Ball";
// Lit, the material colour.
inline constexpr const char* kShardShader = "Custom/Lit";
inline constexpr float kBallModelRadius = 0.5f;

// How much of the accent colour shows at a point of the unit sphere (0 base .. 1 accent).
float SkinAccentAt(const SkinLook& look, platform::Vector3 direction);
// The colour of the skin at a point of the unit sphere (y up).
platform::Color SkinColorAt(const SkinLook& look, platform::Vector3 direction);

// The ball's sphere: `rings` from pole to pole and `segments` round, smooth-shaded
// and white, its uvs the longitude (0..1 from +z towards +x) and the latitude (0 at
// the south pole, 1 at the north); the Facets pattern gives a flat-shaded sphere
// of `count` segments instead, each facet in its colour. On a phone the ball is at
// most a hundred-odd pixels wide: 32 segments keep its outline round to a
// quarter of a pixel, and the pattern, in the picture, stays as fine as it is.
std::shared_ptr<platform::Mesh> BuildBallMesh(const SkinLook& look, int rings = 24, int segments = 32);

// The pattern of a smooth skin as a square picture over the sphere's uvs, texel
// centres at SkinColorAt: a texel spans 1.4 degrees of longitude and 0.7 of
// latitude, finer than a hundred-pixel ball shows. Painting one takes 10 to 60 ms,
// so the build paints them ahead (see Pictures.h).
inline constexpr int kBallPatternSize = 256;
std::shared_ptr<platform::Texture2D> PaintBallPattern(const SkinLook& look);
std::string BallPatternName(const SkinEntry& entry);
// The skin's pattern as the build painted it (painted here when its file is
// missing); null for the Facets pattern, whose facets carry their colours.
std::shared_ptr<platform::Texture2D> BallPattern(const SkinEntry& entry);

// The material the ball's shards wear: "Materials/" + the skin's material name.
std::shared_ptr<platform::Material> BuildShardMaterial(const SkinEntry& entry);

// Registers, for every entry, the material "Materials/" + material and the model
// template at ballAsset; both are built on first load.
void RegisterSkinModels(platform::Resources& resources, const std::vector<SkinEntry>& entries);

}  // namespace ringfall::content
