// SHA-256, for the hash of a page's own script in its Content-Security-Policy.
#pragma once

#include <string>
#include <string_view>

/// The SHA-256 digest of data as 32 raw bytes.
std::string sha256(std::string_view data);

/// data in base64 (RFC 4648, padded with '=').
std::string base64(std::string_view data);
