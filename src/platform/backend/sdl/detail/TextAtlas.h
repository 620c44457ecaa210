#pragma once
// Glyphs of DejaVu Sans (regular and bold) rendered by SDL_ttf at the pixel
// sizes the UI asks for, packed into one RGBA texture (white, coverage in
// alpha) that also holds a white block for plain rectangles, so text and
// untextured images draw in one batch.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct _TTF_Font;

namespace ringfall::platform::detail {

struct Glyph {
  // Ink box relative to the pen on the baseline, in pixels, y up; empty for blanks.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float advance = 0;
  bool ink = false;
};

struct FontMetrics {
  float ascent = 0, descent = 0, lineSkip = 0;  // pixels; descent is negative
};

class TextAtlas {
 public:
  static constexpr int kSize = 1024;
  // Glyphs are drawn at most this tall; larger text scales them up.
  static constexpr int kMaxPixelSize = 200;

  TextAtlas();
  ~TextAtlas();
  TextAtlas(const TextAtlas&) = delete;
  TextAtlas& operator=(const TextAtlas&) = delete;

  // Opens the fonts; false (with `error`) when SDL_ttf or the font files are missing.
  bool Init(std::string& error);
  bool ready() const { return ready_; }

  // Metrics and glyphs at a pixel size (clamped to [1, kMaxPixelSize]).
  FontMetrics Metrics(bool bold, int px);
  // Null when the character cannot be drawn (no font, atlas full this frame).
  const Glyph* GetGlyph(bool bold, int px, char32_t ch);
  float Kerning(bool bold, int px, char32_t prev, char32_t ch);

  // Texture coordinates of the centre of the white block.
  float whiteU() const { return whiteU_; }
  float whiteV() const { return whiteV_; }

  // Pixels, rows from the bottom up, and the rows changed since the last upload.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  bool Dirty(int& firstRow, int& rowCount) const;
  void ClearDirty() { dirtyLo_ = kSize, dirtyHi_ = 0; }

  // Call at the start of each frame: when the atlas filled up during the last
  // frame it is emptied and refilled on demand.
  void BeginFrame();

 private:
  struct Face {
    _TTF_Font* font = nullptr;
    FontMetrics metrics;
  };
  Face* GetFace(bool bold, int px);
  bool Allocate(int w, int h, int& x, int& y);
  void Reset();

  bool ready_ = false;
  std::string fontPath_[2];
  std::unordered_map<int, Face> faces_;         // key: px * 2 + bold
  std::unordered_map<uint64_t, Glyph> glyphs_;  // key: (px * 2 + bold) << 32 | ch
  std::vector<uint8_t> pixels_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  bool full_ = false;
  int dirtyLo_ = 0, dirtyHi_ = kSize;
  float whiteU_ = 0, whiteV_ = 0;
};

// Decodes UTF-8; bad bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& s);

}  // namespace ringfall::platform::detail
