/*
 * Plays sounds by key through the manager and checks which of its three sources each one goes out
 * on, at what pitch and volume, and how the fire loop and the music behave over time. The audio
 * device is a loopback one, so a test renders what would be heard and measures its loudness or
 * frequency. Clips are looked up under "Sounds/" in the engine's resources, and the manager caches
 * those it loads, so the first and second play of one key can take different sources. Frames moves
 * the game on, which drives the fades, while Render pulls samples from the device.
 */
#include "services/SoundManager.h"

#include <gtest/gtest.h>

#include "content/GameSounds.h"
#include "content/SoundAssets.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Resources.h"
#include "platform/log/Debug.h"
#include "player/Preference.h"
#include "support/AudioSignal.h"
#include "support/EngineFixture.h"

using namespace ringfall;
using namespace ringfall::platform;
using namespace ringfall::testing;

namespace {

// Takes the const away without copying any samples: the result refers to the same clip as the
// pointer passed in.
std::shared_ptr<AudioClip> AsResource(std::shared_ptr<const AudioClip> clip) {
  return std::const_pointer_cast<AudioClip>(std::move(clip));
}

// The game's sounds, plus test tones under "Sounds/tone<hz>", on a loopback device.
class SoundManagerTest : public EngineTest {
 protected:
  // Every run with the same sounds.
  void PrepareRun() override {
    // The audio system takes ownership of the device, so the fixture keeps a plain pointer to it.
    // That pointer belongs to one run and is set again whenever a run is prepared.
    auto loopback = AudioDevice::OpenLoopback(kAudioRate, 1);
    ASSERT_TRUE(loopback);
    device = AudioSystem::UseDevice(*engine, std::move(loopback)).Device();
    content::RegisterSounds(engine->resources());
    for (float hz : {440.f, 660.f}) AddTone(hz);
  }
  // Without a key the name comes from the whole hertz, so 440.f becomes "Sounds/tone440". Adding
  // under a key that exists replaces the resource, which the cache test relies on.
  void AddTone(float hz, const std::string& key = "") {
    engine->resources().Add<AudioClip>("Sounds/" + (key.empty() ? "tone" + std::to_string(int(hz)) : key),
                                       AsResource(SineClip(hz, 1.f, 0.4f)));
  }
  // Rounds to the nearest sample count, because a product such as 0.1f times the rate can land
  // just below a whole number and would lose a sample if cut.
  std::vector<float> Render(float seconds) {
    return device->Render(static_cast<int>(std::lround(seconds * kAudioRate)));
  }
  // Clears what earlier plays left running, so that the next isPlaying check sees just the play
  // that follows it.
  void StopAll(SoundManager* m) {
    for (AudioSource* s : {m->SfxSource(), m->MusicSource(), m->FireSource()}) s->Stop();
  }

