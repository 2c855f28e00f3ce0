#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace test {

/// The bytes of a text such as "0D 2C 01".
inline std::vector<uint8_t> Hex(const std::string& text) {
  std::istringstream in(text);
  std::vector<uint8_t> bytes;
  for (unsigned byte = 0; in >> std::hex >> byte;) bytes.push_back(static_cast<uint8_t>(byte));
  return bytes;
}

}  // namespace test
