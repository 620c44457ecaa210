#pragma once
// The soak's ads: the local ad network set up for the run, its behaviour
// switched every few seconds when the ads are mixed (on time, late, past the
// game's time-out, failing, or with nothing to show), and what became of the ads
// counted into the report: the answers callers got and the ads shown.
#include <filesystem>

#include "services/ServiceOptions.h"
#include "studio/monkey/Soak.h"

namespace ringfall::studio::detail {

class AdSwitcher {
 public:
  explicit AdSwitcher(Soak& soak) : soak_(soak) {}

  // Before the first launch: mixed ads let an interstitial stand in for a
  // missing video (a remote value in `folder`); the answers and the watched
  // events are counted from now.
  void Begin(const std::filesystem::path& folder);
  // After the last launch: stops counting.
  void End();
  // The ads' part of a launch's services.
  void Configure(services::ServiceOptions& so) const;
  // Takes the ad network of the launch just made.
  void OnLaunch();
  // Counts what the network did in the launch that ends, and lets it go.
  void Finish();

  // Mixed ads: a new behaviour for the network when the last one is up.
  void SwitchWhenDue();
  // After a frame: counts the ads that opened after the game stopped waiting.
  void Observe();

  // Videos played to their end and interstitials closed (those that stood in
  // for a video), in every launch so far.
  int Earned() const;
  int WatchedAnswers() const { return watchedAnswers_; }
  int WatchedEvents() const { return watchedEvents_; }

 private:
  Soak& soak_;
  std::filesystem::path remote_;
  long nextChange_ = 0;
  int earnedBefore_ = 0;
  int lateSeen_ = 0;
  int watchedAnswers_ = 0, watchedEvents_ = 0;
};

}  // namespace ringfall::studio::detail
