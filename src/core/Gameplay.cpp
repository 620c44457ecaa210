#include "core/Gameplay.h"

#include "core/Sfx.h"
#include "foundation/Config.h"
#include "foundation/ScreenRequests.h"
#include "levelgen/ColorManager.h"
#include "levelgen/ShapeManager.h"
#include "platform/input/Input.h"
#include "platform/log/Debug.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "player/Profile.h"
#include "player/Statistics.h"
#include "services/Analytics.h"
#include "services/MiniXPromoManager.h"
#include "services/Haptics.h"

namespace ringfall {

using namespace platform;

namespace {
int ProfileLevel() {
  Profile* p = Profile::Instance();
  return p ? p->Level() : 1;
}
}  // namespace

Gameplay::Gameplay(const Gameplay& o)
    : MonoBehaviour(o),
      ball(o.ball),
      cameraController(o.cameraController),
      background(o.background),
      levelText(o.levelText),
      scoreText(o.scoreText),
      patterns(o.patterns),
      winEffect(o.winEffect),
      pitch(o.pitch) {}

void Gameplay::RemapReferences(const Remapper& r) {
  r(ball);
  r(cameraController);
  r(background);
  r(levelText);
  r(scoreText);
  r(winEffect);
}

// ---- engine callbacks ----

void Gameplay::Awake() { instance = this; }

void Gameplay::Start() { stateManager.ChangeState(&initState); }

void Gameplay::Update() { stateManager.Update(); }

void Gameplay::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// ---- operations ----

void Gameplay::SetScore(int value) {
  score = value;
  if (auto* t = scoreText.Get()) t->SetText(std::to_string(value));
}

void Gameplay::Play() {
  touched = false;
  stateManager.ChangeState(&playState);
}

// Screens pause and resume the game whatever state it is in: only a running
// attempt pauses, and only a paused one plays on. A screen opened after a win or
// a loss must not turn the won tower or the exploded ball back into play.
void Gameplay::Pause() {
  if (IsPlaying()) stateManager.ChangeState(&pauseState);
}
void Gameplay::Resume() {
  if (IsPaused()) stateManager.ChangeState(&playState);
}

void Gameplay::Win() {
  // A level is won or lost once: a second call (a smash that starts on the
  // winning frame, a late contact) changes nothing.
  if (!IsPlaying()) return;
  const int won = ProfileLevel();
  if (auto* t = levelText.Get()) t->gameObject()->SetActive(false);
  // The win state stores the progress on disk at once; only then is the win told,
  // so a game killed after "level N complete" has always kept level N + 1.
  stateManager.ChangeState(&winState);
  LevelEvent(won, "complete");
}

void Gameplay::Lose() {
  if (!IsPlaying()) return;
  LevelEvent(ProfileLevel(), "failed");
  stateManager.ChangeState(&loseState);
}

void Gameplay::Revive() {
  if (!IsLost()) return;  // only a lost run comes back
  LevelEvent(ProfileLevel(), "revive");
  if (auto* b = ball.Get()) b->Revive();
  Play();
}

void Gameplay::PlayRingBreak() {
  pitch += 0.1f;
  Sfx("jump", pitch);
}

void Gameplay::HideScore() {
  if (auto* t = scoreText.Get()) t->gameObject()->SetActive(false);
}

void Gameplay::LevelEvent(int level, const char* what) const {
  if (Analytics* analytics = Analytics::Instance())
    analytics->LogEvent("level_" + std::to_string(level) + "_" + what);
}

void Gameplay::OpenScreen(SceneID screen) const {
  ScreenRequests* screens = ScreenRequests::Instance();
  if (!screens) return;
  if (screen == SceneID::Rate)
    screens->OpenPopup(screen, {});
  else
    screens->OpenScene(screen, {}, SceneOpenType::Additive);
}

void Gameplay::ABTestShowScore() {
  Config* c = Config::Instance();
  bool show = c && c->ShowScore;
  Text* lt = levelText.Get();
  RectTransform* lr = lt ? lt->gameObject()->GetComponent<RectTransform>() : nullptr;
  if (show) {
    if (auto* st = scoreText.Get()) st->gameObject()->SetActive(true);
    if (lt) lt->SetFontSize(60);
    if (lr) lr->SetAnchoredPosition({0, -100});
  } else {
    if (lt) lt->SetFontSize(120);
    if (lr) lr->SetAnchoredPosition({0, -200});
    if (auto* st = scoreText.Get()) st->gameObject()->SetActive(false);
  }
}

void Gameplay::Init() {
  GameObject* g = CreateObject("Garbage", transform());
  garbage = g;
  ABTestShowScore();
  Profile* profile = Profile::Instance();
  SetScore(profile ? profile->Score() : 0);

  if (ColorManager* colors = ColorManager::Instance()) {
    colors->RandomColor();
    PairGradientColor bg = colors->GetBgGradient();
    if (auto* b = background.Get()) b->SetGradientColor(bg.color1, bg.color2);
  }
  ShapeManager* shapes = ShapeManager::Instance();
  Shape shape = shapes ? shapes->RandomShape() : Shape{};
  Level* lv = patterns.RandomLevel(ProfileLevel(), shape);
  level = lv;
  if (lv) {
    lv->transform()->SetParent(transform());
    lv->Init();
  } else {
    Debug::LogError("Gameplay: no level could be built");
  }
  if (auto* b = ball.Get()) b->Init(*this);
  if (auto* cam = cameraController.Get()) cam->Set((lv ? lv->Height : 0.f) + 1.f);
  if (auto* t = levelText.Get()) t->SetText("LEVEL " + std::to_string(ProfileLevel()));
  LevelEvent(ProfileLevel(), "start");
}

void Gameplay::Spin() {
  Config* c = Config::Instance();
  angle += (c ? c->RotationSpeed : 90.f) * Time::smoothDeltaTime();
  if (angle > 360.f) angle -= 360.f;
  if (auto* lv = level.Get()) lv->transform()->SetLocalEulerAngles({0, angle, 0});
}

void Gameplay::ReadInput() {
  Ball* b = ball.Get();
  bool down = false, up = false;
  if (Input::touchCount() > 0) {
    Touch first = Input::GetTouch(0);
    EventSystem* ui = EventSystem::current();
    if (first.phase == TouchPhase::Began && !(ui && ui->IsPointerOverGameObject(first.fingerId))) down = true;
    if (first.phase == TouchPhase::Ended || first.phase == TouchPhase::Canceled) up = true;
  }
  if (Input::GetKeyDown(KeyCode::Space)) down = true;
  if (down) {
    touched = true;
    if (b && b->State() != BallState::Smashing) b->Smash();
  } else if (up) {
    touched = false;
    if (b && b->State() != BallState::Smashing) b->SetSafe(false);
  }
}

void Gameplay::UpdatePlay() {
  Ball* b = ball.Get();
  if (b) b->UpdateFrame();
  // Won or lost in this step: the rest of the frame belongs to the new state.
  if (!IsPlaying()) return;
  Spin();
  ReadInput();
  if (pitch > 1.f && (!b || b->State() != BallState::Smashing)) pitch -= 0.05f;
}

void Gameplay::UpdateWin() {
  touched = false;
  Spin();
  if (auto* b = ball.Get()) b->UpdateFrame();
}

// ---- states ----

void InitState::Enter() {
  gameplay.OpenScreen(SceneID::Home);
  gameplay.Init();
  if (ScreenRequests* screens = ScreenRequests::Instance()) {
    screens->HideSplash();
    screens->HideLoading();
  }
  gameplay.Play();
  if (MiniXPromoManager* xpromo = MiniXPromoManager::Instance()) xpromo->PrepareVideo();
  Profile* profile = Profile::Instance();
  Config* config = Config::Instance();
  Statistics* stats = Statistics::Instance();
  if (profile && config && stats && profile->Level() >= config->GamesForRating() && !stats->RatingRequestShown()) {
    stats->SetRatingRequestShown(true);
    gameplay.OpenScreen(SceneID::Rate);
  }
}

void PlayState::Enter() {
  if (auto* b = gameplay.GetBall()) b->Play();
}

void PlayState::Execute() { gameplay.UpdatePlay(); }

void WinState::Enter() {
  Profile* profile = Profile::Instance();
  if (profile) {
    profile->SetScore(gameplay.Score());
    profile->AdvanceLevel();
    // The win's coins go into the same save as the level they were won with.
    Config* config = Config::Instance();
    const int coins = config ? config->CoinsPerWin() : 0;
    if (coins > 0) {
      const int before = profile->CoinAmount();
      profile->SetCoinAmount(Mathf::SaturatingAdd(before, coins));
      gameplay.coinsWon = profile->CoinAmount() - before;
    }
  }
  if (Statistics* stats = Statistics::Instance()) stats->LevelWon(gameplay.Score());
  // Written now rather than at the end of the frame: the win is announced next.
  if (profile) profile->SaveNow();
  if (auto* fx = gameplay.winEffect.Get()) fx->Play();
  Sfx("level_completed", 1.f);
  Gameplay* g = &gameplay;
  Engine::Current().Invoke(
      g, 1.5f, [g] { g->OpenScreen(SceneID::Complete); }, /*realtime=*/true);
}

void WinState::Execute() { gameplay.UpdateWin(); }

void LoseState::Enter() {
  if (Profile* profile = Profile::Instance()) profile->SetScore(0);
  Haptics::Death();  // felt only while the vibration switch is on
  if (CameraController* cam = gameplay.GetCameraController())
    cam->Shake(CameraController::kDeathShake, CameraController::kDeathShakeTime);
  Sfx("obstacle", 1.f);
  if (Ball* b = gameplay.GetBall()) b->Explode();
  gameplay.OpenScreen(SceneID::Revive);
}

}  // namespace ringfall
