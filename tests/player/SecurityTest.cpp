/*
 * Exercises Security's text sealing from both ends: known envelopes pin the exact format, and
 * round trips, damaged input and wrong pass phrases pin the behaviour. The format the tests rely
 * on is strict Base64 over a 32-byte salt, a 32-byte iv and CBC ciphertext in 32-byte blocks, so
 * byte offsets 0, 32 and 64 recur. Tests that damage an envelope decode it, edit the bytes, encode
 * it again and pass it to DecryptFailure, which turns the thrown SecurityError into a comparable
 * value. Encrypt draws random bytes, so exact output is compared just for the vector file, where
 * salt and iv are supplied.
 */
#include "player/Security.h"

#include <gtest/gtest.h>

#include "platform/crypto/Base64.h"
#include "player/detail/SecurityEnvelope.h"
#include "support/VectorFile.h"

using ringfall::Security;
using ringfall::SecurityError;
using ringfall::SecurityFailure;
using ringfall::platform::crypto::Base64Decode;
using ringfall::platform::crypto::Base64Encode;
using ringfall::test::FromHex;
using ringfall::test::ReadVectorFile;

namespace {

constexpr const char* kPass = "Quorix5820";

// Returns 0 when decoding fails. The expectation is non-fatal, so the caller's size comparison
// then fails as well instead of dereferencing an empty optional.
size_t EnvelopeBytes(const std::string& sealed) {
  auto bytes = Base64Decode(sealed);
  EXPECT_TRUE(bytes.has_value()) << "Encrypt must produce strict Base64";
  return bytes ? bytes->size() : 0;
}

// Runs Decrypt and returns how it failed, or nullopt if it returned text.
std::optional<SecurityFailure> DecryptFailure(const std::string& sealed, const std::string& pass,
                                              std::string* text = nullptr) {
  try {
    std::string out = Security::Decrypt(sealed, pass);
    if (text) *text = out;
    return std::nullopt;
  } catch (const SecurityError& e) {
    // The pass phrase given here must not be empty: find("") returns 0, not npos, and would be
    // reported as a leak.
    EXPECT_EQ(std::string(e.what()).find(pass), std::string::npos) << "the pass phrase leaked into an error";
    return e.Failure();
  }
}

// Dereferences without a check, so pass it nothing but text that Encrypt returned.
std::vector<uint8_t> Envelope(const std::string& sealed) { return *Base64Decode(sealed); }

}  // namespace

TEST(Security, OpensAndSealsTheKnownEnvelopes) {
  auto records = ReadVectorFile("envelope.txt");
  // Without this, an empty vector file would run the loop zero times and the test would pass
  // having compared nothing.
  ASSERT_FALSE(records.empty());
  for (const auto& r : records) {
    SCOPED_TRACE("envelope.txt record at line " + std::to_string(r.line));
    EXPECT_EQ(Security::Decrypt(r.Get("envelope"), r.Get("passphrase")), r.Get("plaintext"));
    // Supplying the recorded salt and iv makes sealing repeatable, so the whole envelope can be
    // compared as text. Opening alone would not notice a change in what gets written.
    EXPECT_EQ(ringfall::detail::EncryptWithSaltAndIv(r.Get("plaintext"), r.Get("passphrase"), FromHex(r.Get("salt")),
                                                     FromHex(r.Get("iv"))),
              r.Get("envelope"));
  }
}

