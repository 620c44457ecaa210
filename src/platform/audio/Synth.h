#pragma once
// Building blocks for sounds made in code: deterministic noise, filters,
// envelopes, additive tones, and the finishing steps that turn a float buffer
// into a clean 16-bit clip (peak level, click-free edges, seamless loops).
// All of it is deterministic: the same calls give the same samples on every machine.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace ringfall::platform::Synth {

inline constexpr int SampleRate = 44100;

// Number of frames in `seconds` at `rate`, rounded to the nearest frame.
int Frames(float seconds, int rate = SampleRate);

// White noise and uniform numbers from a fixed seed (xorshift32).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  // Uniform in [-1, 1).
  float Next();
  // Uniform in [lo, hi).
  float Range(float lo, float hi);

 private:
  std::uint32_t state;
};

// A second-order filter in direct form I (the usual cookbook designs).
class Biquad {
 public:
  static Biquad LowPass(float hz, float q = 0.7071f, int rate = SampleRate);
  static Biquad HighPass(float hz, float q = 0.7071f, int rate = SampleRate);
  // Unity gain at the centre frequency.
  static Biquad BandPass(float hz, float q, int rate = SampleRate);

  float Process(float x);
  void Reset() { x1 = x2 = y1 = y2 = 0.f; }

 private:
  static Biquad Design(int kind, float hz, float q, int rate);
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// 0 → 1 along half a cosine over `duration` seconds; 1 after.
float Ramp(float t, float duration);
// A struck or plucked shape: Ramp attack, then exponential decay with time constant `decay`.
float Pluck(float t, float attack, float decay);
// tanh saturation normalised so that SoftClip(1, drive) == 1.
float SoftClip(float x, float drive);

// One sine partial of a tone: frequency ratio to the tone's pitch, amplitude,
// and its decay as a fraction of the tone's decay.
struct Partial {
  float ratio = 1.f;
  float amp = 1.f;
  float decayScale = 1.f;
};

// Mixes a tone into `buffer` from `start` seconds: the partials of `hz`, each
// shaped by Pluck(attack, decay * decayScale). Stops where it has died away.
void AddTone(std::vector<float>& buffer, float start, float hz, float amp, float attack, float decay,
             std::span<const Partial> partials, int rate = SampleRate);

float Peak(std::span<const float> samples);
// Scales the buffer so that its largest sample has magnitude `peak`.
void Normalize(std::vector<float>& samples, float peak);
// Level by loudness rather than by peak: scales the buffer so that its loudest
// `window` (RMS over that many seconds) sits at `rmsDb` dBFS, or lower if its
// peak would pass `maxPeak`. Returns the peak after scaling.
float NormalizeLoudness(std::vector<float>& samples, float rmsDb, float maxPeak, float window = 0.05f,
                        int rate = SampleRate);
// Half-cosine fades over the first `fadeIn` and last `fadeOut` seconds, so the
// sound starts and ends at exact zero.
void FadeEdges(std::vector<float>& samples, float fadeIn, float fadeOut, int rate = SampleRate);
// Makes a loop of `samples.size() - overlap` frames whose end runs on into its
// start: the last `overlap` frames are crossfaded (equal power) into the first
// ones and dropped. Meant for noise-like sounds.
void CrossfadeLoop(std::vector<float>& samples, int overlap);

// A 16-bit mono clip of the samples (clamped to [-1, 1]).
AudioClipResult ToClip(std::string name, std::span<const float> samples, int rate = SampleRate);

}  // namespace ringfall::platform::Synth
