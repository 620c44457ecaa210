#include "content/GameSounds.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/Synth.h"

namespace ringfall {

using namespace platform::Synth;

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr float Rate = static_cast<float>(SampleRate);
// Every clip keeps 1 dB of headroom.
constexpr float PeakCeiling = 0.89f;

float TimeOf(std::size_t i) { return static_cast<float>(i) / Rate; }

std::vector<float> Silence(float seconds) { return std::vector<float>(static_cast<std::size_t>(Frames(seconds))); }

// Struck bar: mostly the fundamental with a little octave and twelfth.
constexpr Partial Mallet[] = {{1.f, 1.f, 1.f}, {2.f, 0.35f, 0.5f}, {3.f, 0.12f, 0.35f}, {4.f, 0.05f, 0.25f}};
// Small bell: bright harmonics plus a slightly sharp partial for shimmer.
constexpr Partial Bell[] = {
    {1.f, 1.f, 1.f}, {2.f, 0.45f, 0.6f}, {3.f, 0.2f, 0.4f}, {4.16f, 0.1f, 0.3f}, {1.004f, 0.25f, 0.9f}};
// Brass-like stack of harmonics for the fanfare.
constexpr Partial Brass[] = {
    {1.f, 1.f, 1.f}, {2.f, 0.5f, 0.8f}, {3.f, 0.33f, 0.6f}, {4.f, 0.2f, 0.5f}, {5.f, 0.12f, 0.4f}};
constexpr Partial Sine[] = {{1.f, 1.f, 1.f}};
constexpr Partial Glint[] = {{1.f, 1.f, 1.f}, {1.51f, 0.4f, 0.6f}};

// A soft blip whose pitch glides up an octave in its first few hundredths of a
// second. The game raises it further, ring by ring, through the voice's pitch.
std::vector<float> Jump() {
  std::vector<float> s = Silence(0.2f);
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(i);
    const double hz = 330.0 * std::pow(2.0, 1.0 - std::exp(-t / 0.03));
    phase += TwoPi * hz / SampleRate;
    const double wave = std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
    s[i] = static_cast<float>(wave) * Pluck(t, 0.004f, 0.07f);
  }
  NormalizeLoudness(s, -12.f, PeakCeiling);
  FadeEdges(s, 0.f, 0.02f);
  return s;
}

// A light tick of wood: three quickly damped modes over a tiny noise click.
std::vector<float> Hop() {
  std::vector<float> s = Silence(0.1f);
  constexpr Partial Wood[] = {{1.f, 1.f, 1.f}, {2.48f, 0.5f, 0.4f}, {3.92f, 0.25f, 0.24f}};
  AddTone(s, 0.f, 1250.f, 1.f, 0.001f, 0.025f, Wood);
  Noise noise(0x4f9a1u);
  Biquad band = Biquad::BandPass(2500.f, 0.9f);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] += 0.6f * band.Process(noise.Next()) * Pluck(TimeOf(i), 0.0008f, 0.003f);
  NormalizeLoudness(s, -15.f, PeakCeiling, 0.02f);
  FadeEdges(s, 0.f, 0.015f);
  return s;
}

// Glass giving way: a bright noise burst, the ring of the pane (inharmonic
// partials) and shards tinkling down over the first third of a second.
std::vector<float> Broken() {
  std::vector<float> s = Silence(0.6f);
  Noise noise(0xb40e2u);
  Biquad hiss = Biquad::HighPass(2800.f, 0.7f);
  Biquad crunch = Biquad::BandPass(5500.f, 1.2f);
  Biquad body = Biquad::BandPass(1400.f, 0.8f);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(i);
    s[i] += 0.9f * hiss.Process(noise.Next()) * Pluck(t, 0.0015f, 0.08f);
    s[i] += 0.6f * crunch.Process(noise.Next()) * Pluck(t, 0.001f, 0.05f);
    s[i] += 0.5f * body.Process(noise.Next()) * Pluck(t, 0.001f, 0.025f);
  }
  constexpr Partial Pane[] = {{1.f, 0.3f, 1.f}, {2.32f, 0.28f, 0.8f}, {4.25f, 0.18f, 0.6f}, {6.63f, 0.1f, 0.45f}};
  AddTone(s, 0.f, 1720.f, 1.f, 0.002f, 0.12f, Pane);
  for (int k = 0; k < 24; ++k) {
    const float u = noise.Range(0.f, 1.f);
    const float start = 0.02f + 0.42f * u * u;  // denser at the start
    const float amp = 0.3f * (1.f - start / 0.5f) * noise.Range(0.5f, 1.f);
    AddTone(s, start, noise.Range(3000.f, 9500.f), amp, 0.0005f, noise.Range(0.01f, 0.03f), Glint);
  }
  NormalizeLoudness(s, -10.f, PeakCeiling);
  FadeEdges(s, 0.f, 0.06f);
  return s;
}

