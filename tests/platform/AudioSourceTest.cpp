/*
 * Plays sources through a loopback device and measures the rendered samples: their frequency, the
 * strength of one tone, or the RMS level for silence. Two clocks drive the loopback tests: Render
 * pulls samples from the device, while Frames advances the engine, which moves fades and carries
 * out destruction. The later fixtures install no device, so there the engine opens its own and the
 * tests look at when it is opened, paused, swapped and closed. The last test boots the game and
 * checks that its start-up has already done that opening.
 */
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>
#include <link.h>

#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Resources.h"
#include "platform/log/Debug.h"
#include "platform/tween/Tween.h"
#include "services/SoundManager.h"
#include "support/AudioSignal.h"
#include "support/BootedGame.h"
#include "support/EngineFixture.h"

using namespace ringfall::platform;
using namespace ringfall::testing;

namespace {

// Sources on an engine whose sound is a loopback device, rendered on request.
class AudioSourceTest : public EngineTest {
 protected:
  // The base set-up must come first, since UseDevice needs the engine it makes.
  void SetUp() override {
    EngineTest::SetUp();
    auto loopback = AudioDevice::OpenLoopback(kAudioRate, 1);
    ASSERT_TRUE(loopback);
    device = AudioSystem::UseDevice(*engine, std::move(loopback)).Device();
  }
  // Rounds to the nearest sample count, so that a product landing just under a whole number does
  // not lose a sample.
  std::vector<float> Render(float seconds) {
    return device->Render(static_cast<int>(std::lround(seconds * kAudioRate)));
  }
  // Without a clip the source has nothing for Play, but it can still carry one-shots.
  AudioSource* NewSource(std::shared_ptr<const AudioClip> clip = nullptr) {
    auto* source = CreateObject("speaker")->AddComponent<AudioSource>();
    source->SetClip(std::move(clip));
    return source;
  }

