#pragma once
// A frame counter for the developers: frames per second over about a second of
// real time, leaving out hitches longer than 0.2 s.
#include "platform/ui/Text.h"

namespace Velmar {

class FPS : public ringfall::platform::MonoBehaviour {
  RF_COMPONENT(FPS)
 public:
  ringfall::platform::Ref<ringfall::platform::Text> fpsText;

  void Update() override;
  void RemapReferences(const ringfall::platform::Remapper& r) override { r(fpsText); }
  // The last figure shown (0 before the first second).
  float Shown() const { return shown; }

 private:
  float time = 0;
  float seconds = 0;
  int frames = 0;
  float shown = 0;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::FPS;
}
