/*
 * Synthesizes 16-bit sine clips and measures float sample buffers, so a test can compare what was
 * played with what was rendered. The functions share no state except the sample rate, which turns
 * sample positions into seconds. Frequency and ToneAmplitude therefore hold only for one channel
 * at that rate.
 */
#pragma once
// Test clips and measurements of rendered sound (mono, 44.1 kHz).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace ringfall::testing {

inline constexpr int kAudioRate = 44100;

// A sine tone named "sine<hz>".
inline std::shared_ptr<const platform::AudioClip> SineClip(float hz, float seconds, float amp = 0.5f) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * kAudioRate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(
        std::lround(amp * 32767.0 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kAudioRate)));
  // The name drops any fraction, so 440.5 Hz also gives "sine440".
  return platform::AudioClip::FromInt16("sine" + std::to_string(static_cast<int>(hz)), kAudioRate, 1, std::move(s))
      .clip;
}

inline bool SameSamples(std::span<const std::int16_t> a, std::span<const std::int16_t> b) {
  // With both end iterators given, spans of different length compare unequal instead of being read
  // past the end.
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

inline float Rms(std::span<const float> s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// Frequency from the first and last upward zero crossings (interpolated).
inline float Frequency(std::span<const float> s) {
  double first = -1, last = -1;
  // Starts at -1 because the first crossing only opens the measurement; four crossings span three
  // cycles.
  int cycles = -1;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i - 1] < 0.f && s[i] >= 0.f) {
      // The divisor is below zero here, never zero. Samples -0.25 and 0.75 put the crossing 0.25
      // past i - 1.
      const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
      if (first < 0) first = at;
      last = at;
      ++cycles;
    }
  return cycles > 0 ? static_cast<float>(cycles * kAudioRate / (last - first)) : 0.f;
}

// Amplitude of the `hz` component (Hann-windowed single-bin DFT).
inline float ToneAmplitude(std::span<const float> s, float hz) {
  double re = 0, im = 0, wsum = 0;
  const double n = static_cast<double>(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n);
    const double a = 2 * std::numbers::pi * hz * static_cast<double>(i) / kAudioRate;
    re += w * s[i] * std::cos(a);
    im += w * s[i] * std::sin(a);
    wsum += w;
  }
  // A sine correlates to half its amplitude times the window sum, hence the 2; combining re and im
  // makes the phase irrelevant.
  return static_cast<float>(2 * std::sqrt(re * re + im * im) / wsum);
}

}  // namespace ringfall::testing