  // Not owned: the device was moved into the audio system. A test that installs another one must
  // render through its own pointer.
  AudioDevice* device = nullptr;
};

TEST_F(AudioSourceTest, SettingsMadeBeforeTheFirstPlayAreHeard) {
  struct Case {
    float pitch, volume;
  };
  // The second case, for instance, should be heard at 440 * 1.5 = 660 Hz with an amplitude of 0.4
  // * 0.5 = 0.2.
  for (Case c : {Case{1.f, 1.f}, Case{1.5f, 0.5f}, Case{0.75f, 0.25f}}) {
    AudioSource* s = NewSource(SineClip(440.f, 1.f, 0.4f));
    s->SetPitch(c.pitch);
    s->SetVolume(c.volume);
    s->Play();
    std::vector<float> out = Render(0.2f);
    EXPECT_NEAR(Frequency(out), 440.f * c.pitch, 3.f) << c.pitch;
    EXPECT_NEAR(ToneAmplitude(out, 440.f * c.pitch), 0.4f * c.volume, 0.01f) << c.pitch;
    // Only 0.2 s of a one-second clip has been rendered, so without this the tone would run on
    // into the next case's measurement.
    s->Stop();
  }
}

TEST_F(AudioSourceTest, RaisingThePitchRaisesWhatIsPlaying) {
  AudioSource* s = NewSource();
  // One shot serves all four pitches: the renders use up 0.1 * (1 + 1.1 + 1.2 + 1.3) = 0.46 s of
  // its one second, so it still sounds at the last.
  s->PlayOneShot(SineClip(440.f, 1.f));
  float previous = 0.f;
  for (float pitch : {1.f, 1.1f, 1.2f, 1.3f}) {
    s->SetPitch(pitch);
    const float heard = Frequency(Render(0.1f));
    EXPECT_NEAR(heard, 440.f * pitch, 3.f);
    EXPECT_GT(heard, previous);
    previous = heard;
  }
  // Settings out of range are clamped, not refused: a negative pitch reads back as 0 and a volume
  // above 1 as 1.
  s->SetPitch(-2.f);
  EXPECT_EQ(s->pitch(), 0.f);
  s->SetVolume(3.f);
  EXPECT_EQ(s->volume(), 1.f);
}

TEST_F(AudioSourceTest, OneShotsOverlapOnOneSourceAndStopEndsThemAll) {
  AudioSource* s = NewSource(SineClip(440.f, 1.f, 0.3f));
  s->SetLoop(true);
  s->Play();
  s->PlayOneShot(SineClip(660.f, 0.5f, 0.3f));
  Render(0.05f);
  // The last argument scales this shot alone: 0.3 * 0.5 = 0.15, while the other two tones keep
  // 0.3.
  s->PlayOneShot(SineClip(990.f, 0.5f, 0.3f), 0.5f);
  std::vector<float> out = Render(0.1f);
  EXPECT_NEAR(ToneAmplitude(out, 440.f), 0.3f, 0.01f);
  EXPECT_NEAR(ToneAmplitude(out, 660.f), 0.3f, 0.01f) << "the first one-shot is not cut off";
  EXPECT_NEAR(ToneAmplitude(out, 990.f), 0.15f, 0.01f);
  // Three sounds are playing, but the looping clip started by Play is not counted as a one-shot.
  EXPECT_EQ(device->ActiveOneShots(), 2u);

  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_LT(Rms(Render(0.05f)), 1e-6f);
}

TEST_F(AudioSourceTest, FadeMovesTheHeardVolumeAndCompletes) {
  AudioSource* s = NewSource(SineClip(440.f, 2.f, 0.5f));
  s->SetLoop(true);
  s->Play();
  bool done = false;
  // Render does not move the tween, so the volume holds still while it is measured: half way it is
  // 0.5, and the tone 0.5 * 0.5 = 0.25.
  Tween::Fade(s, 0.f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
    done = true;
    // Reaching volume 0 does not end a looping clip; this call is what makes isPlaying false
    // below.
    s->Stop();
  });
  Frames(15);  // 0.25 s: half way
  EXPECT_NEAR(s->volume(), 0.5f, 0.01f);
  EXPECT_NEAR(ToneAmplitude(Render(0.05f), 440.f), 0.25f, 0.01f);
  Frames(15);
  EXPECT_TRUE(done);
  EXPECT_EQ(s->volume(), 0.f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_LT(Rms(Render(0.05f)), 1e-6f);

  // Upwards from silence, as the fire loop starts.
  s->Play();
  // A fade starts from the current volume. That is still the 0 left by the first fade, since
  // neither Stop nor Play resets it.
  Tween::Fade(s, 1.f, 0.3f);
  Frames(18);
  EXPECT_EQ(s->volume(), 1.f);
  EXPECT_NEAR(ToneAmplitude(Render(0.05f), 440.f), 0.5f, 0.01f);
}

TEST_F(AudioSourceTest, AFadeDiesWithItsSource) {
  AudioSource* s = NewSource(SineClip(440.f, 1.f));
  s->Play();
  bool completed = false;
  Tween fade = Tween::Fade(s, 0.f, 0.5f).OnComplete([&] { completed = true; });
  Frames(5);
  Destroy(s->gameObject());
  // 5 + 40 frames are 0.75 s, well past the fade's 0.5 s, so a fade that had outlived its source
  // would have completed by now.
  Frames(40);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(fade.IsActive());
  EXPECT_LT(Rms(Render(0.05f)), 1e-6f) << "a destroyed source falls silent";
  // A null source is accepted and gives a tween that is already inactive.
  EXPECT_FALSE(Tween::Fade(static_cast<AudioSource*>(nullptr), 0.f, 1.f).IsActive());
}

TEST_F(AudioSourceTest, OnlyAnEnabledActiveSourcePlays) {
  AudioSource* s = NewSource(SineClip(440.f, 1.f));
  s->Play();
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying()) << "disabling stops";
  {
    LogCapture logs;
    s->Play();
    // Play and PlayOneShot each warn once, which makes the two warnings counted below.
    s->PlayOneShot(s->clip());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(logs.Count(LogLevel::Warning, "cannot play a disabled audio source on 'speaker'"), 2);
  }
  s->SetEnabled(true);
  s->Play();
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());

  LogCapture logs;
  // Waking the object does not resume the clip that was stopped when it was switched off.
  s->gameObject()->SetActive(true);
  s->PlayOneShot(nullptr);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(logs.Count(LogLevel::Warning, "null clip"), 1);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysEachTimeTheSourceWakesAndCopiesStartQuiet) {
  GameObject* go = CreateObject("ambient");
  // Switched off first, so that the clip, loop and pitch are all set before the source wakes for
  // the first time.
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->SetClip(SineClip(440.f, 1.f));
  s->SetLoop(true);
  s->SetPitch(1.5f);
  s->SetPlayOnAwake(true);
  EXPECT_FALSE(s->isPlaying());
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(Frequency(Render(0.1f)), 660.f, 3.f);

  // The copy wakes as it is made, so the flag is cleared first. The original is still playing
  // here, which shows that settings are copied but the playing state is not.
  s->SetPlayOnAwake(false);
  AudioSource* copy = Instantiate(s);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isPlaying());
  EXPECT_EQ(copy->clip(), s->clip());
  EXPECT_EQ(copy->pitch(), 1.5f);
  EXPECT_TRUE(copy->loop());
  // Both sources sound at 660 Hz; the original must be silent for the measurement to speak for the
  // copy.
  s->Stop();
  copy->Play();
  EXPECT_TRUE(copy->isPlaying());
  EXPECT_NEAR(Frequency(Render(0.1f)), 660.f, 3.f);
}