TEST(Security, EachSealDrawsAFreshSaltAndIv) {
  const std::string text = R"({"nCoins":0,"ballSkin":"ball_default","level":1,"score":0})";
  std::string a = Security::Encrypt(text, kPass);
  std::string b = Security::Encrypt(text, kPass);
  EXPECT_NE(a, b);
  auto ea = Envelope(a), eb = Envelope(b);
  // Bytes 0 to 31 are the salt and 32 to 63 the iv. They are compared separately because a single
  // fresh half would be enough to make the two sealed strings differ.
  EXPECT_FALSE(std::equal(ea.begin(), ea.begin() + 32, eb.begin())) << "same salt twice";
  EXPECT_FALSE(std::equal(ea.begin() + 32, ea.begin() + 64, eb.begin() + 32)) << "same iv twice";
  EXPECT_FALSE(std::equal(ea.begin(), ea.begin() + 32, ea.begin() + 32)) << "salt and iv are one draw";
  EXPECT_EQ(Security::Decrypt(a, kPass), text);
  EXPECT_EQ(Security::Decrypt(b, kPass), text);

  auto r1 = Security::Generate256BitsOfRandomEntropy(), r2 = Security::Generate256BitsOfRandomEntropy();
  EXPECT_EQ(r1.size(), 32u);
  EXPECT_NE(r1, r2);
}

TEST(Security, EnvelopeHoldsSaltIvAndWholePaddedBlocks) {
  const struct {
    std::string text;
    // Size after Base64 decoding: 64 + 32 * (n / 32 + 1) for n text bytes, with integer division.
    // 31 bytes give 64 + 32 = 96; 32 bytes give 64 + 64 = 128, because padding is added even when
    // the text already fills a block.
    size_t bytes;
  } cases[] = {
      {"", 96},                                  // a whole block of padding
      {std::string(31, 'a'), 96},                // one byte of padding
      {std::string(32, 'a'), 128},               // a full extra block of padding
      {std::string(33, 'a'), 128},               //
      {"\xc3\xa9" + std::string(30, 'a'), 128},  // 31 characters but 32 UTF-8 bytes
  };
  for (const auto& c : cases) {
    std::string sealed = Security::Encrypt(c.text, kPass);
    EXPECT_EQ(EnvelopeBytes(sealed), c.bytes) << c.text.size() << " bytes";
    EXPECT_EQ(sealed.find_first_of("\r\n "), std::string::npos);
    EXPECT_EQ(Security::Decrypt(sealed, kPass), c.text);
  }
  // Counts Base64 characters, not bytes: 96 / 3 * 4 = 128, with no '=' at the end.
  EXPECT_EQ(Security::Encrypt("", kPass).size(), 128u);
}

TEST(Security, TextComesBackByteForByte) {
  // The explicit length 12 keeps the nul and the three letters after it; building from the bare
  // literal would stop at "embedded". The last case is 100002 bytes, since the final letter takes
  // two, and so runs through thousands of blocks.
  const std::string cases[] = {
      "Zoë ✓ 日本",
      "\xf0\x9f\x8e\xb3 four-byte characters \xf0\x9f\x92\x8e",
      std::string("embedded\0nul", 12),
      std::string(100000, 'z') + "ñ",
  };
  for (const std::string& text : cases) EXPECT_EQ(Security::Decrypt(Security::Encrypt(text, kPass), kPass), text);
  EXPECT_EQ(Security::Decrypt(Security::Encrypt("x", ""), ""), "x") << "an empty pass phrase is still a pass phrase";
}

TEST(Security, WrongPassPhraseFailsAtThePaddingOrYieldsOtherText) {
  const std::string text = R"({"nCoins":250,"ballSkin":"ball_red","level":7,"score":1234})";
  int paddingFailures = 0;
  const int runs = 40;
  for (int i = 0; i < runs; ++i) {
    std::string sealed = Security::Encrypt(text, kPass);
    std::string out;
    // This pass phrase differs from kPass in its last character alone. CBC carries no integrity
    // check, so a wrong key is noticed just when the decrypted padding is malformed; otherwise
    // Decrypt returns other text without throwing.
    std::optional<SecurityFailure> failure = DecryptFailure(sealed, "Quorix5821", &out);
    if (failure) {
      EXPECT_EQ(*failure, SecurityFailure::BadPadding);
      ++paddingFailures;
    } else {
      EXPECT_NE(out, text);
    }
  }
  // A wrong key gives valid padding about once in 256 tries.
  EXPECT_GE(paddingFailures, runs - 3);
}

