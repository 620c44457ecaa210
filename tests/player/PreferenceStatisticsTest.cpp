/*
 * Checks that the player's switches and counters start from defaults, are stored in PlayerPrefs as
 * integers when set, and come back after Restart, which builds a new engine on the same data
 * folder. Objects got from Instance() belong to one run, so the tests fetch them again after each
 * Restart. Values put straight into PlayerPrefs are likewise followed by a Restart before they are
 * read through the objects.
 */
#include <gtest/gtest.h>

#include "foundation/Config.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "player/PlayerFixture.h"
#include "player/Preference.h"
#include "player/Statistics.h"

namespace ringfall::test {
namespace {

using platform::PlayerPrefs;

using PreferenceTest = PlayerTest;

TEST_F(PreferenceTest, FreshInstall) {
  // Set before the first Preference::Instance(), so that the new object can start from it.
  Config::Instance()->DefaultMusic = true;
  Preference& pref = *Preference::Instance();
  EXPECT_TRUE(pref.SfxOn());
  EXPECT_TRUE(pref.VibrationOn());
  EXPECT_TRUE(pref.MusicOn());
  Statistics& stats = *Statistics::Instance();
  EXPECT_EQ(stats.PlayCount(), 0);
  EXPECT_FALSE(stats.RatingRequestShown());
  for (const std::string& key : {Preference::OPTION_SFX, Preference::OPTION_MUSIC, Preference::OPTION_VIBRATION,
                                 Statistics::RATING_REQUEST_SHOWN, Statistics::PLAY_COUNT})
    EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key << ": reading writes nothing";

  // The new run has a new Config as well, so the true set above is gone, and no stored choice
  // replaces it.
  Restart();
  EXPECT_FALSE(Preference::Instance()->MusicOn()) << "music follows the default tuning value, off";
}

TEST_F(PreferenceTest, SwitchesAreWrittenThroughAndSurviveARestart) {
  Preference& pref = *Preference::Instance();
  pref.SetSfxOn(false);
  // No switch stores -9, so getting 0 proves that the key exists and holds off.
  EXPECT_EQ(PlayerPrefs::GetInt("OPTION_SFX", -9), 0);
  pref.SetVibrationOn(false);
  EXPECT_EQ(PlayerPrefs::GetInt("OPTION_VIBRATION", -9), 0);
  pref.SetMusicOn(true);
  EXPECT_EQ(PlayerPrefs::GetInt("OPTION_MUSIC", -9), 1);
  Restart();
  Preference& again = *Preference::Instance();
  EXPECT_FALSE(again.SfxOn());
  EXPECT_FALSE(again.VibrationOn());
  EXPECT_TRUE(again.MusicOn()) << "a stored choice wins over the default";
  again.SetSfxOn(true);
  EXPECT_EQ(PlayerPrefs::GetInt("OPTION_SFX", -9), 1);
}

TEST_F(PreferenceTest, StoredValuesAreOnWhenPositive) {
  const struct {
    int stored;
    bool on;
  } cases[] = {{5, true}, {1, true}, {0, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    PlayerPrefs::SetInt("OPTION_SFX", c.stored);
    PlayerPrefs::SetInt("OPTION_MUSIC", c.stored);
    PlayerPrefs::SetInt("OPTION_VIBRATION", c.stored);
    Restart();
    Preference& pref = *Preference::Instance();
    EXPECT_EQ(pref.SfxOn(), c.on);
    EXPECT_EQ(pref.MusicOn(), c.on);
    EXPECT_EQ(pref.VibrationOn(), c.on);
  }
}

TEST_F(PreferenceTest, MusicFollowsTheRemoteDefaultUntilAChoiceIsStored) {
  Preference& pref = *Preference::Instance();
  EXPECT_FALSE(pref.MusicOn());
  Config::Instance()->DefaultMusic = true;  // the remote values arrive
  pref.SetMusicToDefault();
  EXPECT_TRUE(pref.MusicOn());
  // Taking over a default must not store it: a stored value counts as the player's choice and
  // would shut out later remote values.
  EXPECT_FALSE(PlayerPrefs::HasKey("OPTION_MUSIC"));

  pref.SetMusicOn(false);
  Config::Instance()->DefaultMusic = true;
  // The default is on, but the stored 0 wins and the call changes nothing.
  pref.SetMusicToDefault();
  EXPECT_FALSE(pref.MusicOn());
}

TEST_F(PreferenceTest, PlayCountAndRatingRequestPersist) {
  Statistics& stats = *Statistics::Instance();
  for (int win = 0; win < 3; ++win) stats.SetPlayCount(stats.PlayCount() + 1);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayCount"), 3);
  stats.SetRatingRequestShown(true);
  EXPECT_EQ(PlayerPrefs::GetInt("RatingRequestShown"), 1);
  Restart();
  Statistics& again = *Statistics::Instance();
  EXPECT_EQ(again.PlayCount(), 3);
  EXPECT_TRUE(again.RatingRequestShown());
  again.SetRatingRequestShown(false);
  // False is stored as 0 and the key stays; a removed key would give -9 here.
  EXPECT_EQ(PlayerPrefs::GetInt("RatingRequestShown", -9), 0);

  PlayerPrefs::SetInt("RatingRequestShown", 7);
  Restart();
  EXPECT_TRUE(Statistics::Instance()->RatingRequestShown());
}

TEST_F(PreferenceTest, ThePlayCountStaysAtTheTopOfItsRange) {
  // One below the largest int: the first win reaches 2147483647 and the next two must stay there,
  // as signed overflow is undefined.
  PlayerPrefs::SetInt("PlayCount", 2147483646);
  Restart();
  Statistics& stats = *Statistics::Instance();
  for (int win = 0; win < 3; ++win) stats.CountLevelWon();
  EXPECT_EQ(stats.PlayCount(), 2147483647);
  Restart();
  EXPECT_EQ(Statistics::Instance()->PlayCount(), 2147483647);
}

// A win counts the level and offers the run's score in one write of the settings.
TEST_F(PreferenceTest, AWinIsCountedAndItsScoreOfferedInOneWrite) {
  Statistics& stats = *Statistics::Instance();
  int writes = 0;
  // Returning false lets each step go ahead, so the hook merely counts how often prefs.json is
  // opened for writing.
  platform::Files::SetFaultHook([&](platform::FileStep s, const std::filesystem::path& p) {
    if (s == platform::FileStep::Open && p.filename() == "prefs.json") ++writes;
    return false;
  });
  const struct { int score, best; } wins[] = {{30, 30}, {55, 55}, {12, 55}};  // a lower score leaves the best as it was
  for (const auto& w : wins) {
    SCOPED_TRACE(w.score);
    writes = 0;
    stats.LevelWon(w.score);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(stats.BestScore(), w.best);
  }
  // The hook refers to the local counter, so it is removed before that goes out of scope.
  platform::Files::SetFaultHook(nullptr);
  Restart();
  // All three wins count, though the last one did not raise the best score.
  EXPECT_EQ(Statistics::Instance()->PlayCount(), 3);
  EXPECT_EQ(Statistics::Instance()->BestScore(), 55);
}

}  // namespace
}  // namespace ringfall::test