TEST_F(AudioSourceTest, ApplicationPauseHoldsEverySound) {
  AudioSource* a = NewSource(SineClip(440.f, 1.f));
  AudioSource* b = NewSource(SineClip(660.f, 1.f));
  a->Play();
  b->Play();
  engine->SetPaused(true);
  EXPECT_TRUE(AudioSystem::Current().Paused());
  EXPECT_LT(Rms(Render(0.1f)), 1e-6f);
  // A paused source still counts as playing, so isPlaying alone does not tell that anything is
  // heard.
  EXPECT_TRUE(a->isPlaying() && b->isPlaying());
  engine->SetPaused(false);
  std::vector<float> out = Render(0.1f);
  EXPECT_GT(ToneAmplitude(out, 440.f), 0.4f);
  EXPECT_GT(ToneAmplitude(out, 660.f), 0.4f);
}

TEST_F(AudioSourceTest, ANewDeviceGetsFreshVoicesOnTheNextPlay) {
  AudioSource* s = NewSource(SineClip(440.f, 1.f));
  s->SetPitch(2.f);
  s->Play();
  auto replacement = AudioDevice::OpenLoopback(kAudioRate, 1);
  // Taken before the move below, which leaves the unique_ptr empty.
  AudioDevice* next = replacement.get();
  AudioSystem::UseDevice(*engine, std::move(replacement));
  EXPECT_FALSE(s->isPlaying()) << "the old device is gone";
  s->Play();
  // The pitch is kept by the source, not by the lost voice: 440 * 2 = 880 Hz without setting it
  // again.
  EXPECT_NEAR(Frequency(next->Render(kAudioRate / 10)), 880.f, 3.f);
}

// The sound of a run, without a test device.
using AudioSystemTest = EngineTest;

