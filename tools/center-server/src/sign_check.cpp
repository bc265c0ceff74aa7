/*
 * Computes and compares the request sign. SignMatches rebuilds the expected sign with SignOf,
 * which joins body and secret and passes them to Md5Hex.
 */
#include "sign_check.h"

#include <array>
#include <memory>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace center {

std::string Md5Hex(std::string_view text) {
  // The unique_ptr frees the context on the throwing path too.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), text.data(), text.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1) {
    throw std::runtime_error("MD5 digest unavailable");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  // Writes the high half of the byte before the low half, so 0xAF becomes "af"; 16 digest bytes
  // give 32 characters.
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0f]);
  }
  return hex;
}

std::string SignOf(std::string_view body, std::string_view secret) {
  std::string signedText;
  signedText.reserve(body.size() + secret.size());
  signedText.append(body).append(secret);
  return Md5Hex(signedText);
}

// The header must be lower-case hexadecimal to match. The size test also has to run first because
// the comparison reads expected.size() bytes from the header.
bool SignMatches(std::string_view body, std::string_view secret, std::string_view header) {
  const std::string expected = SignOf(body, secret);
  // The length of a valid sign is public (32), so only the content comparison needs to be timing-safe.
  return header.size() == expected.size() && CRYPTO_memcmp(header.data(), expected.data(), expected.size()) == 0;
}

}  // namespace center