  AudioDevice* device = nullptr;
};

// The manager's sources are told apart by their order on the object. The fire source waits at
// volume 0 with its clip set, ready for a fade to start from silence.
TEST_F(SoundManagerTest, FirstUseMakesThreeSourcesAndSetsUpTheFireLoop) {
  SoundManager* m = SoundManager::Instance();
  ASSERT_NE(m, nullptr);
  std::vector<AudioSource*> sources = m->gameObject()->GetComponents<AudioSource>();
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(m->SfxSource(), sources[0]);
  EXPECT_EQ(m->MusicSource(), sources[1]);
  EXPECT_EQ(m->FireSource(), sources[2]);
  AudioSource* fire = m->FireSource();
  ASSERT_NE(fire->clip(), nullptr);
  EXPECT_EQ(fire->clip()->Name(), "fire");
  EXPECT_TRUE(fire->loop());
  EXPECT_EQ(fire->volume(), 0.f);
  EXPECT_FALSE(fire->isPlaying());
  EXPECT_EQ(m->SfxSource()->clip(), nullptr);
}

// With fewer than three authored sources the manager adds three of its own and uses those: two
// authored give five in all, used from index 2. With three or more it takes the first three, so a
// fourth stays unused.
TEST_F(SoundManagerTest, AnAuthoredObjectKeepsItsFirstThreeSourcesOnlyWhenItHasThree) {
  struct Case {
    int authored;
    size_t total;
    size_t firstUsed;
  };
  for (Case c : {Case{1, 4, 1}, Case{2, 5, 2}, Case{3, 3, 0}, Case{4, 4, 0}}) {
    Restart();
    GameObject* go = CreateObject("Sound");
    for (int i = 0; i < c.authored; ++i) go->AddComponent<AudioSource>()->SetPitch(0.5f + 0.1f * i);
    auto* m = go->AddComponent<SoundManager>();
    EXPECT_EQ(SoundManager::Instance(), m);
    std::vector<AudioSource*> sources = go->GetComponents<AudioSource>();
    ASSERT_EQ(sources.size(), c.total) << c.authored;
    EXPECT_EQ(m->SfxSource(), sources[c.firstUsed]) << c.authored;
    EXPECT_EQ(m->MusicSource(), sources[c.firstUsed + 1]) << c.authored;
    EXPECT_EQ(m->FireSource(), sources[c.firstUsed + 2]) << c.authored;
    // An authored fire source is left as it was made.
    EXPECT_EQ(m->FireSource()->clip() == nullptr, c.firstUsed == 0) << c.authored;
  }
}

TEST_F(SoundManagerTest, EachGameSoundPlaysOnTheSourceItsRulesSay) {
  // The game's keys with the pitch each is played at; "jump" rises with the rings.
  struct Case {
    const char* key;
    float pitch;
  };
  const Case cases[] = {{"jump", 1.1f},    {"combo", 1.f},           {"broken", 1.f},  {"hop", 1.f},
                        {"obstacle", 1.f}, {"level_completed", 1.f}, {"new_item", 1.f}};
  SoundManager* m = SoundManager::Instance();
  AudioSource* sfx = m->SfxSource();
  AudioSource* music = m->MusicSource();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Neither 1.25 nor 0.8 is a pitch from the table, so a source the play left alone can be told
    // from one it set.
    sfx->SetPitch(1.25f);
    music->SetPitch(0.8f);
    m->PlaySFX(c.key, c.pitch);
    const bool onMusic = c.pitch == 1.f;  // a first play at exactly 1 goes out on the music source
    EXPECT_EQ(music->isPlaying(), onMusic);
    EXPECT_EQ(sfx->isPlaying(), !onMusic);
    EXPECT_EQ(sfx->pitch(), onMusic ? 1.25f : c.pitch);
    EXPECT_EQ(music->pitch(), 0.8f) << "the music source keeps its pitch";
    EXPECT_GT(Rms(Render(0.05f)), 0.01f) << "heard";
    StopAll(m);

    m->PlaySFX(c.key, c.pitch);  // cached now: always the effects source, at the given pitch
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(sfx->isPlaying());
    EXPECT_EQ(sfx->pitch(), c.pitch);
    StopAll(m);
  }
  // Every key was played twice, so seven entries show that a repeated play adds nothing to the
  // cache.
  EXPECT_EQ(m->Dict().size(), std::size(cases));
}

TEST_F(SoundManagerTest, TheFirstPlayAtPitchOneIsHeardAtTheMusicSourcesPitch) {
  SoundManager* m = SoundManager::Instance();
  m->MusicSource()->SetPitch(0.75f);
  m->PlaySFX("tone440", 1.f);
  // The given pitch of 1 is not applied on the music source: 440 Hz at that source's 0.75 is heard
  // as 330 Hz. The second play finds the clip cached, goes to the effects source and sounds at 440
  // Hz.
  EXPECT_NEAR(Frequency(Render(0.1f)), 330.f, 3.f);
  StopAll(m);
  m->PlaySFX("tone440", 1.f);
  EXPECT_NEAR(Frequency(Render(0.1f)), 440.f, 3.f);
}

TEST_F(SoundManagerTest, JumpsRiseRingByRingAndOverlap) {
  SoundManager* m = SoundManager::Instance();
  float previous = 0.f;
  for (float pitch : {1.1f, 1.2f, 1.3f, 1.4f}) {
    m->PlaySFX("tone440", pitch);
    // Each new play sets the one source's pitch, so the earlier jumps follow it up.
    const float heard = Frequency(Render(0.05f));
    // The steps are 484, 528, 572 and 616 Hz. Had an earlier jump kept its own pitch, the mix
    // would hold several tones and not one clear frequency.
    EXPECT_NEAR(heard, 440.f * pitch, 4.f);
    EXPECT_GT(heard, previous);
    previous = heard;
  }
  EXPECT_EQ(device->ActiveOneShots(), 4u) << "no jump cut another off";
  // A different clip at the same pitch joins the jumps still sounding, so the mix holds 616 Hz and
  // 924 Hz together.
  m->PlaySFX("tone660", 1.4f);
  std::vector<float> both = Render(0.1f);
  EXPECT_GT(ToneAmplitude(both, 440.f * 1.4f), 0.3f);
  EXPECT_GT(ToneAmplitude(both, 660.f * 1.4f), 0.3f);
}