TEST_F(AudioSystemTest, AHeadlessRunOpensTheSilentDeviceOnFirstPlayAndKeepsTimeWithTheFrames) {
  AudioSource* s = CreateObject()->AddComponent<AudioSource>();
  s->SetClip(SineClip(440.f, 0.1f));
  s->SetVolume(0.3f);
  // Find only looks and may return null, whereas Of and Current open the sound if there is none.
  EXPECT_EQ(AudioSystem::Find(*engine), nullptr) << "nothing played yet, nothing opened";
  s->Play();
  ASSERT_NE(AudioSystem::Find(*engine), nullptr);
  ASSERT_NE(AudioSystem::Current().Device(), nullptr);
  EXPECT_EQ(AudioSystem::Current().Device()->Output(), AudioOutput::Silent);
  EXPECT_EQ(&AudioSystem::Current(), &AudioSystem::Of(*engine));

  Frames(5);  // 0.083 s
  EXPECT_TRUE(s->isPlaying());
  Frames(2);  // 0.117 s
  EXPECT_FALSE(s->isPlaying());

  // Sound keeps real time: a slowed game does not stretch it.
  s->Play();
  // Seven frames at this scale are only about 0.012 s of game time, yet the 0.1 s clip must be
  // over.
  engine->SetTimeScale(0.1f);
  Frames(7);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSystemTest, PausedRunHoldsItsSoundsThroughTheFrames) {
  AudioSource* s = CreateObject()->AddComponent<AudioSource>();
  s->SetClip(SineClip(440.f, 0.1f));
  s->Play();
  engine->SetPaused(true);
  // Half a second, five times the clip's length: it would have ended long ago if the pause did not
  // hold it.
  Frames(30);
  EXPECT_TRUE(s->isPlaying());
  engine->SetPaused(false);
  Frames(7);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSystemTest, SoundLogGoesToTheEngineLogWhileARunHasSound) {
  AudioSystem::Of(*engine);
  {
    LogCapture logs;
    AudioLog(AudioLogLevel::Warning, "speaker hum");
    AudioLog(AudioLogLevel::Error, "speaker fire");
    EXPECT_EQ(logs.Count(LogLevel::Warning, "audio: speaker hum"), 1);
    EXPECT_EQ(logs.Count(LogLevel::Error, "audio: speaker fire"), 1);
  }
  // A nested run shares the routing; it ends with the last run that has sound.
  auto nested = std::make_unique<Engine>(EngineOptions{.seed = 1, .dataDir = dir.path()});
  AudioSystem::Of(*nested);
  nested.reset();
  {
    LogCapture logs;
    AudioLog(AudioLogLevel::Warning, "still routed");
    EXPECT_EQ(logs.Count(LogLevel::Warning, "still routed"), 1);
  }
  engine.reset();
  std::vector<std::string> seen;
  // SetAudioLogSink returns the sink it replaces; an empty one means that no engine's routing is
  // left in place.
  AudioLogSink previous = SetAudioLogSink([&](AudioLogLevel, std::string_view m) { seen.emplace_back(m); });
  EXPECT_FALSE(previous) << "the sound layer's own sink is back once no run has sound";
  // The test's sink refers to the local vector, so it must be taken out before the test ends.
  SetAudioLogSink(std::move(previous));
}

TEST_F(AudioSystemTest, ANewRunHasItsOwnDeviceAndTheOldOneClosesWithItsEngine) {
  AudioSource* s = CreateObject()->AddComponent<AudioSource>();
  s->SetClip(SineClip(440.f, 1.f));
  s->Play();
  // A voice may outlive its device: it then reports itself invalid.
  Voice kept = AudioSystem::Current().CreateVoice();
  EXPECT_TRUE(kept.Valid());
  Restart();
  EXPECT_FALSE(kept.Valid()) << "the old run's device closed with its engine";
  EXPECT_EQ(AudioSystem::Find(*engine), nullptr);
  EXPECT_NE(AudioSystem::Current().Device(), nullptr);
}

