#pragma once
// The game's tuning values. Every field starts at the default below; the remote
// configuration step of the start-up (GameManager) replaces some of them once.
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "foundation/Singleton.h"

namespace ringfall {

class Config : public Singleton<Config> {
  RF_COMPONENT(Config)
 public:
  // The ad network's application key built into the game (a build setting).
  static inline const std::string AD_DEFAULT_APP_KEY = build::kAdDefaultAppKey;

  // Ball motion.
  float JumpHeight = 1.5f;
  float JumpHeightLow = 0.3f;
  float Gravity = 9.8f;
  // Ring geometry.
  float LayerThickness = 0.6f;
  float LayerStep = 0.9f;
  // Speeds.
  float SmashSpeed = 20.f;
  float RotationSpeed = 90.f;
  float BallRadius = 0.36f;
  // Combo and power-up.
  int SuperCombo = 20;
  float LightComboThreshold = 0.00001f;
  float SuperComboDuration = 2.f;
  float ComboDimSpeed = 0.25f;
  // Level length.
  int MinLayers = 50;
  int MaxLayers = 150;
  bool DefaultMusic = false;
  bool ShowScore = false;
  bool NewLevelDesign = false;

  // Service values: read by everyone, written only by the start-up's remote step.
  bool Initialized() const { return initialized_; }
  bool InterstitialAsRewadedVideo() const { return interstitialAsRewadedVideo_; }
  int GamesForRating() const { return gamesForRating_; }
  // Coins granted for every level won; 0 grants none.
  int CoinsPerWin() const { return coinsPerWin_; }
  bool SafeInCombo() const { return safeInCombo_; }
  // The game's looks the studio can switch off (all on by default): the ball
  // burning while the fire lasts (its flame trail, glow, the warm edges and the
  // flash), the count of a held smash's chain, and the small fading shards of a
  // broken ring. None of them changes what happens in the game.
  bool FireTrail() const { return fireTrail_; }
  bool ChainCount() const { return chainCount_; }
  bool SmallShards() const { return smallShards_; }
  // The level-complete screen's offer: a watched video multiplies the win's
  // coins by this ("x3"); 0 or 1 hides it.
  int CoinsVideoMultiplier() const { return coinsVideoMultiplier_; }
  // The daily gift's coins on days 1, 2, ... of a run of consecutive days (after
  // the last, day 1 again); empty: no gift.
  const std::vector<int>& DailyGiftCoins() const { return dailyGiftCoins_; }
  const std::string& AdAppKey() const { return adAppKey_; }
  int MiniXPromoWidth() const { return miniXPromoWidth_; }
  int MiniXPromoHeight() const { return miniXPromoHeight_; }
  // The cross-promotion is switched off in the shipped game; a studio build
  // (RINGFALL_XPROMO) turns it on, and so can studio tools and tests.
  bool MiniXPromoEnabled() const { return build::kXPromo || miniXPromoSwitchedOn_; }
  void SwitchOnMiniXPromoForStudio(bool on) { miniXPromoSwitchedOn_ = on; }

  // Whether the start-up has gone on past the remote configuration (the main
  // scene is requested).
  bool StartedUp() const { return startedUp_; }
  // Whether the start-up is waiting for the remote fetch, which runs on the wall clock.
  bool WaitingForRemote() const { return started_ && !startedUp_; }

  // The remote key that carries AdAppKey.
  static inline const std::string AD_APP_KEY_REMOTE_KEY = "ad_app_key";

 protected:
  void SetInitialized(bool v) { initialized_ = v; }
  void SetInterstitialAsRewadedVideo(bool v) { interstitialAsRewadedVideo_ = v; }
  void SetGamesForRating(int v) { gamesForRating_ = v; }
  void SetCoinsPerWin(int v) { coinsPerWin_ = v; }
  void SetSafeInCombo(bool v) { safeInCombo_ = v; }
  void SetFireTrail(bool v) { fireTrail_ = v; }
  void SetChainCount(bool v) { chainCount_ = v; }
  void SetSmallShards(bool v) { smallShards_ = v; }
  void SetCoinsVideoMultiplier(int v) { coinsVideoMultiplier_ = v; }
  void SetDailyGiftCoins(std::vector<int> v) { dailyGiftCoins_ = std::move(v); }
  void SetAdAppKey(const std::string& v) { adAppKey_ = v; }
  void SetMiniXPromoWidth(int v) { miniXPromoWidth_ = v; }
  void SetMiniXPromoHeight(int v) { miniXPromoHeight_ = v; }

 private:
  // The start-up writes the service values, once per run (started_).
  friend class GameManager;

  bool started_ = false;
  bool startedUp_ = false;  // the start-up went on past the remote configuration
  bool initialized_ = false;
  bool interstitialAsRewadedVideo_ = false;
  int gamesForRating_ = 10;
  int coinsPerWin_ = 10;
  bool safeInCombo_ = false;
  bool fireTrail_ = true;
  bool chainCount_ = true;
  bool smallShards_ = true;
  int coinsVideoMultiplier_ = 3;
  std::vector<int> dailyGiftCoins_ = {20, 30, 40, 50, 60, 70, 100};
  std::string adAppKey_ = AD_DEFAULT_APP_KEY;
  int miniXPromoWidth_ = 584;
  int miniXPromoHeight_ = 660;
  bool miniXPromoSwitchedOn_ = false;
};

}  // namespace ringfall
