// One game of the report: a fresh engine and profile at the level, played by the
// bot or the player model until it is won, lost or too long.
#include "app/Bot.h"
#include "content/GameContent.h"
#include "content/TowerView.h"
#include "core/Ball.h"
#include "core/Gameplay.h"
#include "foundation/Config.h"
#include "levelgen/Fragment.h"
#include "levelgen/Layer.h"
#include "platform/core/Engine.h"
#include "player/Profile.h"
#include "player/Statistics.h"
#include "studio/Difficulty.h"

namespace ringfall::studio {

using namespace platform;

namespace {

constexpr int kMaxFrames = 60 * 180;  // an attempt longer than three minutes counts as lost
constexpr int kStartFrames = 600;     // the level must be playing by then

// Opens the level on a fresh engine the way the game does: the profile is set
// to the level and the gameplay scene is loaded; false when it never starts. A
// player who has come this far has been asked for a rating already.
bool StartLevel(Engine& engine, int level) {
  if (Profile* p = Profile::Instance(); p && p->Level() != level) p->SetLevel(level);
  if (Statistics* s = Statistics::Instance()) s->SetRatingRequestShown(true);
  engine.LoadSceneAsync("Gameplay", LoadSceneMode::Single);
  for (int i = 0; i < kStartFrames; ++i) {
    engine.Tick();
    if (Gameplay* g = Gameplay::Instance(); g && g->IsPlaying()) return true;
  }
  return false;
}

}  // namespace

GameResult PlayGame(const GameSetup& setup, const std::filesystem::path& dataDir) {
  GameResult r;
  r.level = setup.level;
  r.seed = setup.seed;
  r.newDesign = setup.newDesign;
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  std::filesystem::create_directories(dataDir, ec);

  EngineOptions eo;
  eo.seed = setup.seed;
  eo.dataDir = dataDir;
  eo.headless = true;
  Engine engine(eo);
  content::RegisterGameContent(engine);
  Config::Instance()->NewLevelDesign = setup.newDesign;
  if (!StartLevel(engine, setup.level)) return r;

  Gameplay* g = Gameplay::Instance();
  const Level* level = g->GetLevel();
  r.rings = level ? static_cast<int>(level->Layers.size()) : 0;
  r.obstacleShare = level ? ObstacleShare(*level) : 0.f;
  const int startScore = g->Score();
  app::Bot bot;
  PlayerModel model(setup.model, (static_cast<uint64_t>(setup.seed) << 32) ^ static_cast<uint64_t>(setup.level) ^
                                     (setup.newDesign ? 0x8000'0000ull : 0));
  bool wasSmashing = false, wasOnFire = false;
  int frames = 0;
  while (frames < kMaxFrames && !engine.QuitRequested()) {
    g = Gameplay::Instance();
    if (!g || g->IsWon() || g->IsLost()) break;
    if (setup.player == PlayerKind::Bot)
      bot.Drive(*g, engine.input());
    else
      model.Drive(*g, engine.input());
    engine.Tick();
    ++frames;
    g = Gameplay::Instance();
    if (!g) break;
    if (const Ball* ball = g->GetBall()) {
      bool smashing = ball->State() == BallState::Smashing;
      bool onFire = ball->SuperTime() > 0.f;
      r.smashes += smashing && !wasSmashing ? 1 : 0;
      r.firePowerUps += onFire && !wasOnFire ? 1 : 0;
      wasSmashing = smashing;
      wasOnFire = onFire;
    }
    r.ringsBroken = g->Score() - startScore;
  }
  r.won = g && g->IsWon();
  r.seconds = static_cast<float>(frames) / 60.f;
  r.finished = true;
  return r;
}

}  // namespace ringfall::studio
