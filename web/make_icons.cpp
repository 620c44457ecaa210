// Draws the page's icons from the game's own looks: the first ball skin (its
// colours and pattern from the skin table, its smiling face) bouncing on a ring
// of the first colour theme, over that theme's backdrop. Run at build time:
//
//   make_icons OUT_FOLDER    -> icon-192.png, icon-512.png, icon-maskable-512.png
#include <nlohmann/json.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/BallFaces.h"
#include "content/SkinCatalogue.h"
#include "content/SkinModels.h"
#include "platform/io/AssetsFolder.h"
#include "platform/math/Math.h"
#include "platform/ui/Texture2D.h"

using namespace ringfall;
using namespace ringfall::platform;
using content::kBallModelRadius;
using content::SkinColorAt;
using content::SkinLook;

namespace {

struct Theme {
  Color top{0.8f, 0.9f, 1.f, 1.f}, bottom{0.6f, 0.8f, 0.96f, 1.f}, ring{0.23f, 0.53f, 1.f, 1.f};
};

Color Hex(const std::string& s, Color fallback) {
  unsigned v = 0;
  if (s.size() != 7 || s[0] != '#' || std::sscanf(s.c_str() + 1, "%6x", &v) != 1) return fallback;
  return {static_cast<float>((v >> 16) & 255) / 255.f, static_cast<float>((v >> 8) & 255) / 255.f,
          static_cast<float>(v & 255) / 255.f, 1.f};
}

Theme FirstTheme(const std::filesystem::path& colors) {
  Theme t;
  std::ifstream in(colors);
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded()) return t;
  try {
    const auto& bg = j.at("listBackgroundColor").at(0);
    t.top = Hex(bg.at("color1").get<std::string>(), t.top);
    t.bottom = Hex(bg.at("color2").get<std::string>(), t.bottom);
    t.ring = Hex(j.at("listStackColor").at(0).at("color1").get<std::string>(), t.ring);
  } catch (const nlohmann::json::exception&) {
  }
  return t;
}

Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, std::clamp(t, 0.f, 1.f)); }

// Lambert and a highlight from the upper left, towards the viewer.
Color Lit(Color c, Vector3 n, float gloss) {
  Vector3 l = Vector3(-0.45f, 0.6f, 0.66f).Normalized();
  float d = std::max(0.f, Vector3::Dot(n, l));
  Vector3 h = (l + Vector3(0, 0, 1)).Normalized();
  float spec = std::pow(std::max(0.f, Vector3::Dot(n, h)), 40.f) * (0.25f + 0.75f * gloss);
  float k = 0.38f + 0.62f * d;
  return {std::min(1.f, c.r * k + spec), std::min(1.f, c.g * k + spec), std::min(1.f, c.b * k + spec), 1.f};
}

// One picture: `scale` is the ball's radius as a share of the icon's size.
std::vector<uint8_t> Draw(int size, float scale, const SkinLook& look, const Texture2D& face, const Theme& theme) {
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  constexpr int kSub = 4;  // samples a side per pixel
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          // Icon space: the centre at 0, y up, 1 = half the icon.
          float x =
              ((static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSub) / static_cast<float>(size)) * 2.f -
              1.f;
          float y =
              1.f -
              ((static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSub) / static_cast<float>(size)) * 2.f;
          Color c = Mix(theme.bottom, theme.top, y * 0.5f + 0.5f);
          // The ring below the ball: a flat band seen from a little above.
          float ry = (y + scale * 1.55f) / (scale * 0.55f);
          float ring = std::sqrt(x * x / (scale * scale * 4.4f) + ry * ry);
          if (ring < 1.f && ring > 0.42f) c = Lit(theme.ring, Vector3(0, ry < 0 ? 0.3f : 1.f, 0.5f).Normalized(), 0.2f);
          // The ball: a sphere of radius `scale`, its skin's colours, its face on the front.
          float bx = x / scale, by = (y - scale * 0.25f) / scale;
          float rr = bx * bx + by * by;
          if (rr < 1.f) {
            Vector3 n(bx, by, std::sqrt(1.f - rr));
            // The skin is drawn round the ball with y up, its front towards -z.
            Color skin = SkinColorAt(look, Vector3(n.x, n.y, -n.z));
            Color ball = Lit(skin, n, look.gloss);
            float u = bx / (0.8f / (2.f * kBallModelRadius)) * 0.5f + 0.5f;
            float v = by / (0.8f / (2.f * kBallModelRadius)) * 0.5f + 0.5f;
            if (u > 0.f && u < 1.f && v > 0.f && v < 1.f) {
              Color f = face.GetPixelBilinear(u, v);
              ball = Mix(ball, {f.r, f.g, f.b, 1.f}, f.a);
            }
            c = ball;
          }
          r += c.r;
          g += c.g;
          b += c.b;
        }
      constexpr float kN = kSub * kSub;
      uint8_t* p = &rgba[(static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4];
      p[0] = static_cast<uint8_t>(std::lround(std::clamp(r / kN, 0.f, 1.f) * 255.f));
      p[1] = static_cast<uint8_t>(std::lround(std::clamp(g / kN, 0.f, 1.f) * 255.f));
      p[2] = static_cast<uint8_t>(std::lround(std::clamp(b / kN, 0.f, 1.f) * 255.f));
      p[3] = 255;
    }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons OUT_FOLDER\n");
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  auto skins = content::LoadSkinTable();
  if (!skins || skins->empty()) {
    std::fprintf(stderr, "make_icons: no ball skin to draw\n");
    return 1;
  }
  const SkinLook& look = skins->front().look;
  auto face = content::MakeFace(content::FaceKind::Up, look.face);
  Theme theme = FirstTheme(AssetsFolder() / "colors.json");
  struct Icon {
    const char* name;
    int size;
    float scale;  // a maskable icon keeps its picture inside the middle 80%
  } icons[] = {{"icon-192.png", 192, 0.42f}, {"icon-512.png", 512, 0.42f}, {"icon-maskable-512.png", 512, 0.3f}};
  for (const Icon& icon : icons) {
    auto rgba = Draw(icon.size, icon.scale, look, *face->texture(), theme);
    std::string path = (out / icon.name).string();
    if (!stbi_write_png(path.c_str(), icon.size, icon.size, 4, rgba.data(), icon.size * 4)) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
