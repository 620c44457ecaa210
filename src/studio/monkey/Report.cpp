/*
 * Names what is on screen each frame, tallies it, and prints the tally. StateCounts asks
 * ShownState for the current name and compares it with the last one, so an entry is counted on a
 * change and a frame on every call. Both tallies live in the soak's report under the same names,
 * which lets DescribeMonkey join them into one table after the run.
 */
#include "studio/monkey/Report.h"

#include <cstdio>
#include <sstream>

#include "app/Counted.h"
#include "core/Gameplay.h"
#include "platform/scene/GameObject.h"
#include "services/AdOverlay.h"
#include "services/LocalAdNetwork.h"
#include "shell/SceneManager.h"

namespace ringfall::studio {

namespace detail {

std::string ShownState(const Soak& soak) {
  SceneManager* m = soak.Find<SceneManager>();
  // Tested from the top layer down, as the first match names the frame: an ad hides a popup, and a
  // popup hides the screen beneath.
  if (services::AdOverlay* ad = soak.network ? soak.network->Shown() : nullptr)
    return ad->format == services::AdFormat::RewardedVideo ? "ad: rewarded video" : "ad: interstitial";
  if (!m) return "starting";
  if (m->SplashShown()) return "splash";
  if (!m->VisiblePopups().empty()) return "popup: " + ScreenName(m->VisiblePopups().back().Get());
  if (m->VisibleScenes().empty()) return "no screen (the game reloads)";
  const SceneBase* top = m->VisibleScenes().back().Get();
  if (top && top->id == SceneID::Gameplay) {
    Gameplay* g = Gameplay::Instance();
    if (!g) return "gameplay: loading";
    return g->IsPlaying()  ? "gameplay: in play"
           : g->IsPaused() ? "gameplay: paused"
           : g->IsWon()    ? "gameplay: won"
           : g->IsLost()   ? "gameplay: lost"
                           : "gameplay: starting";
  }
  return "screen: " + ScreenName(top);
}

void StateCounts::Enter(const std::string& state) {
  ++soak_.report.entries[state];
  // Indexing alone creates the name with zero frames. DescribeMonkey walks frameCounts, so a state
  // without a frame would otherwise miss its row.
  soak_.report.frameCounts[state];
}

void StateCounts::Observe(bool appPaused) {
  MonkeyReport& report = soak_.report;
  std::string now = ShownState(soak_);
  if (now != last_) Enter(now);
  last_ = now;
  ++report.frameCounts[now];
  SceneManager* m = soak_.Find<SceneManager>();
  // The shield and the pause are counted on top of the state, so the rows can add up to more than
  // the frames played. They get no entry count and print 0 there.
  if (m && m->loadingShield && m->loadingShield->gameObject()->activeSelf()) ++report.frameCounts["loading shield up"];
  if (appPaused) ++report.frameCounts["app paused"];
}

}  // namespace detail

std::string DescribeMonkey(const MonkeyOptions& o, const MonkeyReport& r) {
  std::ostringstream out;
  char line[160];
  // 18000 frames print as 5.0 game-minutes at 60 frames a second.
  std::snprintf(line, sizeof line, "ringfall monkey: seed %u, ads %s, %s (%.1f game-minutes), %s\n", o.seed,
                o.ads ? services::AdsBehaviourName(*o.ads) : "mixed", app::Counted(r.frames, "frame", "frames").c_str(),
                static_cast<double>(r.frames) / (60.0 * detail::kFps), r.clean ? "clean" : "BROKEN");
  out << line;
  if (!r.clean)
    out << "  broke at frame " << r.brokenAt << " (seed " << o.seed << "): " << r.broken << "\n"
        << "  again: ringfall monkey " << MonkeyArgs(o) << "\n";
  out << "  level reached " << r.levelReached << "; the game started "
      << (r.launches == 1 ? std::string("once") : app::Counted(r.launches, "time", "times")) << "; "
      << app::Counted(r.probes, "check", "checks") << " of back-then-a-tap";
  if (r.probes > 0) out << ", the slowest back in play after " << app::Counted(r.longestProbe, "frame", "frames");
  out << "\n";
  out << "  states (times entered, frames):\n";
  for (const auto& [name, frames] : r.frameCounts) {
    auto e = r.entries.find(name);
    std::snprintf(line, sizeof line, "    %-46s %6d %9ld\n", name.c_str(), e == r.entries.end() ? 0 : e->second,
                  frames);
    out << line;
  }
  out << "  ads:\n";
  for (const auto& [name, n] : r.adOutcomes) {
    std::snprintf(line, sizeof line, "    %-46s %6d\n", name.c_str(), n);
    out << line;
  }
  return out.str();
}

}  // namespace ringfall::studio
