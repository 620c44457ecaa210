#pragma once
// A UI label: UTF-8 text in DejaVu Sans, laid out in its rectangle.
#include <string>

#include "platform/ui/Graphic.h"

namespace ringfall::platform {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
enum class FontStyle { Normal, Bold };
// Wrap: lines break at spaces to fit the rectangle's width; Overflow: one line
// per '\n', however wide.
enum class HorizontalWrapMode { Wrap, Overflow };

class Text : public Graphic {
  RF_COMPONENT(Text)
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }
  // Height of a line's em square in canvas units.
  int fontSize() const { return fontSize_; }
  void SetFontSize(int s) { fontSize_ = s < 1 ? 1 : s; }
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle s) { fontStyle_ = s; }
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a) { alignment_ = a; }
  HorizontalWrapMode horizontalOverflow() const { return wrap_; }
  void SetHorizontalOverflow(HorizontalWrapMode w) { wrap_ = w; }
  // Distance between baselines as a multiple of the font's line height.
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float s) { lineSpacing_ = s; }
  // A drop shadow drawn under the text (off while its alpha is 0); offset in canvas units.
  Color shadowColor() const { return shadowColor_; }
  Vector2 shadowOffset() const { return shadowOffset_; }
  void SetShadow(Color c, Vector2 offset = {4.f, -4.f}) { shadowColor_ = c, shadowOffset_ = offset; }
  // An outline around every glyph (off while its alpha is 0), `width` canvas
  // units thick: keeps white text readable on light colours behind it.
  Color outlineColor() const { return outlineColor_; }
  float outlineWidth() const { return outlineWidth_; }
  void SetOutline(Color c, float width = 4.f) { outlineColor_ = c, outlineWidth_ = width; }
  // Shrink to fit: when the text at fontSize does not fit its rectangle (a line
  // wider than it, or the lines taller), it is drawn at the largest size that
  // fits, but not below `minSize`.
  bool bestFit() const { return bestFit_; }
  int bestFitMinSize() const { return bestFitMinSize_; }
  void SetBestFit(bool on, int minSize = 12) {
    bestFit_ = on;
    bestFitMinSize_ = minSize < 1 ? 1 : minSize;
  }

 private:
  std::string text_;
  int fontSize_ = 40;
  FontStyle fontStyle_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  HorizontalWrapMode wrap_ = HorizontalWrapMode::Wrap;
  float lineSpacing_ = 1.f;
  Color shadowColor_ = Color::Clear();
  Vector2 shadowOffset_{4.f, -4.f};
  Color outlineColor_ = Color::Clear();
  float outlineWidth_ = 0.f;
  bool bestFit_ = false;
  int bestFitMinSize_ = 12;
};

}  // namespace ringfall::platform
