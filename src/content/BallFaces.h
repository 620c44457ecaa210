#pragma once
// The ball's faces, drawn in code: eyes and a mouth in the skin's face colour on
// a clear picture, shown by the ball model's BallExpression.
#include <memory>

#include "platform/math/Math.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Sprite.h"

namespace ringfall::content {

enum class FaceKind { Up, Down, Win };

// A 128 x 128 face; 160 pixels per unit, so 0.8 units across.
std::shared_ptr<platform::Sprite> MakeFace(FaceKind kind, platform::Color color);

// Adds a "Face" child with a sprite renderer and a BallExpression to a ball
// model whose sphere has radius 0.5 and looks at -z (towards the camera).
void AddFace(platform::GameObject* model, platform::Color color);

}  // namespace ringfall::content
