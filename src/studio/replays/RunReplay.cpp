// Playing a run back: the data folder restored in a scratch folder, the services
// answering as they did, every frame fed and checked against the recording.
#include <cstdio>
#include <cstdlib>

#include "app/Counted.h"
#include "app/Session.h"
#include "content/GameContent.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/io/Files.h"
#include "services/ServiceHost.h"
#include "studio/Replays.h"
#include "studio/replays/Digests.h"
#include "studio/replays/ReplayedRemoteConfig.h"
#include "studio/replays/RunStart.h"

namespace ringfall::studio {

using namespace platform;
using namespace detail;

// Returns 2 when the replay cannot be started, 1 when the run differs from the recording, and 0
// when no difference was found, even if it stopped before the end.
int RunReplay(const app::CommandLine& cl) {
  auto replay = std::make_shared<Replay>();
  ReplayReadResult read = ReadReplayFile(cl.replay, *replay);
  if (read.status != ReplayReadStatus::Ok) {
    std::fprintf(stderr, "ringfall: cannot play %s: %s\n", cl.replay.c_str(), read.message.c_str());
    return 2;
  }
  const ReplayStart& start = replay->start;
  // The recorded input and checksums hold for the code that made them; in another build a
  // difference would prove nothing.
  if (start.buildId != BuildId()) {
    std::fprintf(stderr, "ringfall: cannot play %s: it was recorded by build %s, and this is build %s\n",
                 cl.replay.c_str(), start.buildId.c_str(), BuildId().c_str());
    return 2;
  }
  if (replay->frames.empty()) {
    std::fprintf(stderr, "ringfall: cannot play %s: it holds no frames\n", cl.replay.c_str());
    return 2;
  }

  // The data folder as the recording found it, in a scratch folder of its own:
  // a replay never moves a player's progress.
  std::string tmpl = (std::filesystem::temp_directory_path() / "ringfall-replay-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place, so the path may be read from tmpl only
  // after this call.
  if (!mkdtemp(tmpl.data())) {
    std::fprintf(stderr, "ringfall: cannot make a scratch folder for the replay\n");
    return 2;
  }
  const std::filesystem::path dataDir = tmpl;
  // Declared before the engine and so destroyed after it: the folder outlives everything that may
  // still write there, and the early returns below remove it too. The error code form keeps a
  // failed removal from throwing out of the destructor.
  struct Cleanup {
    std::filesystem::path dir;
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } cleanup{dataDir};
  for (auto& [name, bytes] : start.files)
    if (!Files::WriteText(dataDir / name, bytes)) {
      std::fprintf(stderr, "ringfall: cannot restore the replay's %s\n", name.c_str());
      return 2;
    }

  std::unique_ptr<Backend> window;
  if (!cl.headless && !HasDisplay()) std::fprintf(stderr, "ringfall: no display; the replay plays headless\n");
  if (!cl.headless && HasDisplay()) {
    SdlOptions win;
    win.width = cl.windowWidth;
    win.height = cl.windowHeight;
    win.renderScale = cl.renderScale;
    std::string error;
    window = MakeSdlBackend(win, &error);
    if (!window) std::fprintf(stderr, "ringfall: no window (%s); the replay plays headless\n", error.c_str());
  }
  // Decided by the window, not by the option: a missing display or a failed backend ends up
  // headless as well.
  const bool headless = !window;
  auto backend = std::make_unique<ReplayBackend>(replay, std::move(window), GameChecksum);
  // Ownership moves to the engine below, so this pointer is for use only while the engine lives.
  ReplayBackend* player = backend.get();
  EngineOptions opt;
  opt.seed = start.seed;
  opt.dataDir = dataDir;
  opt.headless = headless;
  Engine engine(opt, std::move(backend));
  // The services answer as they did in the recording; nothing is fetched or uploaded.
  services::ServiceOptions so;
  const std::string* available = start.Value("services.available");
  // A recording without this value is played with the services available.
  so.servicesAvailable = !available || *available == "true";
  if (const std::string* ads = start.Value("services.ads")) services::ParseAdsBehaviour(*ads, so.ads);
  so.remoteConfig.clear();
  so.analyticsUrl.clear();
  services::Configure(engine, so);
  services::ServiceHost::Of(engine).SetRemoteConfig(std::make_unique<ReplayedRemoteConfig>(engine, replay));
  content::RegisterGameContent(engine);
  // The same first steps as the recording took (the profile, then the tuning),
  // then the tuning it recorded.
  const auto values = StartValues();
  ApplyTuning(start);
  // A named object, so that the recorded day lasts through every tick below; its destructor puts
  // the former calendar source back.
  const RecordedDay day(start);
  for (const char* key : {"profile.level", "profile.score", "profile.skin"}) {
    const std::string* recorded = start.Value(key);
    // A mismatch is only a warning and does not change the result; a value missing on either side
    // is passed over.
    for (auto& [k, v] : values)
      if (recorded && k == key && v != *recorded)
        std::fprintf(stderr, "ringfall: the replay's %s is %s, but the restored profile has %s\n", key,
                     recorded->c_str(), v.c_str());
  }
  auto value = [&](const char* key) {
    const std::string* v = start.Value(key);
    return v ? *v : std::string("?");
  };
  std::printf("replay: %s, seed %u, from level %s (score %s, skin %s), %zu frames%s\n", cl.replay.c_str(), start.seed,
              value("profile.level").c_str(), value("profile.score").c_str(), value("profile.skin").c_str(),
              replay->frames.size(), replay->complete ? "" : " (the recording was cut short)");

  app::Session* session = app::Session::Begin(false);
  session->onAttempt = [](const app::Attempt& a) { app::PrintAttempt(a); };
  app::Session::AttemptObserver = [player](const app::Attempt& a) {
    // The recorder builds its digest with the writer's frame count. The frame number is part of
    // the text, so the count of played frames has to stand in the same place here.
    player->CheckMark(AttemptDigest(a, player->Played()));
  };
  // A negative option means the whole recording: with 500 frames recorded, -1 gives a limit of
  // 500, and 200 stops the loop after 200.
  const int limit = cl.frames >= 0 ? cl.frames : static_cast<int>(replay->frames.size());
  while (!player->Finished() && player->Played() < limit && !player->FirstDifference() && !engine.QuitRequested())
    engine.Tick();
  // The observer is static and holds a pointer to the engine's backend, so it has to be cleared
  // before this function returns.
  app::Session::AttemptObserver = nullptr;
  // The end digest describes the state after the last frame. A playback stopped early or a
  // recording cut short never gets to that state, so comparing it there would report a false
  // difference.
  if (player->Finished() && replay->complete && !player->FirstDifference())
    player->CheckMark(Digest(kEndDigest, player->Played()));

  if (auto first = player->FirstDifference()) {
    std::printf("replay: differs from the recording from frame %d: %s\n", *first, player->DifferenceNote().c_str());
    return 1;
  }
  std::printf("replay: %s played%s, %s the recording\n", app::Counted(player->Played(), "frame", "frames").c_str(),
              player->Finished() ? "" : " (stopped before the end)",
              app::Counted(player->MarksChecked(), "digest matches", "digests match").c_str());
  return 0;
}

}  // namespace ringfall::studio
