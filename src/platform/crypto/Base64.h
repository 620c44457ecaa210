#pragma once
// Base64 with the standard alphabet (A-Z a-z 0-9 + /), "=" padding and no line breaks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ringfall::platform::crypto {

std::string Base64Encode(std::span<const uint8_t> bytes);

// Strict decoding: the text must be exactly what Base64Encode produces for some bytes.
// Returns nullopt for a length that is not a multiple of 4, any character outside the
// alphabet (whitespace and line breaks included), "=" anywhere but the last one or two
// places, or non-zero unused bits in the last character before the padding.
// The empty text decodes to no bytes.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

}  // namespace ringfall::platform::crypto
