/*
 * Gathers frames until their times add up to a second, shows the average and starts over.
 */
#include "shell/FPS.h"

#include <cstdio>

#include "platform/core/Engine.h"

namespace Velmar {

void FPS::Update() {
  float now = ringfall::platform::Time::realtimeSinceStartup();
  float dt = now - time;
  time = now;
  // The clock has already moved on, so a skipped hitch does not leak into the next frame's dt.
  if (dt > 0.2f) return;
  ++frames;
  seconds += dt;
  if (seconds < 1.f) return;
  shown = static_cast<float>(frames) / seconds;
  if (auto* t = fpsText.Get()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f FPS", static_cast<double>(shown));
    t->SetText(buf);
  }
  frames = 0;
  seconds = 0;
}

}  // namespace Velmar
