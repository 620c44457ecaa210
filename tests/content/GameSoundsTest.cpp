/*
 * Checks the synthesized game sounds by measuring their samples. The Clips table gives the
 * expected keys and length limits; the first two tests hold the key list and every clip to it. The
 * fire loop has its own test, because it must join up with itself where the other clips must begin
 * and end in silence. The last two tests compare samples: one synthesis with another, and the
 * built WAV files with a new synthesis.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "content/GameSounds.h"
#include "platform/audio/AudioClip.h"
#include "support/AudioSignal.h"

using namespace ringfall;
using platform::AudioClip;

namespace {

std::vector<float> Samples(const AudioClip& clip) {
  std::vector<float> s(clip.FrameCount());
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = clip.Sample(i);
  return s;
}

// Finds the largest jump between neighbouring samples, which is heard as a click when it is big.
// The start is raised to at least 1 because each sample is compared with the one before it.
float MaxStep(const std::vector<float>& s, std::size_t from, std::size_t to) {
  float step = 0;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
  return step;
}

// The range must not be empty, as the sum is divided by its length. Summing in double keeps
// precision over the tens of thousands of samples in a clip.
float Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

struct Expected {
  const char* key;
  float minSeconds, maxSeconds;
};
// Effects are short; the win jingle runs about a second; the fire loop a couple.
const Expected Clips[] = {
    {"jump", 0.12f, 0.3f},    {"combo", 0.4f, 1.f},     {"broken", 0.3f, 1.f},
    {"hop", 0.05f, 0.15f},    {"obstacle", 0.3f, 0.8f}, {"level_completed", 0.8f, 1.5f},
    {"new_item", 0.5f, 1.2f}, {"fire", 1.f, 4.f},       {"coin", 0.2f, 0.6f},
};

TEST(GameSounds, EveryKeyIsMadeAndNoOther) {
  std::vector<std::string> keys(GameSoundKeys().begin(), GameSoundKeys().end());
  std::vector<std::string> expected;
  for (const Expected& e : Clips) expected.emplace_back(e.key);
  // Both lists are sorted because the order of the keys is not part of the check; a missing, extra
  // or doubled key still shows.
  std::sort(keys.begin(), keys.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keys, expected);
  // One letter more than a real key, so a lookup that matched by prefix would be caught. The error
  // has to name the key that was asked for.
  platform::AudioClipResult unknown = SynthesizeGameSound("jumps");
  EXPECT_FALSE(unknown);
  EXPECT_NE(unknown.error.find("jumps"), std::string::npos);
}

TEST(GameSounds, ClipsAreCleanAndAtAFairLevel) {
  for (const Expected& e : Clips) {
    SCOPED_TRACE(e.key);
    platform::AudioClipResult made = SynthesizeGameSound(e.key);
    ASSERT_TRUE(made) << made.error;
    const AudioClip& clip = *made.clip;
    EXPECT_EQ(clip.Name(), e.key);
    EXPECT_EQ(clip.SampleRate(), 44100);
    EXPECT_EQ(clip.Channels(), 1);
    EXPECT_EQ(clip.Format(), platform::SampleFormat::Int16);
    EXPECT_GE(clip.Length(), e.minSeconds);
    EXPECT_LE(clip.Length(), e.maxSeconds);

    const std::vector<float> s = Samples(clip);
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 0.95f) << "clipping";
    EXPECT_GT(peak, 0.3f) << "too quiet";

    if (std::string(e.key) == "fire") continue;  // a loop: checked below
    // One-shots start and end at silence: the onset takes a few tenths of a
    // millisecond to rise (no click) and the tail fades out smoothly.
    EXPECT_LT(std::fabs(s.front()), 1e-3f);
    EXPECT_LT(std::fabs(s.back()), 1e-3f);
    float onset = 0;
    for (std::size_t i = 0; i < 11; ++i) onset = std::max(onset, std::fabs(s[i]));  // 0.25 ms
    // The limit follows the clip's own loudness: a peak of 0.5 allows 0.05 during the onset.
    EXPECT_LT(onset, 0.1f * peak);
    EXPECT_LT(MaxStep(s, s.size() - 88, s.size()), 0.01f);  // last 2 ms
  }
}

TEST(GameSounds, FireLoopJoinsItsEndToItsStart) {
  platform::AudioClipResult made = SynthesizeGameSound("fire");
  ASSERT_TRUE(made);
  const std::vector<float> s = Samples(*made.clip);
  const std::size_t n = s.size();
  // The step across the join is no bigger than the steps inside the loop.
  std::vector<float> steps;
  for (std::size_t i = 1; i < n; ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
  // Puts the 99th percentile step at its sorted place without sorting the rest: of 88199 steps,
  // index 87317. Measuring against it and not the maximum keeps a few extreme steps from loosening
  // the limit.
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100), steps.end());
  EXPECT_LE(std::fabs(s.front() - s.back()), steps[steps.size() * 99 / 100]);
  // Nor does the level dip or swell around it (the crossfade keeps the power).
  const std::size_t w = 2205;  // 50 ms
  // The last 50 ms followed by the first 50 ms, which is what is heard as the loop comes round.
  std::vector<float> joined(s.end() - static_cast<std::ptrdiff_t>(w), s.end());
  joined.insert(joined.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(w));
  const float overall = Rms(s, 0, n);
  const float around = Rms(joined, 0, joined.size());
  EXPECT_GT(around, overall * 0.6f);
  EXPECT_LT(around, overall * 1.6f);
}

TEST(GameSounds, SameKeySameSamples) {
  for (std::string_view key : GameSoundKeys()) {
    // Two calls in a row, so state carried over from one synthesis to the next would show as a
    // difference.
    auto a = SynthesizeGameSound(key), b = SynthesizeGameSound(key);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(ringfall::testing::SameSamples(a.clip->Int16Samples(), b.clip->Int16Samples())) << key;
  }
}

TEST(GameSounds, BuildWritesEveryClipIntoTheGeneratedAssets) {
  const std::filesystem::path folder = std::filesystem::path(RINGFALL_GENERATED_ASSETS) / "Sounds";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "the ringfall_sounds target has not been built";
  for (std::string_view key : GameSoundKeys()) {
    // A file left over from before a change to the synthesis fails the comparison below.
    platform::AudioClipResult file = AudioClip::LoadWav(folder / (std::string(key) + ".wav"));
    ASSERT_TRUE(file) << file.error;
    EXPECT_EQ(file.clip->Name(), key);
    EXPECT_TRUE(
        ringfall::testing::SameSamples(file.clip->Int16Samples(), SynthesizeGameSound(key).clip->Int16Samples()))
        << key;
  }
}

}  // namespace
