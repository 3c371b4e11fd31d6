// Random secrets, codes and hashes over OpenSSL.
#include "Random.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace {

// Gives OpenSSL's random bytes and SHA-256 digests as text. All randomness comes through Fill,
// which throws when the generator fails, so no caller goes on with unfilled bytes. Hex writes two
// lower-case digits for each byte, the high half first.
std::string Hex(const unsigned char* bytes, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

void Fill(unsigned char* bytes, std::size_t n) {
  if (RAND_bytes(bytes, static_cast<int>(n)) != 1) {
    throw std::runtime_error("no random bytes from the system");
  }
}

}  // namespace

// n counts bytes, not characters: 32 gives 64 digits.
std::string RandomHex(std::size_t n) {
  std::vector<unsigned char> bytes(n);
  Fill(bytes.data(), n);
  return Hex(bytes.data(), n);
}

std::string RandomFrom(std::string_view alphabet, std::size_t length) {
  // Bytes at or above the largest multiple of the alphabet's size are drawn again, so that
  // every character is equally likely.
  const unsigned limit = 256 / alphabet.size() * alphabet.size();
  std::string out;
  while (out.size() < length) {
    unsigned char b;
    Fill(&b, 1);
    // With 31 characters limit is 248, so bytes 248 to 255 are drawn again. The alphabet needs 1
    // to 256 characters: none would divide by zero, and more would make limit 0, so the loop would
    // not end.
    if (b < limit) out += alphabet[b % alphabet.size()];
  }
  return out;
}

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return Hex(digest, size);
}

bool SameSecret(std::string_view a, std::string_view b) {
  // The lengths must match first, because CRYPTO_memcmp reads a.size() bytes from both. Its time
  // does not depend on where the contents differ.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Sha256Base64(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  unsigned char out[2 * EVP_MAX_MD_SIZE];
  // The 32 digest bytes become 44 characters, padding included. The zero byte written after them
  // is not counted in n.
  const int n = EVP_EncodeBlock(out, digest, static_cast<int>(size));
  return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
}
