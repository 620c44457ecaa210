#pragma once
// The bases of every screen. The scene manager drives a screen through four
// operations (initialise with data, the back key, animate in, animate out); a
// screen reports the end of each animation back to the manager, which is what
// lets the manager's queue move on.
#include <any>

#include "foundation/SceneID.h"
#include "platform/scene/Component.h"

namespace Velmar {

class PopupAnimation;

class SceneBase : public ringfall::platform::MonoBehaviour {
 public:
  // A closed screen that survives closing is parked (deactivated and kept)
  // instead of destroyed.
  bool aliveAfterClose = true;
  SceneID id = SceneID::END;

  bool AliveAfterClose() const { return aliveAfterClose; }

  // Called by the manager just before AnimateIn, with the request's data.
  virtual void Init(const std::any& data);
  // Called by the manager when the back key goes down and this screen is on top.
  virtual void OnBackButtonPressed();
  // Both report to the manager at once unless a screen overrides them.
  virtual void AnimateIn();
  virtual void AnimateOut();

 protected:
  void ReportIn();
  void ReportOut();
};

// A full screen; several can be visible at once, one above the other.
class Scene : public SceneBase {};

// A dialog stacked above the scenes; only the topmost one is shown.
class Popup : public SceneBase {
 public:
  ringfall::platform::Ref<PopupAnimation> animation;

  void AnimateIn() override;
  void AnimateOut() override;
  void RemapReferences(const ringfall::platform::Remapper& r) override;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::Popup;
using Velmar::Scene;
using Velmar::SceneBase;
}  // namespace ringfall
