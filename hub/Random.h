// Secrets and codes from the operating system's random source (OpenSSL's RAND_bytes).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// n random bytes as 2n lower-case hex digits; throws std::runtime_error if none can be had.
std::string RandomHex(std::size_t bytes);
// length characters drawn uniformly from alphabet.
std::string RandomFrom(std::string_view alphabet, std::size_t length);
// SHA-256 of text, as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view text);
// Equal texts, compared in a time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);
// SHA-256 of text in base64, as a Content-Security-Policy's hash source wants it.
std::string Sha256Base64(std::string_view text);
