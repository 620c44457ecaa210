#pragma once
// A UI picture: a sprite (or a plain rectangle without one) tinted by the
// colour; simple, sliced (the sprite's border kept unstretched) or filled
// (a part of it shown, horizontally, vertically or as a radial sweep).
#include <memory>

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace ringfall::platform {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where a fill starts: Horizontal uses Left/Right, Vertical Bottom/Top, Radial360 all four.
enum class FillOrigin { Bottom = 0, Right = 1, Top = 2, Left = 3 };

class Image : public Graphic {
  RF_COMPONENT(Image)
 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  ImageType type() const { return type_; }
  void SetType(ImageType t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  FillOrigin fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(FillOrigin o) { fillOrigin_ = o; }
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool cw) { fillClockwise_ = cw; }
  // The shown part of a filled image, in [0, 1]; setting clamps into that range.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float f) { fillAmount_ = Mathf::Clamp01(f); }
  // Keep the sprite's proportions inside the rectangle (simple and filled images).
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool p) { preserveAspect_ = p; }
  // Size the rectangle to the sprite's size in pixels.
  void SetNativeSize();

 private:
  std::shared_ptr<Sprite> sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  FillOrigin fillOrigin_ = FillOrigin::Bottom;
  bool fillClockwise_ = true;
  float fillAmount_ = 1.f;
  bool preserveAspect_ = false;
};

// A UI picture of a whole texture (or a part of it through uvRect), e.g. a video frame.
class RawImage : public Graphic {
  RF_COMPONENT(RawImage)
 public:
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture2D> t) { texture_ = std::move(t); }
  Rect uvRect() const { return uvRect_; }
  void SetUVRect(Rect r) { uvRect_ = r; }

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace ringfall::platform