TEST_F(AudioSystemTest, SoundOpenedAheadIsTakenAtItsFirstUseOrWhenTheNamedSceneLoads) {
  AudioSystem::OpenAhead(*engine);
  ASSERT_NE(AudioSystem::Find(*engine), nullptr);
  // Opening stays true until the device is taken, so the check does not depend on how fast the
  // background work goes.
  EXPECT_TRUE(AudioSystem::Find(*engine)->Opening());
  AudioSystem::OpenAhead(*engine);  // a second call changes nothing
  ASSERT_NE(AudioSystem::Current().Device(), nullptr) << "the first use waits for the device";
  EXPECT_FALSE(AudioSystem::Find(*engine)->Opening());
  EXPECT_EQ(AudioSystem::Current().Device()->Output(), AudioOutput::Silent) << "a headless run's device";

  Restart();
  engine->RegisterScene("Other", [] { CreateObject("other"); });
  engine->RegisterScene("Ready", [] { CreateObject("ready"); });
  AudioSystem::OpenAhead(*engine, "Ready");
  engine->LoadSceneAsync("Other", LoadSceneMode::Additive);
  Frames(2);
  EXPECT_TRUE(AudioSystem::Find(*engine)->Opening()) << "another scene leaves it opening";
  engine->LoadSceneAsync("Ready", LoadSceneMode::Additive);
  // Nothing uses the sound here; loading the named scene is enough to take the device.
  Frames(2);
  EXPECT_FALSE(AudioSystem::Find(*engine)->Opening());

  // A pause made while it opened holds once it is taken.
  Restart();
  AudioSystem::OpenAhead(*engine);
  // There is no taken device to pause yet, so the system remembers the pause and applies it when
  // Current takes the device.
  AudioSystem::Find(*engine)->SetPaused(true);
  EXPECT_TRUE(AudioSystem::Current().Device()->Paused());

  // A test device in its place closes the one still opening; so does the end of the run.
  Restart();
  AudioSystem::OpenAhead(*engine);
  auto loopback = AudioDevice::OpenLoopback(kAudioRate, 1);
  AudioDevice* mine = loopback.get();
  EXPECT_EQ(AudioSystem::UseDevice(*engine, std::move(loopback)).Device(), mine);
  Restart();
  AudioSystem::OpenAhead(*engine);
  Restart();
}

TEST(PendingAudioDevice, GivesTheDeviceOnceAndClosesOneNeverTaken) {
  auto pending = AudioDevice::OpenInBackground(AudioOutput::Loopback);
  // Take waits for the background opening and hands over ownership, so a second call has only null
  // to give.
  std::unique_ptr<AudioDevice> device = pending->Take();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->Output(), AudioOutput::Loopback);
  EXPECT_EQ(device->SampleRate(), 44100);
  EXPECT_EQ(pending->Take(), nullptr);
  AudioDevice::OpenInBackground(AudioOutput::Silent).reset();
}

// The objects the process has loaded: the program and its libraries.
int LoadedObjects() {
  int n = 0;
  // The callback's comma expression counts the object and then returns 0, because any other value
  // would end the walk early.
  dl_iterate_phdr([](dl_phdr_info*, size_t, void* count) { return ++*static_cast<int*>(count), 0; }, &n);
  return n;
}

// The game's own start-up opens the sound, so that nothing is left to load in play.
using SoundAtStartUpTest = BootedGameTest;

TEST_F(SoundAtStartUpTest, TheDeviceIsOpenWhenHomeShowsAndTheFirstSoundLoadsNoLibrary) {
  StartBoot(QuietOptions());
  ASSERT_NE(engine, nullptr);
  // A negative result means that the home screen did not show within 600 frames.
  ASSERT_GE(FramesUntil(*engine, [this] { return HomeShown(); }, 600), 0);
  AudioSystem* sound = AudioSystem::Find(*engine);
  ASSERT_NE(sound, nullptr) << "the start-up opened the sound before any was played";
  EXPECT_FALSE(sound->Opening()) << "and its device was taken before the home screen showed";
  ASSERT_NE(sound->Device(), nullptr);
  EXPECT_EQ(sound->Device()->ActiveOneShots(), 0u) << "nothing has sounded yet";

  // Counted after the boot and just before the first sound, so that a library loaded by PlaySFX or
  // by the two frames after it would raise the second count.
  const int loaded = LoadedObjects();
  ASSERT_NE(ringfall::SoundManager::Instance(), nullptr);
  ringfall::SoundManager::Instance()->PlaySFX("coin", 1.f);
  Frames(2);
  EXPECT_EQ(sound->Device()->ActiveOneShots(), 1u) << "the coin sounds";
  EXPECT_EQ(LoadedObjects(), loaded) << "the first sound loaded no library";
}

}  // namespace