TEST_F(SoundManagerTest, WithEffectsOffNothingIsPlayedLoadedOrLogged) {
  Preference::Instance()->SetSfxOn(false);
  Restart();  // the player's switch was stored: the next run starts with effects off
  int loads = 0;
  // The factory runs when the clip is loaded, so its counter shows whether a play got as far as
  // the resources.
  engine->resources().AddFactory<AudioClip>("Sounds/counted", [&] {
    ++loads;
    return AsResource(SineClip(440.f, 0.2f));
  });
  SoundManager* m = SoundManager::Instance();
  LogCapture logs;
  // The missing key matters here: it would log an error if the switch were read after the lookup.
  for (const char* key : {"jump", "counted", "no_such_sound"}) m->PlaySFX(key, 1.2f);
  m->PlayFire(true);
  EXPECT_EQ(loads, 0);
  EXPECT_TRUE(m->Dict().empty());
  EXPECT_TRUE(logs.Entries().empty());
  EXPECT_EQ(device->ActiveOneShots(), 0u);
  EXPECT_FALSE(m->FireSource()->isPlaying());
  EXPECT_LT(Rms(Render(0.1f)), 1e-6f);

  Preference::Instance()->SetSfxOn(true);  // read at every call
  m->PlaySFX("counted", 1.2f);
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(m->SfxSource()->isPlaying());
}

TEST_F(SoundManagerTest, AClipIsLoadedOnceAndPlayedFromTheCacheAfter) {
  SoundManager* m = SoundManager::Instance();
  m->Serialize();
  EXPECT_TRUE(m->Dict().empty());
  m->PlaySFX("tone440", 1.5f);
  StopAll(m);
  // The new clip under the old key is 660 Hz, so hearing 440 Hz below proves that the play came
  // from the cache.
  AddTone(660.f, "tone440");  // the resource changes; the manager keeps what it loaded
  m->PlaySFX("tone440", 1.f);
  EXPECT_NEAR(Frequency(Render(0.1f)), 440.f, 3.f);
  m->PlaySFX("tone440", 1.2f);
  m->Serialize();  // leaves a cache that exists alone
  EXPECT_EQ(m->Dict().size(), 1u);
}

TEST_F(SoundManagerTest, AKeyWithoutAClipLogsOnEveryCallAndIsTriedAgain) {
  SoundManager* m = SoundManager::Instance();
  {
    LogCapture logs;
    m->PlaySFX("chime", 1.3f);
    m->PlaySFX("chime", 1.f);
    EXPECT_EQ(logs.Count(LogLevel::Error, "Sounds/chime not exist"), 2);
    EXPECT_EQ(logs.Entries().size(), 2u);
  }
  EXPECT_FALSE(m->SfxSource()->isPlaying());
  EXPECT_FALSE(m->MusicSource()->isPlaying());
  EXPECT_EQ(m->Dict().count("chime"), 0u);

  // The failed tries left no cache entry, so this play still counts as a first one and at pitch 1
  // goes out on the music source.
  AddTone(440.f, "chime");  // the clip turns up: this is its first load
  m->PlaySFX("chime", 1.f);
  EXPECT_TRUE(m->MusicSource()->isPlaying());
}

TEST_F(SoundManagerTest, FireFadesInPlaysOnAndFadesOutToAStop) {
  SoundManager* m = SoundManager::Instance();
  AudioSource* fire = m->FireSource();
  m->PlayFire(true);
  EXPECT_TRUE(fire->isPlaying());
  Frames(9);  // 0.15 s
  EXPECT_GT(fire->volume(), 0.2f);
  EXPECT_LT(fire->volume(), 1.f);
  Frames(9);  // 0.3 s
  // The exact comparison holds because the fade ends on its target, not merely near it.
  EXPECT_EQ(fire->volume(), 1.f);
  Frames(120);
  EXPECT_TRUE(fire->isPlaying()) << "the loop goes on";
  EXPECT_GT(Rms(Render(0.2f)), 0.02f);

  m->PlayFire(false);
  // Half a second in, the fire is still audible: fading out takes longer than fading in, which was
  // complete after 0.3 s. The source stops once the volume has reached 0.
  Frames(30);
  EXPECT_TRUE(fire->isPlaying());
  EXPECT_GT(fire->volume(), 0.f);
  Frames(30);  // 1 s
  EXPECT_EQ(fire->volume(), 0.f);
  EXPECT_FALSE(fire->isPlaying());
  EXPECT_LT(Rms(Render(0.1f)), 1e-6f);
}

