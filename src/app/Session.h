#pragma once
// Starts the game through its boot scene and watches it from level to level:
// one record per attempt (won or lost), the screens doing the rest. Optionally
// lets the bot play. Lives outside the scenes that come and go.
#include <functional>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "core/Gameplay.h"
#include "platform/core/Engine.h"
#include "shell/SceneBase.h"

namespace ringfall::app {

struct Attempt {
  int level = 0;
  bool won = false;
  int rings = 0;         // rings broken in this attempt
  int frames = 0;        // from the level start (or the revive) to the win or the loss
  bool revived = false;  // the lost attempt before it went on after a watched video
};

class Session : public platform::MonoBehaviour {
  RF_COMPONENT(Session)
 public:
  bool autoplay = false;
  // An attempt that lasts longer than this many frames counts as lost.
  int maxFrames = 60 * 180;
  // Called once per finished attempt.
  std::function<void(const Attempt&)> onAttempt;
  // Called once per finished attempt of any session, after onAttempt (a replay
  // being recorded or played takes its digest here).
  static inline std::function<void(const Attempt&)> AttemptObserver;

  const std::vector<Attempt>& Attempts() const { return attempts; }
  int Wins() const;

  // Makes the session object (kept across scene loads) and loads the boot scene.
  static Session* Begin(bool autoplay);

  void LateUpdate() override;

 private:
  static constexpr int kTapFinger = 0;
  static constexpr int kLookAtScreenFrames = 40;
  void Finish(bool won);
  bool DriveScreens();
  void TapButton(SceneBase* screen, std::string_view name);
  std::vector<Attempt> attempts;
  Bot bot;
  bool running = false;      // an attempt is being played
  int screenFrames = 0;      // frames the current screen has been up
  bool revived = false;      // the attempt being played went on after a video
  bool triedRevive = false;  // a video was asked for in this level's run
  bool tapPending = false;
  platform::Vector2 tapAt;
  int frames = 0;
  int startScore = 0;
  int level = 0;
  platform::ObjectHandle finished;  // the controller of the last attempt
};

// The line printed for an attempt by the bot's runs and by replays.
void PrintAttempt(const Attempt& a);

// `ringfall --headless --autoplay --levels N`: plays N levels with the bot and
// prints one line per attempt and a summary. Returns the process exit status.
// With `stats`, it also times every tick and prints the figures (TickStats).
int RunHeadlessAutoplay(platform::Engine& engine, int levels, bool quiet = false, bool stats = false);

}  // namespace ringfall::app
