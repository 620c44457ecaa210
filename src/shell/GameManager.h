#pragma once
// The boot scene's start-up: fixes the frame rate, checks that the service
// platform can run, starts the app-events sink and, once the check succeeded,
// starts the remote configuration and sets up the primary analytics sink.
#include <string>

#include "services/ServiceInterfaces.h"
#include "shell/Singleton.h"

namespace ringfall {

class GameManager : public Singleton<GameManager> {
  RF_COMPONENT(GameManager)
 public:
  // True once the dependency check succeeded and the primary analytics sink is
  // set up; the analytics queue its events until then. Written only here.
  static inline bool ServicesReady = false;

  void Awake() override { Init(); }
  // The second dependency check, which only reports.
  void Start() override;

 private:
  void Init();
  static void SetUp(services::DependencyStatus status);
  static void GoOnWithoutRemoteLater(std::string why);
  static void ReportCheck(services::DependencyStatus status);
};

}  // namespace ringfall