TEST_F(SoundManagerTest, FireRelitWhileFadingOutKeepsBurning) {
  SoundManager* m = SoundManager::Instance();
  AudioSource* fire = m->FireSource();
  m->PlayFire(true);
  Frames(30);
  m->PlayFire(false);
  // This is the middle of the fade-out, as the test above shows. Relighting has to cancel the stop
  // waiting at its end, or the fire would fall silent within the 60 frames that follow.
  Frames(30);
  m->PlayFire(true);
  Frames(60);
  EXPECT_TRUE(fire->isPlaying());
  EXPECT_EQ(fire->volume(), 1.f);
}

TEST_F(SoundManagerTest, SwitchingFireOffWhileEffectsAreOffLeavesItBurning) {
  SoundManager* m = SoundManager::Instance();
  m->PlayFire(true);
  Frames(20);
  Preference::Instance()->SetSfxOn(false);
  m->PlayFire(false);
  // PlayFire reads the effects switch for both directions, so the call above starts no fade.
  // Ninety frames are longer than a whole fade-out, yet the volume is still 1.
  Frames(90);
  EXPECT_TRUE(m->FireSource()->isPlaying());
  EXPECT_EQ(m->FireSource()->volume(), 1.f);
}

TEST_F(SoundManagerTest, FireFadeEndsQuietlyWhenTheManagerGoes) {
  SoundManager* m = SoundManager::Instance();
  m->PlayFire(true);
  Frames(20);
  m->PlayFire(false);
  // The object goes while its fade-out is still due to run, and the frames after it must not touch
  // the destroyed source. Instance then gives null and does not make a second manager.
  Destroy(m->gameObject());
  Frames(90);
  LogCapture logs;
  EXPECT_EQ(SoundManager::Instance(), nullptr);
  EXPECT_LT(Rms(Render(0.1f)), 1e-6f);
}

TEST_F(SoundManagerTest, MusicFollowsItsOptionAndStartsAKeyOnce) {
  SoundManager* m = SoundManager::Instance();
  AudioSource* sfx = m->SfxSource();
  AudioSource* music = m->MusicSource();
  m->PlayMusic("tone440", true, 0.f);
  EXPECT_FALSE(m->MusicPlaying()) << "a fresh install has music off (the tuning default)";
  EXPECT_EQ(device->ActiveOneShots(), 0u);

  Preference::Instance()->SetMusicOn(true);
  m->PlayMusic("tone440", true, 2.f);
  // The key is already the current one, so the call is ignored although its other arguments
  // differ.
  m->PlayMusic("tone440", false, 0.f);
  EXPECT_TRUE(m->MusicPlaying());
  EXPECT_EQ(device->ActiveOneShots(), 1u) << "the same key starts once";
  EXPECT_TRUE(sfx->isPlaying()) << "loaded now: on the effects source";
  EXPECT_FALSE(music->isPlaying());

  m->StopMusic();
  EXPECT_FALSE(m->MusicPlaying());
  // The first play went out on the effects source, so the test silences that source itself before
  // looking at the next play.
  sfx->Stop();
  // Music picks its source the opposite way to effects at pitch 1: a fresh load plays on the
  // effects source, a cached clip on the music source.
  m->PlayMusic("tone440", true, 0.f);
  EXPECT_TRUE(music->isPlaying()) << "cached: on the music source";
  m->SetLoopMusic(true);
  EXPECT_TRUE(music->loop());
  m->StopMusic();
  EXPECT_FALSE(music->isPlaying());
  m->ResumeMusic();  // the music source has no clip of its own: nothing to resume
  EXPECT_FALSE(music->isPlaying());

  LogCapture logs;
  m->PlayMusic("anthem", true, 0.f);
  EXPECT_EQ(logs.Count(LogLevel::Error, "Sounds/anthem not exist"), 1);
  EXPECT_TRUE(m->MusicPlaying()) << "a missing clip keeps the new key";
}

}  // namespace