// Two bell notes a fifth apart, the second a beat later and brighter.
std::vector<float> Combo() {
  std::vector<float> s = Silence(0.75f);
  AddTone(s, 0.f, 1046.50f, 0.8f, 0.003f, 0.22f, Bell);  // C6
  AddTone(s, 0.1f, 1567.98f, 1.f, 0.003f, 0.3f, Bell);   // G6
  NormalizeLoudness(s, -12.f, PeakCeiling);
  FadeEdges(s, 0.f, 0.08f);
  return s;
}

// A dull, low thud with a falling pitch, and a short sour buzz of two
// slightly detuned low saws.
std::vector<float> Obstacle() {
  std::vector<float> s = Silence(0.5f);
  Noise noise(0x0b57au);
  Biquad knock = Biquad::LowPass(700.f, 0.7f);
  Biquad buzzTone = Biquad::LowPass(1100.f, 0.7f);
  double thud = 0, sawA = 0, sawB = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(i);
    thud += TwoPi * (50.0 + 90.0 * std::exp(-t / 0.05)) / SampleRate;
    float body = SoftClip(static_cast<float>(std::sin(thud)) * Pluck(t, 0.002f, 0.13f), 2.f);
    float hit = 0.5f * knock.Process(noise.Next()) * Pluck(t, 0.001f, 0.02f);

    sawA += TwoPi * 98.0 / SampleRate;
    sawB += TwoPi * 104.0 / SampleRate;
    double saw = 0;
    for (int k = 1; k * 104 < 3000; ++k) saw += (std::sin(k * sawA) + std::sin(k * sawB)) / k;
    float buzz = 0.35f * buzzTone.Process(static_cast<float>(saw) * 0.5f) * Pluck(t - 0.015f, 0.01f, 0.12f);
    s[i] = body + hit + buzz;
  }
  NormalizeLoudness(s, -10.f, PeakCeiling);
  FadeEdges(s, 0.f, 0.05f);
  return s;
}

// A rising C major arpeggio on a mallet, landing on a ringing chord.
std::vector<float> LevelCompleted() {
  std::vector<float> s = Silence(1.25f);
  AddTone(s, 0.0f, 523.25f, 0.6f, 0.004f, 0.18f, Mallet);   // C5
  AddTone(s, 0.1f, 659.26f, 0.65f, 0.004f, 0.18f, Mallet);  // E5
  AddTone(s, 0.2f, 783.99f, 0.7f, 0.004f, 0.18f, Mallet);   // G5
  AddTone(s, 0.3f, 1046.50f, 0.9f, 0.004f, 0.55f, Mallet);  // C6
  AddTone(s, 0.3f, 1318.51f, 0.35f, 0.006f, 0.5f, Mallet);  // E6
  AddTone(s, 0.3f, 1567.98f, 0.3f, 0.006f, 0.45f, Mallet);  // G6
  NormalizeLoudness(s, -11.f, PeakCeiling);
  FadeEdges(s, 0.f, 0.15f);
  return s;
}

// Four quick brassy notes up a G major chord, then sparkles high above.
std::vector<float> NewItem() {
  std::vector<float> s = Silence(0.9f);
  AddTone(s, 0.00f, 783.99f, 0.6f, 0.006f, 0.1f, Brass);   // G5
  AddTone(s, 0.07f, 1046.50f, 0.6f, 0.006f, 0.1f, Brass);  // C6
  AddTone(s, 0.14f, 1318.51f, 0.7f, 0.006f, 0.1f, Brass);  // E6
  AddTone(s, 0.21f, 1567.98f, 1.f, 0.006f, 0.35f, Brass);  // G6
  constexpr std::array<float, 5> High = {2093.f, 2637.f, 3136.f, 4186.f, 5274.f};
  Noise noise(0x5ea1cu);
  for (int k = 0; k < 20; ++k) {
    const float start = noise.Range(0.15f, 0.75f);
    const float hz = High[static_cast<std::size_t>(noise.Range(0.f, 4.999f))] * noise.Range(0.998f, 1.002f);
    const float amp = 0.12f * noise.Range(0.5f, 1.f) * (1.f - 0.5f * (start - 0.15f) / 0.6f);
    AddTone(s, start, hz, amp, 0.001f, noise.Range(0.03f, 0.07f), Sine);
  }
  NormalizeLoudness(s, -12.f, PeakCeiling);
  FadeEdges(s, 0.f, 0.1f);
  return s;
}

