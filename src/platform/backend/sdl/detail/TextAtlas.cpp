/*
 * Rasterises a character the first time it is asked for, trims it to its ink and packs it into a
 * shared pixel buffer; later requests are answered from a cache. A lookup runs from the glyph
 * cache to the face cache, then through SDL_ttf to the shelf packer, and widens the range of dirty
 * rows for the next upload. Init must succeed before any face can be opened. Running out of room
 * only sets a flag, and the emptying waits for BeginFrame, so texture coordinates handed out
 * earlier in a frame keep their meaning.
 */
#include "platform/backend/sdl/detail/TextAtlas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "platform/log/Debug.h"

namespace ringfall::platform::detail {

namespace {
const char* kFontFolders[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                              "/usr/local/share/fonts/dejavu/"};
// Sampling at the block's centre leaves white texels on every side, so filtering picks up no
// neighbour.
constexpr int kWhiteBlock = 4;
// Empty texels right of and above each glyph, so filtered edges do not pick up the next one.
constexpr int kPad = 1;

// The low bit holds the weight, so the two weights of a size never collide: 20 px gives 40 regular
// and 41 bold.
int FaceKey(bool bold, int px) { return px * 2 + (bold ? 1 : 0); }
}  // namespace

std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t extra;
    char32_t cp;
    if (c < 0x80)
      extra = 0, cp = c;
    else if ((c & 0xE0) == 0xC0)
      extra = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
      extra = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
      extra = 3, cp = c & 0x07;
    else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // A sequence cut off by the end of the string is bad too. Only its first byte is skipped, so
    // E2 82 at the end gives two U+FFFD.
    bool ok = i + extra < n;
    for (size_t k = 1; ok && k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xC0) == 0x80;
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

TextAtlas::TextAtlas() : pixels_(static_cast<size_t>(kSize) * kSize * 4, 0) { Reset(); }

TextAtlas::~TextAtlas() {
  for (auto& [key, face] : faces_)
    if (face.font) TTF_CloseFont(face.font);
  // Fonts must be closed before SDL_ttf shuts down, and TTF_Quit is only owed when Init got
  // through TTF_Init.
  if (ready_) TTF_Quit();
}

bool TextAtlas::Init(std::string& error) {
  if (ready_) return true;
  for (const char* folder : kFontFolders) {
    std::filesystem::path regular = std::filesystem::path(folder) / "DejaVuSans.ttf";
    std::filesystem::path bold = std::filesystem::path(folder) / "DejaVuSans-Bold.ttf";
    std::error_code ec;
    // The error_code overload makes an unreadable folder count as a missing one instead of
    // throwing.
    if (std::filesystem::exists(regular, ec)) {
      fontPath_[0] = regular.string();
      // Without a bold file, bold text is drawn with the regular face.
      fontPath_[1] = std::filesystem::exists(bold, ec) ? bold.string() : regular.string();
      break;
    }
  }
  if (fontPath_[0].empty()) {
    error = "DejaVu Sans not found (Debian package fonts-dejavu-core)";
    return false;
  }
  if (TTF_Init() != 0) {
    error = std::string("SDL_ttf: ") + TTF_GetError();
    return false;
  }
  ready_ = true;
  return true;
}

// Clears the glyph cache along with the pixels, so pointers from GetGlyph dangle afterwards.
void TextAtlas::Reset() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  glyphs_.clear();
  // The white block sits in the bottom-left corner.
  for (int y = 0; y < kWhiteBlock; ++y)
    for (int x = 0; x < kWhiteBlock; ++x) {
      uint8_t* p = &pixels_[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
      p[0] = p[1] = p[2] = p[3] = 255;
    }
  whiteU_ = whiteV_ = (kWhiteBlock * 0.5f) / kSize;
  shelfX_ = kWhiteBlock + kPad;
  shelfY_ = 0;
  shelfH_ = kWhiteBlock;
  full_ = false;
  // Every row is dirty, since the texture still holds the old glyphs.
  dirtyLo_ = 0;
  dirtyHi_ = kSize;
}

void TextAtlas::BeginFrame() {
  if (full_) Reset();
}

bool TextAtlas::Dirty(int& firstRow, int& rowCount) const {
  if (dirtyHi_ <= dirtyLo_) return false;
  firstRow = dirtyLo_;
  rowCount = dirtyHi_ - dirtyLo_;
  return true;
}

// Fills shelves left to right and stacks them upwards. The open shelf may still grow taller, as
// nothing lies above it yet. A box too big for even an empty atlas fails without setting full_,
// because emptying would not help.
bool TextAtlas::Allocate(int w, int h, int& x, int& y) {
  if (w + kPad > kSize || h + kPad > kSize) return false;
  if (shelfX_ + w + kPad > kSize) {
    shelfY_ += shelfH_ + kPad;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + kPad > kSize) {
    full_ = true;
    return false;
  }
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + kPad;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

TextAtlas::Face* TextAtlas::GetFace(bool bold, int px) {
  if (!ready_) return nullptr;
  px = std::clamp(px, 1, kMaxPixelSize);
  int key = FaceKey(bold, px);
  auto it = faces_.find(key);
  // A face that failed to open stays cached with a null font, so it is neither retried nor logged
  // again.
  if (it != faces_.end()) return it->second.font ? &it->second : nullptr;
  Face face;
  face.font = TTF_OpenFont(fontPath_[bold ? 1 : 0].c_str(), px);
  if (!face.font) {
    Debug::LogError(std::string("Font could not be opened: ") + TTF_GetError());
  } else {
    TTF_SetFontHinting(face.font, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(face.font, 1);
    face.metrics.ascent = static_cast<float>(TTF_FontAscent(face.font));
    face.metrics.descent = static_cast<float>(TTF_FontDescent(face.font));
    face.metrics.lineSkip = static_cast<float>(TTF_FontLineSkip(face.font));
  }
  auto [pos, inserted] = faces_.emplace(key, face);
  return pos->second.font ? &pos->second : nullptr;
}

FontMetrics TextAtlas::Metrics(bool bold, int px) {
  Face* f = GetFace(bold, px);
  return f ? f->metrics : FontMetrics{};
}

float TextAtlas::Kerning(bool bold, int px, char32_t prev, char32_t ch) {
  Face* f = GetFace(bold, px);
  // A zero prev means there is no character before this one.
  if (!f || !prev) return 0.f;
  return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f->font, prev, ch));
}

const Glyph* TextAtlas::GetGlyph(bool bold, int px, char32_t ch) {
  px = std::clamp(px, 1, kMaxPixelSize);
  // The key keeps the requested character, even when U+FFFD is drawn in its place below.
  uint64_t key = (static_cast<uint64_t>(FaceKey(bold, px)) << 32) | ch;
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return &it->second;
  Face* f = GetFace(bold, px);
  if (!f) return nullptr;
  if (!TTF_GlyphIsProvided32(f->font, ch)) ch = 0xFFFD;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(f->font, ch, &minx, &maxx, &miny, &maxy, &advance) != 0) return nullptr;
  Glyph g;
  g.advance = static_cast<float>(advance);
  SDL_Surface* raw = TTF_RenderGlyph32_Blended(f->font, ch, SDL_Color{255, 255, 255, 255});
  if (raw) {
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    if (s) {
      // Trim to the ink. The surface's top row is the line's top (ascent above
      // the baseline) and its left column is the pen, moved left by a negative bearing.
      auto alpha = [s](int x, int y) { return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3]; };
      // Inverted bounds: ix1 stays -1 when no pixel has coverage, so a space takes no atlas room
      // but is still cached with its advance.
      int ix0 = s->w, ix1 = -1, iy0 = s->h, iy1 = -1;
      for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
          if (alpha(x, y)) {
            ix0 = std::min(ix0, x), ix1 = std::max(ix1, x);
            iy0 = std::min(iy0, y), iy1 = std::max(iy1, y);
          }
      int ax = 0, ay = 0;
      if (ix1 >= 0) {
        int w = ix1 - ix0 + 1, h = iy1 - iy0 + 1;
        if (!Allocate(w, h, ax, ay)) {
          SDL_FreeSurface(s);
          // Not cached, so the character is tried again once the atlas has been emptied.
          return nullptr;
        }
        // Copy bottom-up: atlas row ay is the ink's bottom row.
        for (int row = 0; row < h; ++row) {
          int sy = iy1 - row;
          for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels_[(static_cast<size_t>(ay + row) * kSize + static_cast<size_t>(ax + x)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = alpha(ix0 + x, sy);
          }
        }
        dirtyLo_ = std::min(dirtyLo_, ay);
        dirtyHi_ = std::max(dirtyHi_, ay + h);
        float left = static_cast<float>(std::min(0, minx) + ix0);
        // With ascent 19 and ink in surface rows 4 to 18, y1 is 15 and y0 is 0: the ink stands on
        // the baseline.
        float top = f->metrics.ascent - static_cast<float>(iy0);
        g.x0 = left;
        g.x1 = left + static_cast<float>(w);
        g.y1 = top;
        g.y0 = top - static_cast<float>(h);
        g.u0 = static_cast<float>(ax) / kSize;
        g.v0 = static_cast<float>(ay) / kSize;
        g.u1 = static_cast<float>(ax + w) / kSize;
        g.v1 = static_cast<float>(ay + h) / kSize;
        g.ink = true;
      }
      SDL_FreeSurface(s);
    }
  }
  // Map nodes do not move on rehash, so the pointer holds until Reset.
  return &glyphs_.emplace(key, g).first->second;
}

}  // namespace ringfall::platform::detail
