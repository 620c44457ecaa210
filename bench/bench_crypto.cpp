// Cost of the save-file cipher: one profile save plus one load, and the raw speed of
// the Rijndael-256 CBC layer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/crypto/Rijndael256.h"
#include "player/Security.h"

#if RINGFALL_HAVE_MCRYPT
#include <mcrypt.h>

#include <cstring>
#endif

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
  // The label shows the record's size beside the timing, so a change in time can be set against a
  // change in the record's length.
  state.SetLabel(std::to_string(kProfileRecord.size()) + "-byte record");
}
// Ten repetitions are reported only as aggregates such as mean, median and deviation, which shows
// how far the runs scatter.
BENCHMARK(BM_SealAndOpenProfile)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_SealProfile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Security::Encrypt(kProfileRecord, kPass));
}
BENCHMARK(BM_SealProfile)->Unit(benchmark::kMicrosecond);

void BM_OpenProfile(benchmark::State& state) {
  // Sealing happens once, before the loop, so the timing holds only the opening. Every pass opens
  // the same sealed text.
  std::string sealed = Security::Encrypt(kProfileRecord, kPass);
  for (auto _ : state) benchmark::DoNotOptimize(Security::Decrypt(sealed, kPass));
}
BENCHMARK(BM_OpenProfile)->Unit(benchmark::kMicrosecond);

// 1,048,576 bytes, which is exactly 32,768 blocks of 32 bytes, so the CBC calls below need no
// padding.
constexpr size_t kMiB = 1 << 20;

// Fills n bytes with a repeatable sequence, each value cut to its low eight bits: seed 1 gives 1,
// 132, then 7 (263 - 256). As 131 is odd, the sequence runs through all 256 byte values before it
// repeats. Different seeds keep the key, the IV and the data distinct while every run gets the
// same input.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 131 + seed);
  return v;
}

void BM_Rijndael256CbcEncrypt1MiB(benchmark::State& state) {
  auto key = Pattern(32, 1), iv = Pattern(32, 2), data = Pattern(kMiB, 3);
  // The cipher is built from its key outside the loop, so that construction is not part of the
  // throughput.
  Rijndael256 cipher(std::span<const uint8_t, 32>(key.data(), 32));
  for (auto _ : state) {
    // Encryption works in place: each pass encrypts the output of the one before, and no copy of
    // the buffer is timed.
    cipher.EncryptCbc(std::span<const uint8_t, 32>(iv.data(), 32), data);
    // Makes the compiler treat the written buffer as observed, so the work cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMiB));
}
BENCHMARK(BM_Rijndael256CbcEncrypt1MiB)->Unit(benchmark::kMillisecond);

void BM_Rijndael256CbcDecrypt1MiB(benchmark::State& state) {
  auto key = Pattern(32, 1), iv = Pattern(32, 2), data = Pattern(kMiB, 3);
  Rijndael256 cipher(std::span<const uint8_t, 32>(key.data(), 32));
  for (auto _ : state) {
    // The buffer never held real cipher text, which does not matter: CBC decryption accepts any
    // whole number of blocks, and nothing here checks the result.
    cipher.DecryptCbc(std::span<const uint8_t, 32>(iv.data(), 32), data);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMiB));
}
BENCHMARK(BM_Rijndael256CbcDecrypt1MiB)->Unit(benchmark::kMillisecond);

#if RINGFALL_HAVE_MCRYPT
// libmcrypt's Rijndael-256 in CBC mode on the same data: the figure ours is held to.
// The two must agree on the cipher text before either is timed.
void ReferenceCbc(benchmark::State& state, bool decrypt) {
  auto key = Pattern(32, 1), iv = Pattern(32, 2), data = Pattern(kMiB, 3);
  // The casts are there because libmcrypt takes its names as non-const char pointers. The null
  // directories leave the module search to the library's defaults.
  MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr, const_cast<char*>("cbc"), nullptr);
  if (td == MCRYPT_FAILED) {
    state.SkipWithError("libmcrypt has no rijndael-256");
    return;
  }
  // The check runs on two copies, so the timed loop starts from the untouched pattern.
  std::vector<uint8_t> ours = data, theirs = data;
  Rijndael256 cipher(std::span<const uint8_t, 32>(key.data(), 32));
  cipher.EncryptCbc(std::span<const uint8_t, 32>(iv.data(), 32), ours);
  mcrypt_generic_init(td, key.data(), 32, iv.data());
  mcrypt_generic(td, theirs.data(), static_cast<int>(theirs.size()));
  mcrypt_generic_deinit(td);
  if (ours != theirs) {
    state.SkipWithError("libmcrypt's rijndael-256 gives another cipher text");
    // The module was opened above, so this early exit has to close it as well.
    mcrypt_module_close(td);
    return;
  }
  for (auto _ : state) {
    // Each pass ends with a deinit, so the key and IV must be set again before the next. This also
    // restarts the chain from the same IV, and it puts libmcrypt's key setup inside the timed
    // region.
    mcrypt_generic_init(td, key.data(), 32, iv.data());
    if (decrypt)
      mdecrypt_generic(td, data.data(), static_cast<int>(data.size()));
    else
      mcrypt_generic(td, data.data(), static_cast<int>(data.size()));
    mcrypt_generic_deinit(td);
    benchmark::ClobberMemory();
  }
  mcrypt_module_close(td);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMiB));
}
void BM_ReferenceRijndael256CbcEncrypt1MiB(benchmark::State& state) { ReferenceCbc(state, false); }
BENCHMARK(BM_ReferenceRijndael256CbcEncrypt1MiB)->Unit(benchmark::kMillisecond);
void BM_ReferenceRijndael256CbcDecrypt1MiB(benchmark::State& state) { ReferenceCbc(state, true); }
BENCHMARK(BM_ReferenceRijndael256CbcDecrypt1MiB)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