TEST(Security, DecryptRejectsBrokenEnvelopes) {
  std::string good = Security::Encrypt("", kPass);  // one block, all padding bytes 32
  auto bytes = Envelope(good);
  auto withIvByte = [&](size_t index, uint8_t flip) {
    // In CBC the iv is XORed into the first plain block, so flipping its bytes edits the
    // padding exactly.
    auto copy = bytes;
    // Skips the 32 salt bytes. The plain block is 32 bytes of value 32, so flipping bit 0x01 gives
    // 33: at index 31 that is a count larger than a block, at index 0 a byte that disagrees with
    // the count.
    copy[32 + index] ^= flip;
    return Base64Encode(copy);
  };
  auto sized = [](size_t n) { return Base64Encode(std::vector<uint8_t>(n, 7)); };
  // 96 bytes encode to 128 characters without '=' and would pass the size checks, which leaves the
  // '-' as the sole reason for refusal.
  std::string urlSafe = sized(96);
  urlSafe[0] = '-';

  const struct {
    const char* name;
    std::string text;
    // Several inputs break more than one rule, so these values also fix the order of the checks:
    // 95 bytes is not a whole number of blocks either, yet must report TooShort. From 96 bytes up,
    // a partial block reports NotWholeBlocks.
    SecurityFailure failure;
  } cases[] = {
      {"not Base64 at all", "this is not a save file", SecurityFailure::NotBase64},
      {"a trailing newline", good + "\n", SecurityFailure::NotBase64},
      {"URL-safe alphabet", urlSafe, SecurityFailure::NotBase64},
      {"empty", "", SecurityFailure::TooShort},
      {"salt and iv only", sized(64), SecurityFailure::TooShort},
      {"one byte short of a block", sized(95), SecurityFailure::TooShort},
      {"a block and a byte", sized(64 + 33), SecurityFailure::NotWholeBlocks},
      {"a block and a half", sized(64 + 48), SecurityFailure::NotWholeBlocks},
      {"padding count 33", withIvByte(31, 0x01), SecurityFailure::BadPadding},
      {"padding with a wrong first byte", withIvByte(0, 0x01), SecurityFailure::BadPadding},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecryptFailure(c.text, kPass), std::optional(c.failure)) << c.name;
  }
  EXPECT_EQ(Security::Decrypt(good, kPass), "") << "the untouched envelope opens";
}

TEST(Security, DecryptedTextIsAlwaysValidUtf8) {
// U+FFFD as UTF-8, spliced into literals at compile time.
#define REPLACEMENT "\xef\xbf\xbd"
  // One U+FFFD stands for the longest prefix that could still have become a character. E2 9C is
  // such a prefix and yields one; ED can't be followed by A0, so ED, A0 and 80 are replaced one by
  // one.
  const std::pair<std::string, std::string> cases[] = {
      {"a\xffz", "a" REPLACEMENT "z"},                                        // a byte UTF-8 never uses
      {"x\x80", "x" REPLACEMENT},                                             // a stray continuation byte
      {"\xe2\x9cx", REPLACEMENT "x"},                                         // a truncated sequence counts once
      {"end\xc3", "end" REPLACEMENT},                                         // cut at the end
      {"\xc0\xaf", REPLACEMENT REPLACEMENT},                                  // an overlong form
      {"\xed\xa0\x80", REPLACEMENT REPLACEMENT REPLACEMENT},                  // a surrogate
      {"\xf4\x90\x80\x80", REPLACEMENT REPLACEMENT REPLACEMENT REPLACEMENT},  // past U+10FFFF
      {"\xe2\x9c\x93\xf0\x9f\x8e\xb3", "\xe2\x9c\x93\xf0\x9f\x8e\xb3"},       // well formed stays
  };
#undef REPLACEMENT
  for (const auto& [in, out] : cases) EXPECT_EQ(Security::Decrypt(Security::Encrypt(in, kPass), kPass), out);
}
