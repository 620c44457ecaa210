/*
 * Keeps a set of slider rows keyed by option id and moves their values to and from PlayerPrefs.
 * AddNewTunningOption creates the rows, listKey gives Load and Save their order, and dictUISlider
 * finds the row for each id. Loaded values go through the row's slider, so they reach the option's
 * callback just as a drag does.
 */
#include "services/UITuning.h"

#include "platform/core/Engine.h"
#include "platform/io/KeyValueStore.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"

namespace Velmar {

using namespace ringfall::platform;

void UITuning::Awake() {
  // The listeners hold a Ref and look it up on each event, so one that fires after the panel is
  // gone does nothing.
  Ref<UITuning> self(this);
  if (Toggle* t = toggleHide.Get())
    t->onValueChanged.AddListener([self](bool on) {
      if (UITuning* u = self.Get()) u->OnValueChanged(on);
    });
  if (Button* b = btnSave.Get())
    b->onClick.AddListener([self] {
      if (UITuning* u = self.Get()) u->Save();
    });
  if (Button* b = btnLoad.Get())
    b->onClick.AddListener([self] {
      if (UITuning* u = self.Get()) u->Load();
    });
  if (Toggle* t = toggleHide.Get()) t->SetIsOn(false);
  // Called directly because a toggle that was already off may report no change, which would leave
  // the list visible.
  OnValueChanged(false);
  // Reaches only the rows registered by now; a row added later starts from the value passed for
  // it.
  Load();
}

void UITuning::OnValueChanged(bool isOn) {
  if (GameObject* panel = TunningPanel.Get()) panel->SetActive(isOn);
}

void UITuning::AddNewTunningOption(const std::string& id, float value, float min, float max,
                                   std::function<void(float)> onValueChanged) {
  if (dictUISlider.count(id)) {
    Debug::LogError("Already added this key: " + id);
    return;
  }
  RectTransform* parent = content.Get();
  if (!rowTemplate || !parent) {
    Debug::LogError("UITuning: no row template or content to add " + id + " to");
    return;
  }
  GameObject* row = Instantiate(rowTemplate, parent->transform());
  row->SetName(id);
  row->transform()->SetLocalScale({1, 1, 1});
  UISlider* slider = row->GetComponent<UISlider>();
  if (!slider) {
    Debug::LogError("UITuning: the row template has no UISlider");
    Destroy(row);
    return;
  }
  // Init may run the callback at once, before the row is registered.
  slider->Init(id, value, min, max, std::move(onValueChanged));
  // The id enters both containers together, and only once the row is complete; a refused or failed
  // addition leaves neither changed.
  listKey.push_back(id);
  dictUISlider[id] = slider;
}

void UITuning::Load() {
  for (const std::string& id : listKey) {
    UISlider* row = dictUISlider[id].Get();
    // A row that has been destroyed leaves its id behind with an empty reference, and is skipped.
    if (!row) continue;
    if (PlayerPrefs::HasKey(KEY_PREFIX + id)) {
      row->SetValue(PlayerPrefs::GetFloat(KEY_PREFIX + id));
      Debug::Log("Load " + id + " = " + FormatTuningValue(row->value()));
    } else {
      Debug::Log("Doesn't has key " + id);
    }
  }
}

void UITuning::Save() {
  for (const std::string& id : listKey) {
    UISlider* row = dictUISlider[id].Get();
    if (!row) continue;
    PlayerPrefs::SetFloat(KEY_PREFIX + id, row->value());
    Debug::Log("Save " + id + " = " + FormatTuningValue(row->value()));
  }
}

void UITuning::RemapReferences(const Remapper& r) {
  r(toggleHide);
  r(btnSave);
  r(btnLoad);
  r(TunningPanel);
  r(content);
  // The rows' references live in the map, so each has to be remapped as well.
  for (auto& [id, row] : dictUISlider) r(row);
}

}  // namespace Velmar
