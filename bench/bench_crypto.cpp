// Cost of the save-file cipher: one profile save plus one load, and the raw speed of
// the Rijndael-256 CBC layer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/crypto/Rijndael256.h"
#include "player/Security.h"

namespace {

using ringfall::Security;
using ringfall::platform::crypto::Rijndael256;

// A profile a few levels in, as the save file holds it.
const std::string kProfileRecord =
    R"({"nCoins":50,"ballSkin":"ball_lava","ballSkins":["ball_default","ball_classic","ball_lava","ball_neon",)"
    R"("ball_candy"],"theme":"night","themes":["night","sunset"],"level":12,"score":345})";
constexpr const char* kPass = "bench-pass-phrase";

// Sealing and opening a realistic profile record: two key derivations dominate.
void BM_SealAndOpenProfile(benchmark::State& state) {
  for (auto _ : state) {
    std::string sealed = Security::Encrypt(kProfileRecord, kPass);
    std::string opened = Security::Decrypt(sealed, kPass);
    benchmark::DoNotOptimize(opened.data());
  }
  state.SetLabel(std::to_string(kProfileRecord.size()) + "-byte record");
}
BENCHMARK(BM_SealAndOpenProfile)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_SealProfile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Security::Encrypt(kProfileRecord, kPass));
}
BENCHMARK(BM_SealProfile)->Unit(benchmark::kMicrosecond);

void BM_OpenProfile(benchmark::State& state) {
  std::string sealed = Security::Encrypt(kProfileRecord, kPass);
  for (auto _ : state) benchmark::DoNotOptimize(Security::Decrypt(sealed, kPass));
}
BENCHMARK(BM_OpenProfile)->Unit(benchmark::kMicrosecond);

constexpr size_t kMiB = 1 << 20;

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 131 + seed);
  return v;
}

void BM_Rijndael256CbcEncrypt1MiB(benchmark::State& state) {
  auto key = Pattern(32, 1), iv = Pattern(32, 2), data = Pattern(kMiB, 3);
  Rijndael256 cipher(std::span<const uint8_t, 32>(key.data(), 32));
  for (auto _ : state) {
    cipher.EncryptCbc(std::span<const uint8_t, 32>(iv.data(), 32), data);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMiB));
}
BENCHMARK(BM_Rijndael256CbcEncrypt1MiB)->Unit(benchmark::kMillisecond);

void BM_Rijndael256CbcDecrypt1MiB(benchmark::State& state) {
  auto key = Pattern(32, 1), iv = Pattern(32, 2), data = Pattern(kMiB, 3);
  Rijndael256 cipher(std::span<const uint8_t, 32>(key.data(), 32));
  for (auto _ : state) {
    cipher.DecryptCbc(std::span<const uint8_t, 32>(iv.data(), 32), data);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMiB));
}
BENCHMARK(BM_Rijndael256CbcDecrypt1MiB)->Unit(benchmark::kMillisecond);

}  // namespace
