#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Standard alphabet, "=" padding, no line breaks.
std::string base64Encode(const uint8_t* data, size_t length);
std::string base64Encode(const std::vector<uint8_t>& data);
std::string base64Encode(std::string_view data);

// Lenient decoding for text that may come from outside: characters outside the alphabet are
// skipped and decoding stops at the first "=". A trailing group of 2 or 3 characters gives 1 or 2
// bytes; a single leftover character cannot encode anything, so the text is rejected (nullopt).
// An empty or all-skipped text decodes to an empty vector.
std::optional<std::vector<uint8_t>> base64DecodeLenient(std::string_view text);

}  // namespace engine
