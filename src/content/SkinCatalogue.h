#pragma once
// The ball skins as the designer writes them in assets/skins.json: the shop data
// of each skin plus the look its ball model, sprite and shard material are
// generated from.
//
// A table entry:
//   {"id": "ball_lava", "order": 4, "price": 0, "levelToUnlock": 10,
//    "image": "ball_lava", "ballAsset": "Balls/Lava", "material": "ball_lava",
//    "color": [1.0, 0.45, 0.05, 1.0],              trail colour, four floats in [0, 1]
//    "look": {"base": "#2B1B17", "accent": "#FF6D00", "pattern": "veins", "count": 7,
//             "gloss": 0.2, "glow": 0.7, "face": "#FFD180"}}
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "player/BallSkin.h"

namespace ringfall::platform {
class Resources;
}

namespace ringfall::content {

// How the accent colour is laid over the base colour of the ball's sphere.
enum class SkinPattern {
  Solid,     // base colour only
  Seam,      // one closed accent curve winding round the ball, like a sports ball's seam
  Waves,     // `count` wavy accent bands round the equator
  Veins,     // `count` branching accent cracks; glow makes them shine
  Swirl,     // `count` spiral accent arms from pole to pole
  Bands,     // `count` accent bands along the latitudes
  Stripes,   // `count` accent stripes along the meridians
  Speckles,  // `count` small accent points scattered over the ball
  Facets,    // a flat-shaded sphere of `count` segments, facets lit towards the accent
  Marbled,   // `count` soft accent streaks
  Checker,   // `count` meridian slices crossed with count / 2 latitude slices, alternating
  Dots,      // `count` round accent dots spread evenly
};

// The most stripes, dots, facets... a look may ask for.
inline constexpr int kMaxPatternCount = 256;

struct SkinLook {
  platform::Color base;
  platform::Color accent;
  SkinPattern pattern = SkinPattern::Solid;
  int count = 0;         // 0 .. kMaxPatternCount
  float gloss = 0.f;     // 0 matte .. 1 mirror-like highlight
  float glow = 0.f;      // 0 unlit .. 1 fully emissive accent
  platform::Color face;  // colour of the eyes and mouth of the ball's expressions
};

struct SkinEntry {
  BallSkin skin;
  SkinLook look;
};

// The pattern named in the table ("solid", "seam", ...), or nothing.
std::optional<SkinPattern> SkinPatternNamed(std::string_view name);

// Parses a skin table. Nothing, with the reason in `error` (entry index and field),
// when the text is not a table of well-formed entries.
std::optional<std::vector<SkinEntry>> ParseSkinTable(std::string_view json, std::string& error);

// assets/skins.json of this build.
std::filesystem::path SkinTablePath();
// Reads and parses the table at `path`; logs an error and gives nothing when that fails.
std::optional<std::vector<SkinEntry>> LoadSkinTable(const std::filesystem::path& path = SkinTablePath());

// Registers the "ShopData" template (an object named "ShopData" with a ShopData
// component listing the skins in table order), each skin's model template and
// shard material (SkinModels.h) and its picture (SkinPictures.h). False (and an error logged) when the table cannot
// be read; nothing is registered then.
bool RegisterSkins(platform::Resources& resources, const std::filesystem::path& path = SkinTablePath());

}  // namespace ringfall::content
