/*
 * Follows a sound key to its clip: the folders are searched in order, and a game key with no
 * usable file falls back to the synthesised sound. Each test fills the folders, registers them and
 * then loads by key, so the outcome depends on the files present and on folder order. Clips are
 * told apart by their samples, with sine tones of different pitch marking which file was used.
 */
#include "content/SoundAssets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "content/GameSounds.h"
#include "platform/audio/Wav.h"
#include "platform/core/Resources.h"
#include "platform/log/Debug.h"
#include "support/AudioSignal.h"
#include "support/EngineFixture.h"

using namespace ringfall;
using namespace ringfall::platform;
using namespace ringfall::testing;

namespace {

// A null clip gives false, so a failed load shows as a failed check and not as a crash. The full
// name is needed inside because a plain SameSamples would find this function and hide the one for
// samples.
bool SameSamples(const AudioClip* a, const AudioClip& b) {
  return a && ringfall::testing::SameSamples(a->Int16Samples(), b.Int16Samples());
}

class SoundAssetsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    installed = dir.path() / "installed";
    generated = dir.path() / "generated";
    // Opening a file for writing does not create its folder, so both must exist before a test
    // writes into them.
    std::filesystem::create_directories(installed);
    std::filesystem::create_directories(generated);
  }
  void Write(const std::filesystem::path& folder, const std::string& key, float hz) {
    ASSERT_TRUE(WriteWav(folder / (key + ".wav"), *SineClip(hz, 0.1f)));
  }
  AudioClip* Load(const std::string& key) { return Resources::Load<AudioClip>("Sounds/" + key); }

  std::filesystem::path installed, generated;
};

TEST_F(SoundAssetsTest, EachSoundComesFromTheFirstFolderThatHasItElseItIsSynthesised) {
  Write(installed, "jump", 440.f);
  Write(generated, "jump", 660.f);
  Write(generated, "hop", 880.f);
  Write(generated, "whoosh", 550.f);  // not a game key: found in the folder, registered too
  const std::vector<std::filesystem::path> folders{installed, generated};
  content::RegisterSounds(engine->resources(), folders);

  EXPECT_TRUE(SameSamples(Load("jump"), *SineClip(440.f, 0.1f)));
  EXPECT_TRUE(SameSamples(Load("hop"), *SineClip(880.f, 0.1f)));
  EXPECT_TRUE(SameSamples(Load("whoosh"), *SineClip(550.f, 0.1f)));
  for (std::string_view key : GameSoundKeys()) {
    // These two were given files above; the other game keys have none and must match the
    // synthesiser sample for sample.
    if (key == "jump" || key == "hop") continue;
    AudioClip* clip = Load(std::string(key));
    ASSERT_NE(clip, nullptr) << key;
    EXPECT_EQ(clip->Name(), key);
    EXPECT_TRUE(SameSamples(clip, *SynthesizeGameSound(key).clip)) << key;
  }
  EXPECT_EQ(Load("no_such_sound"), nullptr);
  EXPECT_EQ(Load("jump"), Load("jump")) << "loaded once, then shared";
}

TEST_F(SoundAssetsTest, ADamagedFileIsReportedAndTheNextSourceIsUsed) {
  std::ofstream(installed / "combo.wav") << "RIFF, but not really";
  std::ofstream(installed / "crackle.wav") << "nothing";
  Write(generated, "obstacle", 440.f);
  std::ofstream(installed / "obstacle.wav") << "broken";
  const std::vector<std::filesystem::path> folders{installed, generated};
  content::RegisterSounds(engine->resources(), folders);

  // Capturing starts after registration, so the count covers only what the loads report: one
  // warning each for combo, obstacle and crackle.
  LogCapture logs;
  EXPECT_TRUE(SameSamples(Load("combo"), *SynthesizeGameSound("combo").clip));
  EXPECT_TRUE(SameSamples(Load("obstacle"), *SineClip(440.f, 0.1f)));
  // crackle has no second file and is not synthesised either, so nothing is left to fall back on.
  EXPECT_EQ(Load("crackle"), nullptr);
  EXPECT_EQ(logs.Count(LogLevel::Warning, "is damaged"), 3);
  EXPECT_EQ(logs.Count(LogLevel::Warning, "Sounds/combo is damaged"), 1);
}

TEST_F(SoundAssetsTest, TheDefaultFoldersGiveEveryGameSound) {
  const auto folders = content::DefaultSoundFolders();
  ASSERT_FALSE(folders.empty());
  // The generated folder has to come last, or its files would win over those of the folders before
  // it.
  EXPECT_EQ(folders.back().lexically_normal(),
            (std::filesystem::path(RINGFALL_GENERATED_ASSETS) / "Sounds").lexically_normal());
  content::RegisterSounds(engine->resources());
  LogCapture logs;
  for (std::string_view key : GameSoundKeys()) {
    AudioClip* clip = Load(std::string(key));
    ASSERT_NE(clip, nullptr) << key;
    // The samples must equal the synthesiser's even when they come from a file, so a generated
    // file that is out of step with the synthesiser fails here.
    EXPECT_TRUE(SameSamples(clip, *SynthesizeGameSound(key).clip)) << key;
  }
  EXPECT_EQ(logs.Count(LogLevel::Warning), 0);
}

}  // namespace
