#pragma once
// The face of a ball model: one sprite renderer showing one of three faces.
#include <memory>

#include "platform/core/Engine.h"
#include "platform/effects/SpriteRenderer.h"
#include "platform/ui/Sprite.h"

namespace ringfall {

class BallExpression : public platform::MonoBehaviour {
  RF_COMPONENT(BallExpression)
 public:
  platform::Ref<platform::SpriteRenderer> renderer;
  std::shared_ptr<platform::Sprite> win, up, down;

  void ExpressUp() { Show(up); }
  void ExpressDown() { Show(down); }
  void ExpressWin() { Show(win); }
  void ExpressBounce() {}

  void RemapReferences(const platform::Remapper& r) override { r(renderer); }

 private:
  void Show(const std::shared_ptr<platform::Sprite>& s) {
    if (auto* sr = renderer.Get()) sr->SetSprite(s);
  }
};

}  // namespace ringfall
