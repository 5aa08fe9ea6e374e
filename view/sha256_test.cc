// SHA-256 and base64 against the published test vectors.
#include "view/sha256.h"

#include <gtest/gtest.h>

namespace {

// Checks sha256 and base64 against fixed expected outputs. Digests arrive as raw bytes, so they
// pass through a lowercase hex conversion before they are compared, while base64 text is compared
// directly.
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // The unsigned type keeps c >> 4 within 0 to 15; a negative char would index before the table.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

TEST(Sha256, KnownDigests) {
  struct Case {
    std::string in, digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first padding block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // Prints the input's size on failure, since one input is a million characters long.
  for (const Case& c : cases) EXPECT_EQ(hex(sha256(c.in)), c.digest) << c.in.size();
}

TEST(Sha256, Base64) {
  // The last input gives its length because a plain literal would end at the zero byte.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(base64(in), out) << in;
}