// A coin landing in the wallet: two bright bell strokes a fourth apart.
std::vector<float> Coin() {
  std::vector<float> s = Silence(0.4f);
  AddTone(s, 0.00f, 1975.53f, 0.7f, 0.002f, 0.08f, Bell);  // B6
  AddTone(s, 0.06f, 2637.02f, 1.f, 0.002f, 0.16f, Bell);   // E7
  NormalizeLoudness(s, -14.f, PeakCeiling);
  FadeEdges(s, 0.f, 0.05f);
  return s;
}

// Two seconds of a warm, flickering roar with wood crackling in it, made to loop:
// the noise bed is crossfaded into itself, the flicker completes whole cycles,
// and crackles near the end spill over into the start.
std::vector<float> Fire() {
  const int length = Frames(2.f);
  std::vector<float> s(static_cast<std::size_t>(length + Frames(0.25f)));
  Noise noise(0xf13eu);
  Biquad warm1 = Biquad::LowPass(700.f, 0.6f), warm2 = Biquad::LowPass(900.f, 0.7f);
  Biquad rumble = Biquad::LowPass(150.f, 0.7f);
  for (float& x : s) x = 0.8f * warm2.Process(warm1.Process(noise.Next())) + 0.9f * rumble.Process(noise.Next());
  CrossfadeLoop(s, static_cast<int>(s.size()) - length);

  for (int i = 0; i < length; ++i) {
    const double p = TwoPi * i / length;
    s[static_cast<std::size_t>(i)] *= static_cast<float>(0.72 + 0.14 * std::sin(5 * p) + 0.09 * std::sin(9 * p + 1.3) +
                                                         0.05 * std::sin(13 * p + 2.1));
  }

  std::vector<float> crackle(static_cast<std::size_t>(Frames(0.008f)));
  for (int k = 0; k < 60; ++k) {
    const int at = static_cast<int>(noise.Range(0.f, static_cast<float>(length)));
    const bool pop = noise.Range(0.f, 1.f) < 0.15f;
    const float amp = pop ? noise.Range(0.6f, 1.f) : noise.Range(0.15f, 0.4f);
    const float tau = noise.Range(0.0008f, 0.003f);
    Biquad snap = Biquad::BandPass(noise.Range(1800.f, 4500.f), 1.2f);
    for (std::size_t j = 0; j < crackle.size(); ++j)
      crackle[j] = amp * snap.Process(noise.Next() * std::exp(-TimeOf(j) / tau));
    for (std::size_t j = 0; j < crackle.size(); ++j) s[(static_cast<std::size_t>(at) + j) % s.size()] += crackle[j];
  }
  NormalizeLoudness(s, -18.f, PeakCeiling, 0.2f);
  return s;
}

struct Recipe {
  std::string_view key;
  std::vector<float> (*make)();
};

constexpr Recipe Recipes[] = {
    {"jump", Jump},        {"combo", Combo},       {"broken", Broken},
    {"hop", Hop},          {"obstacle", Obstacle}, {"level_completed", LevelCompleted},
    {"new_item", NewItem}, {"fire", Fire},         {"coin", Coin},
};

constexpr std::array<std::string_view, std::size(Recipes)> Keys = [] {
  std::array<std::string_view, std::size(Recipes)> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = Recipes[i].key;
  return keys;
}();

}  // namespace

std::span<const std::string_view> GameSoundKeys() { return Keys; }

platform::AudioClipResult SynthesizeGameSound(std::string_view key) {
  for (const Recipe& r : Recipes)
    if (r.key == key) return ToClip(std::string(key), r.make());
  return {nullptr, "no sound is made for the key \"" + std::string(key) + "\""};
}

}  // namespace ringfall
