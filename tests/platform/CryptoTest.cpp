/*
 * Checks key derivation, Base64 and a Rijndael cipher with 32-byte blocks, first each on its own
 * and then as the layers of one envelope. Known answers come from vector files and from tables in
 * the code, while PBKDF2 is also compared with the platform's crypto library. In an envelope a
 * passphrase and salt give the key, and the decoded Base64 holds salt, iv and cipher text in that
 * order. The remaining tests probe padding, chaining, odd lengths and malformed text, where a
 * refusal is the right answer. Random input uses fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>
#ifdef __EMSCRIPTEN__
#include <mbedtls/md.h>
#include <mbedtls/pkcs5.h>
#else
#include <openssl/evp.h>
#endif

#include <cstdio>
#include <cstring>

#include <random>

#include "platform/crypto/Base64.h"
#include "platform/crypto/KeyDerivation.h"
#include "platform/crypto/Rijndael256.h"
#include "support/VectorFile.h"

using namespace ringfall::platform::crypto;
using ringfall::test::FromHex;
using ringfall::test::ReadVectorFile;
using ringfall::test::ToHex;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Keeps the low byte of each generator draw. The generator is passed by reference, so successive
// calls continue one sequence and the key, iv and data differ.
std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// The crypto library's own PBKDF2 (OpenSSL natively, mbedtls in the browser build):
// a second implementation to check ours against.
bool ReferencePbkdf2(const std::string& pw, const std::vector<uint8_t>& salt, int iterations,
                     std::vector<uint8_t>& out) {
#ifdef __EMSCRIPTEN__
  mbedtls_md_context_t ctx;
  mbedtls_md_init(&ctx);
  // The last argument, 1, asks mbedtls to set the context up for HMAC, which PBKDF2 needs. If the
  // setup fails, && skips the derivation.
  bool ok = mbedtls_md_setup(&ctx, mbedtls_md_info_from_type(MBEDTLS_MD_SHA1), 1) == 0 &&
            mbedtls_pkcs5_pbkdf2_hmac(&ctx, reinterpret_cast<const unsigned char*>(pw.data()), pw.size(), salt.data(),
                                      salt.size(), static_cast<unsigned>(iterations), static_cast<uint32_t>(out.size()),
                                      out.data()) == 0;
  // Runs on success and on failure alike, which is why the result is held in `ok` rather than
  // returned directly.
  mbedtls_md_free(&ctx);
  return ok;
#else
  // OpenSSL reports success as 1, so the comparison turns its int into the bool that the mbedtls
  // branch also gives.
  return PKCS5_PBKDF2_HMAC(pw.data(), static_cast<int>(pw.size()), salt.data(), static_cast<int>(salt.size()),
                           iterations, EVP_sha1(), static_cast<int>(out.size()), out.data()) == 1;
#endif
}

}  // namespace

TEST(Rijndael256, KnownAnswerBlocks) {
  auto records = ReadVectorFile("rijndael256.txt");
  ASSERT_FALSE(records.empty());
  for (const auto& r : records) {
    SCOPED_TRACE("rijndael256.txt record at line " + std::to_string(r.line));
    auto key = FromHex(r.Get("key"));
    auto plain = FromHex(r.Get("plaintext"));
    auto expected = FromHex(r.Get("ciphertext"));
    // These must be ASSERTs: the fixed-size span and the block calls below take raw pointers, and
    // a shorter vector would be read past its end.
    ASSERT_EQ(key.size(), 32u);
    ASSERT_EQ(plain.size(), 32u);
    ASSERT_EQ(expected.size(), 32u);

    Rijndael256 cipher(std::span<const uint8_t, 32>(key.data(), 32));
    std::vector<uint8_t> out(32);
    cipher.EncryptBlock(plain.data(), out.data());
    EXPECT_EQ(ToHex(out), ToHex(expected));
    // Decrypts the expected cipher text rather than `out`, so a fault in encryption cannot hide or
    // cause one in decryption.
    cipher.DecryptBlock(expected.data(), out.data());
    EXPECT_EQ(ToHex(out), ToHex(plain));
  }
}

// Every layer of the save-file envelope, checked separately against the known answers:
// the derived key, the Base64 framing, and the CBC cipher text both ways.
TEST(CryptoEnvelope, KnownAnswerLayers) {
  auto records = ReadVectorFile("envelope.txt");
  ASSERT_FALSE(records.empty());
  for (const auto& r : records) {
    SCOPED_TRACE("envelope.txt record at line " + std::to_string(r.line));
    auto salt = FromHex(r.Get("salt"));
    auto iv = FromHex(r.Get("iv"));
    auto plain = FromHex(r.Get("plaintext_hex"));
    auto expectedKey = FromHex(r.Get("key"));
    // Guards the vector file itself: the text and hex forms of the plaintext must match before
    // either is used to judge the code.
    ASSERT_EQ(Bytes(r.Get("plaintext")), plain) << "the record's text and hex disagree";

    // The size of this vector is the requested key length, 32 bytes, which is also what the cipher
    // takes.
    std::vector<uint8_t> key(32);
    ASSERT_TRUE(Pbkdf2HmacSha1(r.Get("passphrase"), salt, 1000, key));
    EXPECT_EQ(ToHex(key), ToHex(expectedKey));

    auto envelope = Base64Decode(r.Get("envelope"));
    ASSERT_TRUE(envelope.has_value());
    // The smallest envelope is 32 bytes of salt, 32 of iv and one 32-byte cipher block, since even
    // empty text is padded to a full block. The slicing at offset 64 below relies on this.
    ASSERT_GE(envelope->size(), 96u);
    // Encoding the decoded bytes must give back the same characters, so the stored text is in
    // canonical form.
    EXPECT_EQ(Base64Encode(*envelope), r.Get("envelope"));
    std::vector<uint8_t> head(envelope->begin(), envelope->begin() + 64);
    std::vector<uint8_t> cipherText(envelope->begin() + 64, envelope->end());
    std::vector<uint8_t> saltIv = salt;
    saltIv.insert(saltIv.end(), iv.begin(), iv.end());
    EXPECT_EQ(ToHex(head), ToHex(saltIv));

    // Uses the key derived above, not the one from the record, so a wrong derivation shows up here
    // too.
    auto opened = DecryptCbcPkcs7(key, iv, cipherText);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(ToHex(*opened), ToHex(plain));
    auto sealed = EncryptCbcPkcs7(key, iv, plain);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(ToHex(*sealed), ToHex(cipherText));
  }
}

TEST(Rijndael256, CbcPkcs7RoundTripsEveryLengthAroundTheBlockSize) {
  std::mt19937 rng(1234);
  auto key = RandomBytes(rng, 32);
  auto iv = RandomBytes(rng, 32);
  // Lengths 0 to 100 cover empty input and both sides of the block edges at 32, 64 and 96.
  for (size_t n = 0; n <= 100; ++n) {
    auto plain = RandomBytes(rng, n);
    auto sealed = EncryptCbcPkcs7(key, iv, plain);
    ASSERT_TRUE(sealed.has_value());
    // For example, 31 bytes give 32, while 32 bytes give 64 because a full block of padding is
    // added.
    EXPECT_EQ(sealed->size(), (n / 32 + 1) * 32) << n;  // 1 to 32 bytes of padding, never 0
    auto opened = DecryptCbcPkcs7(key, iv, *sealed);
    ASSERT_TRUE(opened.has_value()) << n;
    EXPECT_EQ(*opened, plain) << n;
  }
}

TEST(Rijndael256, CbcChainsBlocks) {
  // Identical plain blocks must give different cipher blocks, and a change in one
  // cipher block must spoil exactly its own plain block and one bit of the next.
  std::mt19937 rng(99);
  auto key = RandomBytes(rng, 32);
  auto iv = RandomBytes(rng, 32);
  Rijndael256 cipher(std::span<const uint8_t, 32>(key.data(), 32));
  // Three identical blocks. `plain` copies them before EncryptCbc overwrites `data` in place.
  std::vector<uint8_t> data(96, 0x41), plain = data;
  ASSERT_TRUE(cipher.EncryptCbc(std::span<const uint8_t, 32>(iv.data(), 32), data));
  // Without chaining, equal plain blocks under one key would encrypt to equal cipher blocks.
  EXPECT_NE(std::vector<uint8_t>(data.begin(), data.begin() + 32),
            std::vector<uint8_t>(data.begin() + 32, data.begin() + 64));
  // Byte 32 is the first of the second cipher block. Decryption XORs each cipher block into the
  // plain block after it, so the second plain block is scrambled and byte 64 has just this bit
  // flipped.
  data[32] ^= 0x01;
  ASSERT_TRUE(cipher.DecryptCbc(std::span<const uint8_t, 32>(iv.data(), 32), data));
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 32, plain.begin()));
  EXPECT_FALSE(std::equal(data.begin() + 32, data.begin() + 64, plain.begin() + 32));
  EXPECT_EQ(data[64], plain[64] ^ 0x01);
  EXPECT_TRUE(std::equal(data.begin() + 65, data.end(), plain.begin() + 65));

  // 33 bytes are not whole blocks: both directions must return false and leave the buffer as it
  // was.
  std::vector<uint8_t> ragged(33, 0), before = ragged;
  EXPECT_FALSE(cipher.EncryptCbc(std::span<const uint8_t, 32>(iv.data(), 32), ragged));
  EXPECT_FALSE(cipher.DecryptCbc(std::span<const uint8_t, 32>(iv.data(), 32), ragged));
  EXPECT_EQ(ragged, before);
}

TEST(Rijndael256, DecryptChecksThePaddingStrictly) {
  std::mt19937 rng(7);
  auto key = RandomBytes(rng, 32);
  auto iv = RandomBytes(rng, 32);
  Rijndael256 cipher(std::span<const uint8_t, 32>(key.data(), 32));

  // Last plain block before encryption (its tail); the rest of the block is 'x'.
  struct Case {
    const char* name;
    std::vector<uint8_t> tail;
    // Counted within the second block only; the first block of 'x' bytes is returned as well
    // whenever the padding is accepted.
    std::optional<size_t> kept;  // plain bytes returned from this block, nullopt = rejected
  };
  // Valid padding of n bytes holds the value n in each of them, with n from 1 to 32. The rejected
  // rows break the count or one of the bytes it covers, including the one furthest from the end.
  const Case cases[] = {
      {"one byte of padding", {0x01}, 31},
      {"four bytes", {4, 4, 4, 4}, 28},
      {"a whole block", std::vector<uint8_t>(32, 32), 0},
      {"zero count", {0x00}, std::nullopt},
      {"count past the block", {33}, std::nullopt},
      {"count 0xff", {0xff}, std::nullopt},
      {"a wrong byte at the far end", {3, 4, 4, 4}, std::nullopt},
      {"a wrong byte in the middle", {4, 4, 1, 4}, std::nullopt},
      {"a whole block with one wrong byte",
       [] {
         std::vector<uint8_t> v(32, 32);
         v[0] = 31;
         return v;
       }(),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> data(64, 'x');
    // Lays the tail over the end of the second block. A tail of {4, 4, 4, 4} fills bytes 60 to 63.
    std::copy(c.tail.begin(), c.tail.end(), data.end() - static_cast<ptrdiff_t>(c.tail.size()));
    std::vector<uint8_t> plain = data;
    // EncryptCbc adds no padding of its own, so the handmade tail reaches DecryptCbcPkcs7 exactly
    // as written, even when it is malformed.
    ASSERT_TRUE(cipher.EncryptCbc(std::span<const uint8_t, 32>(iv.data(), 32), data));
    auto opened = DecryptCbcPkcs7(key, iv, data);
    if (!c.kept) {
      EXPECT_FALSE(opened.has_value());
    } else {
      ASSERT_TRUE(opened.has_value());
      // One byte of padding leaves 32 + 31 = 63 bytes; a whole block of it leaves just the first
      // 32.
      EXPECT_EQ(*opened, std::vector<uint8_t>(plain.begin(), plain.begin() + 32 + static_cast<ptrdiff_t>(*c.kept)));
    }
  }

  // A whole block, so the data length is not at fault in the calls below that pass a short key or
  // a short iv.
  std::vector<uint8_t> block(32, 0);
  EXPECT_FALSE(DecryptCbcPkcs7(key, iv, {}).has_value()) << "no block at all";
  EXPECT_FALSE(DecryptCbcPkcs7(key, iv, std::vector<uint8_t>(33, 0)).has_value()) << "not whole blocks";
  EXPECT_FALSE(DecryptCbcPkcs7(std::span(key).first(31), iv, block).has_value()) << "short key";
  EXPECT_FALSE(EncryptCbcPkcs7(key, std::span(iv).first(16), block).has_value()) << "short iv";
}

TEST(KeyDerivation, RefusesNonsenseRequests) {
  // The key starts as 0xaa so that wiping it to zero can be told apart from leaving it alone.
  std::vector<uint8_t> salt(32, 1), key(32, 0xaa);
  EXPECT_FALSE(Pbkdf2HmacSha1("pass", salt, 0, key));
  EXPECT_EQ(key, std::vector<uint8_t>(32, 0)) << "a refused key is wiped, never half written";
  // An empty output asks for a key of no bytes, which is refused even though the iteration count
  // is fine.
  EXPECT_FALSE(Pbkdf2HmacSha1("pass", salt, 1000, {}));
}

TEST(Base64, EncodesAndDecodesTheStandardExamples) {
  // The last row has bytes above 0x7f whose bits split into 62, 63, 62, 63, the two values written
  // as + and /.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff\xbf", "+/+/"},
  };
  for (auto [plain, encoded] : cases) {
    EXPECT_EQ(Base64Encode(Bytes(plain)), encoded);
    auto decoded = Base64Decode(encoded);
    ASSERT_TRUE(decoded.has_value()) << encoded;
    EXPECT_EQ(*decoded, Bytes(plain));
  }
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  // 253 and 256 leave one byte over after groups of three, 254 leaves two, and 255 none.
  for (size_t n = 253; n <= 256; ++n) {  // each of the three tail lengths
    std::vector<uint8_t> part(all.begin(), all.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_EQ(Base64Decode(Base64Encode(part)), part);
  }
}

TEST(Base64, DecodingRejectsAnythingButCanonicalText) {
  // In "Zh==" the second character stands for 33, binary 100001, but one output byte uses only its
  // top two bits. The leftover low bits must be zero, so "Zg==" is the sole accepted spelling of
  // that byte.
  const char* cases[] = {
      "Zg",          // length not a multiple of 4
      "Zg=",         //
      "Zm9vY",       //
      "Zm9vYm\r\n",  // line break (lengths kept whole so the characters are what fails)
      "Zm9\n",       //
      " Zm9",        // whitespace
      "Zm 9",        //
      "Zm9\t",       //
      "Zm9-",        // URL-safe alphabet
      "Zm9_",        //
      "Zm9*",        // outside any alphabet
      "Z===",        // too much padding
      "====",        //
      "=Zg=",        // padding first
      "Zg=a",        // data after padding
      "Zg==Zm8=",    // padding in the middle
      "Zh==",        // unused bits set before "=="
      "Zm9=",        // unused bits set before "="
  };
  for (const char* text : cases) EXPECT_FALSE(Base64Decode(text).has_value()) << '"' << text << '"';
  // The explicit length keeps the NUL as a fourth character. As a C string the text would end at
  // three and fail for its length instead.
  EXPECT_FALSE(Base64Decode(std::string_view("Zm9\0", 4)).has_value()) << "NUL";
  // The two non-ASCII bytes bring the text to 8 characters, so the length is not what gets it
  // rejected.
  EXPECT_FALSE(Base64Decode("Zm9v\xc3\xa9==").has_value()) << "non-ASCII";
}

// The fast derivation must agree with the textbook one everywhere: the RFC 6070
// examples, and OpenSSL's own PBKDF2 for long passwords and multi-block keys.
TEST(KeyDerivation, MatchesTheReferenceDerivation) {
  struct Case {
    const char* password;
    const char* salt;
    int iterations;
    const char* hex;
  };
  const Case rfc[] = {
      {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
  };
  for (const Case& c : rfc) {
    std::string s = c.salt;
    // Two hex digits make one byte, so the expected text sets the key length: 20 bytes for the
    // first three rows and 25 for the last, which needs a second SHA-1 block.
    std::vector<uint8_t> salt(s.begin(), s.end()), key(std::strlen(c.hex) / 2);
    ASSERT_TRUE(Pbkdf2HmacSha1(c.password, salt, c.iterations, key));
    std::string hex;
    for (uint8_t b : key) {
      char buf[3];
      std::snprintf(buf, sizeof buf, "%02x", b);
      hex += buf;
    }
    EXPECT_EQ(hex, c.hex) << c.password << " x" << c.iterations;
  }
  const std::string longPassword(100, 'q');
  std::vector<uint8_t> salt(32);
  for (size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<uint8_t>(i * 7);
  // SHA-1 yields 20 bytes a block, so these lengths cover a cut block, an exact one, one byte into
  // a second, and up to four blocks for 64.
  for (size_t len : {1u, 20u, 21u, 32u, 64u}) {
    // The 100-byte password is longer than SHA-1's 64-byte input block, so HMAC must hash it
    // first; the empty one is the other extreme.
    for (const std::string& pw : {std::string("Quorix5820"), longPassword, std::string()}) {
      std::vector<uint8_t> ours(len), ref(len);
      ASSERT_TRUE(Pbkdf2HmacSha1(pw, salt, 1000, ours));
      ASSERT_TRUE(ReferencePbkdf2(pw, salt, 1000, ref));
      EXPECT_EQ(ours, ref) << "password of " << pw.size() << " bytes, key of " << len;
    }
  }
}
