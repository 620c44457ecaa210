/*
 * Checks devices, voices and clips directly, without an engine, by measuring rendered samples. The
 * fixture opens a mono loopback device, where time passes for the sounds as samples are rendered;
 * the device tests at the end mostly use a silent device, whose sounds advance with Update. Voices
 * hold settings and playback but do not keep their device alive, while clips are shared by whoever
 * holds them. Finished one-shots and unheld clips are given back in Update, so tests call it
 * before they count them. The audio log has one sink for the whole process, which the capture type
 * borrows and returns.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/Voice.h"
#include "platform/log/Debug.h"
#include "support/AudioSignal.h"

using namespace ringfall::platform;

namespace {

constexpr int Rate = 44100;

std::shared_ptr<const AudioClip> Sine(float hz, float seconds, float amp = 0.5f) {
  return ringfall::testing::SineClip(hz, seconds, amp);
}

// A view of a mono rendering between two times: 0.05 to 0.2 starts at sample 2205 and spans about
// 6615. It points into the vector, so on a temporary, as in Rms(Seconds(Render(...), ...)), it is
// good only within that one expression. The range has to lie inside the rendering.
std::span<const float> Seconds(const std::vector<float>& s, float from, float to) {
  return std::span<const float>(s).subspan(static_cast<std::size_t>(from * Rate),
                                           static_cast<std::size_t>((to - from) * Rate));
}

using ringfall::testing::Frequency;
using ringfall::testing::Rms;
using ringfall::testing::ToneAmplitude;

// Collects audio log lines for as long as it lives, then puts the earlier sink back. Nested
// captures have to end in reverse order, as locals do, or the wrong sink is restored.
struct LogCapture {
  std::vector<std::pair<AudioLogLevel, std::string>> lines;
  AudioLogSink previous;
  LogCapture() {
    // The sink keeps this object's address, so a capture must not be copied or moved while
    // installed.
    previous = SetAudioLogSink([this](AudioLogLevel l, std::string_view m) { lines.emplace_back(l, m); });
  }
  ~LogCapture() { SetAudioLogSink(std::move(previous)); }
  int Count(AudioLogLevel level) const {
    int n = 0;
    for (auto& l : lines) n += l.first == level;
    return n;
  }
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = AudioDevice::OpenLoopback(Rate, 1);
    ASSERT_TRUE(device);
    ASSERT_EQ(device->Output(), AudioOutput::Loopback);
  }
  std::vector<float> Render(float seconds) { return device->Render(static_cast<int>(std::lround(seconds * Rate))); }

  std::unique_ptr<AudioDevice> device;
};

TEST_F(AudioTest, PitchChangesTheHeardFrequency) {
  auto clip = Sine(440.f, 1.f);
  for (float pitch : {1.f, 1.5f, 0.5f, 2.f, 1.3f}) {
    // The voice ends with each pass of the loop, so every measurement hears one tone alone.
    Voice v = device->CreateVoice();
    v.SetClip(clip);
    v.SetPitch(pitch);
    v.Play();
    std::vector<float> out = Render(0.3f);
    // The tolerance is half a percent of the expected tone, 2.2 Hz at pitch 1 and 4.4 Hz at pitch
    // 2. The first 0.01 s is left out.
    EXPECT_NEAR(Frequency(Seconds(out, 0.01f, 0.3f)), 440.f * pitch, 440.f * pitch * 0.005f) << "pitch " << pitch;
  }
  // A change reaches a sound that is already playing.
  Voice v = device->CreateVoice();
  v.SetClip(clip);
  v.Play();
  Render(0.05f);
  v.SetPitch(1.2f);
  EXPECT_NEAR(Frequency(Render(0.2f)), 528.f, 3.f);
}

TEST_F(AudioTest, VolumeScalesTheAmplitude) {
  auto clip = Sine(440.f, 1.f);
  Voice full = device->CreateVoice();
  full.SetClip(clip);
  full.Play();
  // A sine's RMS is its amplitude over the square root of 2, here about 0.354. The first 0.05 s is
  // skipped so that a level still settling does not count.
  const float reference = Rms(Seconds(Render(0.2f), 0.05f, 0.2f));
  EXPECT_NEAR(reference, 0.5f / std::sqrt(2.f), 0.005f);
  full.Stop();

  Voice half = device->CreateVoice();
  half.SetClip(clip);
  half.SetVolume(0.5f);
  half.Play();
  EXPECT_NEAR(Rms(Seconds(Render(0.2f), 0.05f, 0.2f)) / reference, 0.5f, 0.005f);

  // A change while playing (a fade step) takes effect on the running sound.
  half.SetVolume(0.25f);
  EXPECT_NEAR(Rms(Seconds(Render(0.2f), 0.05f, 0.2f)) / reference, 0.25f, 0.005f);
  half.SetVolume(0.f);
  EXPECT_LT(Rms(Seconds(Render(0.2f), 0.05f, 0.2f)), 1e-5f);
  // Volume 0 does not stop a voice: only 0.6 s of the 1 s clip has been used and it runs on
  // unheard.
  EXPECT_TRUE(half.IsPlaying());

  half.SetVolume(7.f);
  EXPECT_EQ(half.Volume(), 1.f);
}

TEST_F(AudioTest, TwoVoicesMixAsTheSumOfEach) {
  auto a = Sine(440.f, 0.5f, 0.4f), b = Sine(660.f, 0.5f, 0.4f);
  auto renderAlone = [&](const std::shared_ptr<const AudioClip>& clip) {
    // Each tone is rendered on a device of its own, so nothing else can be in its mix.
    auto solo = AudioDevice::OpenLoopback(Rate, 1);
    Voice v = solo->CreateVoice();
    v.SetClip(clip);
    v.Play();
    return solo->Render(Rate / 4);
  };
  std::vector<float> onlyA = renderAlone(a), onlyB = renderAlone(b);

  Voice va = device->CreateVoice(), vb = device->CreateVoice();
  va.SetClip(a);
  vb.SetClip(b);
  va.Play();
  vb.Play();
  std::vector<float> both = Render(0.25f);
  ASSERT_EQ(both.size(), onlyA.size());
  float worst = 0;
  // Both renderings start at the beginning of the clips and hold 11025 samples, so they can be
  // compared one by one. Two tones at 0.4 peak at 0.8 at most, which stays below full scale, where
  // clipping would break the sum.
  for (std::size_t i = 0; i < both.size(); ++i) worst = std::max(worst, std::fabs(both[i] - (onlyA[i] + onlyB[i])));
  EXPECT_LT(worst, 1e-4f);
  EXPECT_NEAR(ToneAmplitude(both, 440.f), 0.4f, 0.01f);
  EXPECT_NEAR(ToneAmplitude(both, 660.f), 0.4f, 0.01f);
}

TEST_F(AudioTest, LoopingClipPlaysPastItsEndAndOneShotClipStops) {
  auto clip = Sine(440.f, 0.1f);
  Voice looping = device->CreateVoice(), once = device->CreateVoice();
  looping.SetClip(clip);
  looping.SetLoop(true);
  looping.SetVolume(0.5f);
  once.SetClip(clip);
  once.SetVolume(0.5f);
  looping.Play();
  once.Play();
  EXPECT_TRUE(once.IsPlaying());

  // Both voices start with no rendering in between and so play the same samples in step: 0.25 +
  // 0.25 gives an amplitude of 0.5 until the single pass ends, then 0.25.
  std::vector<float> out = Render(0.35f);
  EXPECT_TRUE(looping.IsPlaying());
  EXPECT_FALSE(once.IsPlaying());
  // After 0.1 s only the looping voice is left, at its full level.
  EXPECT_NEAR(Rms(Seconds(out, 0.02f, 0.09f)), 0.5f / std::sqrt(2.f), 0.01f);
  EXPECT_NEAR(Rms(Seconds(out, 0.12f, 0.35f)), 0.25f / std::sqrt(2.f), 0.01f);

  // Turning the loop off lets the current pass finish, then the voice stops.
  looping.SetLoop(false);
  // At 0.35 s the fourth pass is half done, so its last 0.05 s fits well inside this stretch.
  Render(0.11f);
  EXPECT_FALSE(looping.IsPlaying());
  EXPECT_LT(Rms(Render(0.05f)), 1e-6f);
}

TEST_F(AudioTest, PlayRestartsAndStopSilences) {
  auto clip = Sine(440.f, 0.2f);
  Voice v = device->CreateVoice();
  v.Play();  // no clip yet: nothing
  EXPECT_FALSE(v.IsPlaying());
  v.SetClip(clip);
  v.Play();
  Render(0.15f);
  v.Play();  // from the start again: another full 0.2 s
  Render(0.15f);
  // Without the restart the 0.2 s clip would have ended, as 0.3 s has been rendered since the
  // first Play.
  EXPECT_TRUE(v.IsPlaying());
  v.Stop();
  EXPECT_FALSE(v.IsPlaying());
  EXPECT_LT(Rms(Render(0.05f)), 1e-6f);

  // A new clip replaces the sound that was playing.
  v.Play();
  v.SetClip(Sine(660.f, 0.2f));
  // Setting a clip stops the voice and does not carry playback over, so Play has to be called
  // again.
  EXPECT_FALSE(v.IsPlaying());
  v.Play();
  EXPECT_NEAR(Frequency(Render(0.1f)), 660.f, 3.f);
}

TEST_F(AudioTest, OneShotsOverlapWhateverTheVoiceIsPlaying) {
  auto music = Sine(440.f, 1.f, 0.3f), first = Sine(660.f, 0.2f, 0.3f), second = Sine(990.f, 0.2f, 0.3f);
  Voice v = device->CreateVoice();
  v.SetClip(music);
  v.Play();
  v.PlayOneShot(first);
  std::vector<float> a = Render(0.1f);
  v.PlayOneShot(second);
  // The first one-shot has 0.1 s left, so all three tones sound through the whole of this 0.08 s.
  std::vector<float> b = Render(0.08f);
  EXPECT_NEAR(ToneAmplitude(a, 440.f), 0.3f, 0.01f);
  EXPECT_NEAR(ToneAmplitude(a, 660.f), 0.3f, 0.01f);
  for (float hz : {440.f, 660.f, 990.f}) EXPECT_NEAR(ToneAmplitude(b, hz), 0.3f, 0.01f) << hz;
  EXPECT_EQ(device->ActiveOneShots(), 2u);

  // Finished one-shots give their sources back; the voice's own sound goes on.
  Render(0.2f);
  // Both one-shots have ended by now; Update is where the device collects them, so the count is
  // read after it.
  device->Update(1.f / 60.f);
  EXPECT_EQ(device->ActiveOneShots(), 0u);
  EXPECT_TRUE(v.IsPlaying());
  EXPECT_NEAR(ToneAmplitude(Render(0.1f), 440.f), 0.3f, 0.01f);
}

TEST_F(AudioTest, OneShotsTakeTheVoicePitchAndVolume) {
  auto blip = Sine(440.f, 0.5f, 0.5f);
  Voice v = device->CreateVoice();
  v.SetPitch(1.5f);
  v.SetVolume(0.5f);
  v.PlayOneShot(blip, 0.5f);
  EXPECT_TRUE(v.IsPlaying());  // a voice with no clip of its own still sounds
  std::vector<float> out = Render(0.2f);
  EXPECT_NEAR(Frequency(out), 660.f, 3.f);
  // Three factors multiply: the clip's 0.5, the voice's 0.5 and the one-shot's 0.5 make 0.125.
  EXPECT_NEAR(ToneAmplitude(out, 660.f), 0.125f, 0.005f);

  // The next ring raises the pitch; a sound already playing follows the voice.
  v.SetPitch(1.6f);
  // 440 * 1.6 = 704. The 0.5 s clip lasts long enough: 0.2 s at 1.5 and 0.1 s at 1.6 use 0.46 s of
  // it.
  EXPECT_NEAR(Frequency(Render(0.1f)), 704.f, 3.f);

  v.Stop();
  EXPECT_FALSE(v.IsPlaying());
  EXPECT_EQ(device->ActiveOneShots(), 0u);
}

TEST_F(AudioTest, EndlessOneShotsReuseTheOldestSources) {
  LogCapture log;
  auto blip = Sine(440.f, 1.f, 0.01f);
  auto last = Sine(880.f, 1.f, 0.3f);
  Voice v = device->CreateVoice();
  // Nothing is rendered between the shots, so none can finish, and the device has to take sources
  // from sounds that are still running.
  for (int i = 0; i < 300; ++i) v.PlayOneShot(blip);
  v.PlayOneShot(last);
  EXPECT_LT(device->ActiveOneShots(), 300u);
  EXPECT_NEAR(ToneAmplitude(Render(0.1f), 880.f), 0.3f, 0.01f);  // the newest one is heard
  // Taking over an old source is normal working and is not reported.
  EXPECT_EQ(log.Count(AudioLogLevel::Warning), 0);
}

TEST_F(AudioTest, ClipsUploadOnceAndAreFreedWhenNobodyHoldsThem) {
  auto clip = Sine(440.f, 0.05f);
  {
    Voice a = device->CreateVoice(), b = device->CreateVoice();
    a.SetClip(clip);
    b.SetClip(clip);
    a.Play();
    b.Play();
    b.PlayOneShot(clip);
    // Two voices and a one-shot share the clip, and with it a single buffer.
    EXPECT_EQ(device->CachedBuffers(), 1u);
    device->Update(0.f);
    EXPECT_EQ(device->CachedBuffers(), 1u);  // still held
  }
  device->Update(0.f);
  EXPECT_EQ(device->CachedBuffers(), 1u);  // the test still holds the clip
  // The voices went with their block, so this drops the last hold outside the device and lets the
  // next Update free the buffer.
  clip.reset();
  device->Update(0.f);
  EXPECT_EQ(device->CachedBuffers(), 0u);
}

TEST_F(AudioTest, DuplicateCopiesSettingsButNotPlayback) {
  Voice v = device->CreateVoice();
  v.SetClip(Sine(440.f, 1.f));
  v.SetPitch(1.5f);
  v.SetVolume(0.5f);
  v.SetLoop(true);
  v.Play();
  Voice copy = v.Duplicate();
  EXPECT_EQ(copy.Clip(), v.Clip());
  EXPECT_EQ(copy.Pitch(), 1.5f);
  EXPECT_EQ(copy.Volume(), 0.5f);
  EXPECT_TRUE(copy.Loop());
  EXPECT_FALSE(copy.IsPlaying());
  // Silences the original, so the tone below comes from the copy with its copied pitch.
  v.Stop();
  copy.Play();
  EXPECT_NEAR(Frequency(Render(0.1f)), 660.f, 3.f);
}

TEST_F(AudioTest, VoicesOutlivingTheirDeviceAreInert) {
  Voice moved;
  {
    Voice v = device->CreateVoice();
    v.SetClip(Sine(440.f, 1.f));
    v.Play();
    // Playback goes along with the move: the target keeps sounding, and the source is left without
    // a device.
    moved = std::move(v);
    EXPECT_FALSE(v.Valid());
    v.Play();  // a moved-from voice plays nothing
  }
  EXPECT_TRUE(moved.IsPlaying());
  // The device goes first, while a voice still refers to it. The calls below then do nothing to
  // any sound, and must not crash.
  device.reset();
  EXPECT_FALSE(moved.Valid());
  EXPECT_FALSE(moved.IsPlaying());
  moved.SetPitch(2.f);
  moved.Play();
  moved.PlayOneShot(Sine(440.f, 0.1f));
  moved.Stop();
  // Settings live in the voice itself, so they can still be changed and read without a device.
  EXPECT_EQ(moved.Pitch(), 2.f);
  Voice detached;
  detached.Play();
  EXPECT_FALSE(detached.Duplicate().Valid());
}

TEST_F(AudioTest, PausedDeviceHoldsItsSounds) {
  Voice v = device->CreateVoice();
  v.SetClip(Sine(440.f, 0.1f));
  v.Play();
  device->SetPaused(true);
  // Five times the clip's length is rendered, so a clip that kept running while paused would have
  // ended.
  EXPECT_LT(Rms(Render(0.5f)), 1e-6f);
  EXPECT_TRUE(v.IsPlaying());
  device->SetPaused(false);
  EXPECT_GT(Rms(Render(0.05f)), 0.3f);
}

TEST(AudioDeviceTest, SilentDeviceKeepsTimeWithTheFrames) {
  auto device = AudioDevice::OpenSilent();
  ASSERT_TRUE(device);
  EXPECT_EQ(device->Output(), AudioOutput::Silent);
  Voice v = device->CreateVoice();
  v.SetClip(Sine(440.f, 0.1f));
  v.Play();
  v.PlayOneShot(v.Clip());
  for (int frame = 0; frame < 5; ++frame) device->Update(1.f / 60.f);  // 0.083 s
  EXPECT_TRUE(v.IsPlaying());
  EXPECT_EQ(device->ActiveOneShots(), 1u);
  for (int frame = 0; frame < 2; ++frame) device->Update(1.f / 60.f);  // 0.117 s
  // A voice also counts as playing while one of its one-shots sounds, so this needs both to have
  // ended.
  EXPECT_FALSE(v.IsPlaying());
  EXPECT_EQ(device->ActiveOneShots(), 0u);
}

TEST(AudioDeviceTest, SilentDeviceEndsSoundsAtTheirPitchLoopAndPause) {
  auto device = AudioDevice::OpenSilent();
  ASSERT_TRUE(device);
  Voice fast = device->CreateVoice(), looped = device->CreateVoice();
  fast.SetClip(Sine(440.f, 0.1f));
  fast.SetPitch(2.f);
  fast.Play();  // 0.05 s at twice the speed
  looped.SetClip(Sine(440.f, 0.1f));
  looped.SetLoop(true);
  looped.Play();
  // Leaves 0.01 s of the fast sound. The paused second must not use it up, and the 0.02 s after
  // the pause does.
  device->Update(0.04f);
  EXPECT_TRUE(fast.IsPlaying());
  device->SetPaused(true);
  device->Update(1.f);  // paused: time stands still for the sounds
  device->SetPaused(false);
  EXPECT_TRUE(fast.IsPlaying());
  device->Update(0.02f);
  EXPECT_FALSE(fast.IsPlaying());
  for (int frame = 0; frame < 30; ++frame) device->Update(1.f / 60.f);
  EXPECT_TRUE(looped.IsPlaying());
  looped.SetLoop(false);  // 0.56 s in: the pass it is in ends 0.04 s later
  // Brings the loop to 0.59 s, still inside its sixth pass; the next step reaches 0.61 s, past the
  // end at 0.6 s.
  device->Update(0.03f);
  EXPECT_TRUE(looped.IsPlaying());
  device->Update(0.02f);
  EXPECT_FALSE(looped.IsPlaying());
}

TEST(AudioDeviceTest, SilentDeviceRendersFromWhereItsSoundsAre) {
  auto device = AudioDevice::OpenSilent();
  ASSERT_TRUE(device);
  Voice v = device->CreateVoice();
  v.SetClip(Sine(440.f, 0.1f));
  v.Play();
  device->Update(0.08f);
  std::vector<float> rest = device->Render(Rate / 10);
  // 0.02 s of tone left, then silence.
  EXPECT_GT(Rms(Seconds(rest, 0.f, 0.015f)), 0.3f);
  EXPECT_LT(Rms(Seconds(rest, 0.025f, 0.1f)), 1e-6f);
  EXPECT_FALSE(v.IsPlaying());
}

TEST(AudioDeviceTest, OpenFallsBackToSilenceWithOneWarning) {
  LogCapture log;
  // Two logs are watched: the sound layer's sink through this file's capture, and the engine log
  // through the platform's type of the same name.
  ringfall::platform::LogCapture engineLog;
  // What the sound libraries would print goes to the engine log at debug level:
  // the console sees nothing of them.
  std::fflush(stderr);
  FILE* captured = std::tmpfile();
  ASSERT_TRUE(captured);
  // Output is redirected at the descriptor, not the stream, so text that a library writes straight
  // to descriptor 2 is caught too. The copy kept here brings the console back afterwards.
  const int savedStderr = dup(2);
  dup2(fileno(captured), 2);
  auto device = AudioDevice::Open();
  // Pushes buffered text into the file before descriptor 2 points to the console again.
  std::fflush(stderr);
  dup2(savedStderr, 2);
  close(savedStderr);
  // The duplicated descriptors share one file offset, so the position tells how many bytes were
  // written. It has to be read before the rewind.
  std::string printed(static_cast<size_t>(std::ftell(captured)), '\0');
  std::rewind(captured);
  printed.resize(std::fread(printed.data(), 1, printed.size(), captured));
  std::fclose(captured);
  EXPECT_EQ(printed, "");
  for (const auto& entry : engineLog.Entries())
    EXPECT_EQ(entry.level, ringfall::platform::LogLevel::Debug) << entry.message;
  ASSERT_TRUE(device);
  // The result depends on the machine: with a real output there must be no warning, and the
  // fallback checks below do not apply.
  if (device->Output() == AudioOutput::System) {
    EXPECT_TRUE(log.lines.empty());
    GTEST_SKIP() << "this machine has a sound output";
  }
  EXPECT_EQ(device->Output(), AudioOutput::Silent);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.Count(AudioLogLevel::Warning), 1);
  Voice v = device->CreateVoice();
  v.SetClip(Sine(440.f, 0.05f));
  v.Play();
  // Twice the clip's length, so the fallback device really does move its sounds along.
  device->Update(0.1f);
  EXPECT_FALSE(v.IsPlaying());
}

TEST(AudioDeviceTest, LoopbackRejectsUnsupportedLayouts) {
  LogCapture log;
  // Three channels are refused with a null device and one logged error.
  EXPECT_FALSE(AudioDevice::OpenLoopback(44100, 3));
  EXPECT_EQ(log.Count(AudioLogLevel::Error), 1);
  auto stereo = AudioDevice::OpenLoopback(48000, 2);
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->SampleRate(), 48000);
  // Render counts frames, not samples: 100 frames of two channels make 200 values.
  EXPECT_EQ(stereo->Render(100).size(), 200u);
}

}  // namespace
