// Makes the cross-promotion's embedded video clips at build time: short loops
// drawn frame by frame in code and encoded with libavcodec, so that no video
// file lives in the repository.
//
//   gen_xpromo_clips OUT_DIR stack_drop orbit_hop ...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/video/VideoDecoder.h"

using ringfall::platform::ClipSpec;
using ringfall::platform::WriteClip;

namespace {

// 60 frames at 20 a second last three seconds. StackDrop fits five drops of 12 frames into them
// and OrbitHop three hops of 20; a kFrames that is not a multiple of 12 would cut the last drop
// short.
constexpr int kWidth = 288, kHeight = 324, kFps = 20, kFrames = 60;
constexpr double kPi = 3.14159265358979323846;

// Channels run from 0 to 1; Put scales them to bytes.
struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A tiny canvas with y up (row 0 at the bottom, the layout the clip writer takes).
struct Canvas {
  // Borrowed, four bytes a pixel. It must already hold kWidth * kHeight * 4 bytes, as Put checks
  // coordinates but not the buffer's size.
  std::vector<uint8_t>& px;
  // Points off the canvas are dropped here, so shapes may overrun the edges. `a` is the share of
  // the new colour: white at 0.5 over black gives 127.
  void Put(int x, int y, Rgb c, double a = 1.0) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
    auto blend = [&](uint8_t& d, double v) {
      d = static_cast<uint8_t>(std::clamp(d + (v * 255.0 - d) * a, 0.0, 255.0));
    };
    blend(p[0], c.r);
    blend(p[1], c.g);
    blend(p[2], c.b);
    p[3] = 255;
  }
  // Covers every pixel opaquely, so painters call it first and nothing left in the buffer shows
  // through.
  void Gradient(Rgb bottom, Rgb top) {
    for (int y = 0; y < kHeight; ++y) {
      Rgb c = Mix(bottom, top, static_cast<double>(y) / (kHeight - 1));
      for (int x = 0; x < kWidth; ++x) Put(x, y, c);
    }
  }
  // Edges widen to whole pixels and are not softened: y from 40.5 to 71.5 fills rows 40 to 71.
  void Box(double x0, double y0, double x1, double y1, Rgb c) {
    for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y)
      for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x) Put(x, y, c);
  }
  void Disc(double cx, double cy, double r, Rgb c) {
    for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
      for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
        // Measured from the pixel's centre. The rim fades over one pixel: with r = 30, a distance
        // of 29.5 is solid, 30 is half and 30.5 is nothing.
        double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d < r + 0.5) Put(x, y, c, std::clamp(r + 0.5 - d, 0.0, 1.0));
      }
  }
};

// Blocks slide in from the sides and drop onto a growing stack.
void StackDrop(int i, std::vector<uint8_t>& px) {
  Canvas c{px};
  c.Gradient({0.10, 0.12, 0.30}, {0.45, 0.25, 0.60});
  const Rgb colours[] = {{1.0, 0.45, 0.35}, {1.0, 0.78, 0.2}, {0.3, 0.85, 0.6}, {0.35, 0.65, 1.0}};
  const int perBlock = 12;
  // Frame 30 has two blocks at rest and the third halfway through its time, t = 0.5.
  int placed = i / perBlock;
  double t = static_cast<double>(i % perBlock) / perBlock;
  const double bw = 150, bh = 34, base = 40;
  c.Box(0, 0, kWidth, base, {0.08, 0.08, 0.12});
  for (int k = 0; k < placed; ++k) {
    double off = (k % 2 ? 8 : -8);
    c.Box(kWidth / 2.0 - bw / 2 + off, base + k * bh, kWidth / 2.0 + bw / 2 + off, base + (k + 1) * bh - 3,
          colours[k % 4]);
  }
  // The fall starts 180 above the resting place and speeds up with t squared; at t = 0.5 it is
  // still 135 above. t stops at 11/12, and the next frame draws the block at rest through the loop
  // above.
  double y = base + placed * bh + (1.0 - t * t) * 180;
  double off = (placed % 2 ? 8 : -8);
  c.Box(kWidth / 2.0 - bw / 2 + off, y, kWidth / 2.0 + bw / 2 + off, y + bh - 3, colours[placed % 4]);
}

// A ball hops between three planets turning about the middle.
void OrbitHop(int i, std::vector<uint8_t>& px) {
  Canvas c{px};
  c.Gradient({0.02, 0.03, 0.08}, {0.10, 0.18, 0.35});
  for (int s = 0; s < 40; ++s) {
    // Places follow from s alone, so the same stars return each frame, drifting 0.7 pixels right
    // and wrapping at the edge.
    double sx = std::fmod(s * 73.0 + i * 0.7, kWidth), sy = std::fmod(s * 131.0, kHeight);
    c.Disc(sx, sy, 1.2, {0.9, 0.9, 1.0});
  }
  const Rgb planets[] = {{0.95, 0.45, 0.3}, {0.35, 0.75, 0.95}, {0.6, 0.9, 0.4}};
  // One full turn per clip: frame kFrames would match frame 0, so the planets loop without a jump.
  double turn = 2 * kPi * i / kFrames;
  double cx = kWidth / 2.0, cy = kHeight / 2.0;
  double px0[3], py0[3];
  for (int k = 0; k < 3; ++k) {
    double a = turn + k * 2 * kPi / 3;
    px0[k] = cx + std::cos(a) * 90;
    py0[k] = cy + std::sin(a) * 90;
    c.Disc(px0[k], py0[k], 30, planets[k]);
  }
  // Frame 30 is hop 1 at t = 0.5, midway from planet 1 to planet 2. The third hop heads for planet
  // 0, where the first begins.
  int hop = (i / (kFrames / 3)) % 3;
  double t = static_cast<double>(i % (kFrames / 3)) / (kFrames / 3);
  int to = (hop + 1) % 3;
  double bx = px0[hop] + (px0[to] - px0[hop]) * t;
  // The sine is zero at both ends of a hop and lifts the ball 60 midway; the 36 keeps its centre
  // above the planet's, whose radius is 30.
  double by = py0[hop] + (py0[to] - py0[hop]) * t + std::sin(t * kPi) * 60 + 36;
  c.Disc(bx, by, 11, {1, 1, 1});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gen_xpromo_clips OUT_DIR NAME...\n");
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  for (int a = 2; a < argc; ++a) {
    std::string name = argv[a];
    void (*draw)(int, std::vector<uint8_t>&) = nullptr;
    if (name == "stack_drop") draw = StackDrop;
    if (name == "orbit_hop") draw = OrbitHop;
    // An unknown name ends the run, but clips written for earlier names stay in the folder.
    if (!draw) {
      std::fprintf(stderr, "gen_xpromo_clips: no clip called '%s'\n", name.c_str());
      return 1;
    }
    ClipSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.fps = kFps;
    spec.frames = kFrames;
    std::string error;
    if (!WriteClip(out / (name + ".mp4"), spec, draw, &error)) {
      std::fprintf(stderr, "gen_xpromo_clips: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
