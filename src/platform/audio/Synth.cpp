/*
 * Generates and shapes mono float samples, then converts them to a 16-bit clip. Noise and filters
 * produce or change one sample per call and carry state between calls, while the envelope
 * functions depend only on their arguments. AddTone mixes into an existing buffer, so tones can be
 * layered before levelling, edge fades or loop making. ToClip comes last, because it clamps
 * whatever still exceeds full scale.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace ringfall::platform::Synth {

namespace {
constexpr double TwoPi = 6.283185307179586;
}

// Multiplies in double and rounds, so 0.05 s at 44100 gives 2205 frames instead of losing one to
// truncation.
int Frames(float seconds, int rate) { return static_cast<int>(std::lround(static_cast<double>(seconds) * rate)); }

// The shifts and xors never turn a non-zero state into zero, which would stick there. The top 24
// bits fit a float exactly: 0 maps to -1 and 16777215 to just under 1.
float Noise::Next() {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<float>(state >> 8) * (2.f / 16777216.f) - 1.f;
}

float Noise::Range(float lo, float hi) { return lo + (hi - lo) * (Next() + 1.f) * 0.5f; }

namespace {
struct Coefficients {
  double b0, b1, b2, a0, a1, a2;
};

// Returns the coefficients before division by a0. Any kind other than 0 or 1 selects the
// band-pass.
Coefficients Cookbook(int kind, float hz, float q, int rate) {
  // The clamp keeps w between 0 and pi, so sin(w) and therefore alpha stay positive and the filter
  // stays stable. At 44100 the highest usable frequency is 21609 Hz.
  const double w = TwoPi * std::clamp(static_cast<double>(hz), 1.0, rate * 0.49) / rate;
  const double cw = std::cos(w), alpha = std::sin(w) / (2.0 * std::max(q, 0.05f));
  switch (kind) {
    case 0:  // low-pass
      return {(1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha};
    case 1:  // high-pass
      return {(1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha};
    default:  // band-pass, 0 dB peak
      return {alpha, 0, -alpha, 1 + alpha, -2 * cw, 1 - alpha};
  }
}
}  // namespace

Biquad Biquad::Design(int kind, float hz, float q, int rate) {
  Coefficients c = Cookbook(kind, hz, q, rate);
  Biquad f;
  // Dividing by a0 here saves Process a division per sample; a0 is 1 + alpha, so it is never zero.
  f.b0 = static_cast<float>(c.b0 / c.a0);
  f.b1 = static_cast<float>(c.b1 / c.a0);
  f.b2 = static_cast<float>(c.b2 / c.a0);
  f.a1 = static_cast<float>(c.a1 / c.a0);
  f.a2 = static_cast<float>(c.a2 / c.a0);
  return f;
}

Biquad Biquad::LowPass(float hz, float q, int rate) { return Design(0, hz, q, rate); }
Biquad Biquad::HighPass(float hz, float q, int rate) { return Design(1, hz, q, rate); }
Biquad Biquad::BandPass(float hz, float q, int rate) { return Design(2, hz, q, rate); }

// The output depends on the two previous inputs and outputs, so each signal needs its own filter,
// or a Reset before reuse. The older history values must be shifted before the newer ones are
// overwritten.
float Biquad::Process(float x) {
  float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

float Ramp(float t, float duration) {
  if (t <= 0.f) return 0.f;
  // Also catches a zero duration, so the division below never sees one. Within the ramp, a quarter
  // of the duration gives about 0.15 and half gives 0.5.
  if (t >= duration) return 1.f;
  return 0.5f - 0.5f * static_cast<float>(std::cos(TwoPi * 0.5 * t / duration));
}

float Pluck(float t, float attack, float decay) {
  if (t <= 0.f) return 0.f;
  // The decay is held at 1 until the attack ends, so the two parts meet without a step. With
  // attack 0.01 and decay 0.1, t = 0.11 gives about 0.37.
  return Ramp(t, attack) * std::exp(-std::max(t - attack, 0.f) / decay);
}

// Drive must be non-zero, or the result is 0 / 0. With drive 2, an input of 0.5 gives about 0.79.
float SoftClip(float x, float drive) { return std::tanh(x * drive) / std::tanh(drive); }

void AddTone(std::vector<float>& buffer, float start, float hz, float amp, float attack, float decay,
             std::span<const Partial> partials, int rate) {
  // A negative start is moved to frame 0, and the buffer is never grown: whatever passes its end
  // is cut.
  const int first = std::max(Frames(start, rate), 0);
  for (const Partial& p : partials) {
    const float tau = decay * p.decayScale;
    const double f = static_cast<double>(hz) * p.ratio;
    if (f >= rate * 0.45) continue;  // would fold back as a stray tone
    // Stop about 9 time constants in (amplitude below 1e-4 of its peak).
    const int last = std::min(static_cast<int>(buffer.size()), first + Frames(attack + 9.f * tau, rate));
    for (int i = first; i < last; ++i) {
      // Time comes from the frame index instead of a running sum, so rounding errors do not build
      // up over a long tone.
      const float t = static_cast<float>(i - first) / static_cast<float>(rate);
      buffer[static_cast<std::size_t>(i)] +=
          amp * p.amp * Pluck(t, attack, tau) * static_cast<float>(std::sin(TwoPi * f * t));
    }
  }
}

float Peak(std::span<const float> samples) {
  float peak = 0.f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

void Normalize(std::vector<float>& samples, float peak) {
  const float current = Peak(samples);
  // Silence is left as it is, which also avoids dividing by zero.
  if (current <= 0.f) return;
  const float gain = peak / current;
  for (float& s : samples) s *= gain;
}

float NormalizeLoudness(std::vector<float>& samples, float rmsDb, float maxPeak, float window, int rate) {
  const std::size_t n = samples.size();
  const std::size_t w = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(Frames(window, rate), 1)), 1, n);
  if (n == 0) return 0.f;
  // Running sum of squares over a sliding window.
  double sum = 0, loudest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sum += static_cast<double>(samples[i]) * samples[i];
    // Drops the sample that has just left the window. With w = 2 and samples 0.5, 0.5, 0, the full
    // windows average 0.25 and 0.125, so the loudest RMS is 0.5.
    if (i >= w) sum -= static_cast<double>(samples[i - w]) * samples[i - w];
    if (i + 1 >= w) loudest = std::max(loudest, sum / static_cast<double>(w));
  }
  const float peak = Peak(samples);
  if (loudest <= 0.0 || peak <= 0.f) return 0.f;
  // Decibels become an amplitude: -20 dB is 0.1, so a loudest RMS of 0.2 needs a gain of 0.5. With
  // a peak of 1 and maxPeak 0.4, the next line lowers that to 0.4.
  float gain = static_cast<float>(std::pow(10.0, rmsDb / 20.0) / std::sqrt(loudest));
  gain = std::min(gain, maxPeak / peak);
  for (float& s : samples) s *= gain;
  return peak * gain;
}

void FadeEdges(std::vector<float>& samples, float fadeIn, float fadeOut, int rate) {
  const int n = static_cast<int>(samples.size());
  const int in = std::min(Frames(fadeIn, rate), n);
  // Counting from the end over out - 1 steps gives the fade's earliest sample a gain of 1. A
  // one-frame fade still yields zero, because Ramp tests t before the duration.
  const int out = std::min(Frames(fadeOut, rate), n);
  for (int i = 0; i < in; ++i)
    samples[static_cast<std::size_t>(i)] *= Ramp(static_cast<float>(i), static_cast<float>(in));
  // The last sample lands on exactly zero.
  for (int i = 0; i < out; ++i)
    samples[static_cast<std::size_t>(n - 1 - i)] *= Ramp(static_cast<float>(i), static_cast<float>(out - 1));
}

void CrossfadeLoop(std::vector<float>& samples, int overlap) {
  const int total = static_cast<int>(samples.size());
  // At most half the buffer may overlap, so the tail being read is never part of the head being
  // written.
  overlap = std::clamp(overlap, 0, total / 2);
  const int length = total - overlap;
  // Frame `length - 1` is followed, on wrapping, by frame 0, which now starts as
  // frame `length` of the original: the join is the original's own continuation.
  for (int i = 0; i < overlap; ++i) {
    // Sine and cosine gains have squares that add up to 1, which keeps the power of unrelated
    // signals steady. With an overlap of 2, the head's gains are about 0.38 and 0.92.
    const double w = (i + 0.5) / overlap * (TwoPi / 4);
    const float in = static_cast<float>(std::sin(w)), out = static_cast<float>(std::cos(w));
    auto& head = samples[static_cast<std::size_t>(i)];
    head = head * in + samples[static_cast<std::size_t>(length + i)] * out;
  }
  samples.resize(static_cast<std::size_t>(length));
}

AudioClipResult ToClip(std::string name, std::span<const float> samples, int rate) {
  // Scaling by 32767 keeps both signs symmetric: 1.2 clamps to 32767, -1 becomes -32767 and 0.5
  // becomes 16384.
  std::vector<std::int16_t> pcm(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
  return AudioClip::FromInt16(std::move(name), rate, 1, std::move(pcm));
}

}  // namespace ringfall::platform::Synth
