// The size that a picture's header declares, read before the picture is decoded, so that a small
// file that declares a huge picture can be refused before its pixels are allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qm {

struct PictureSize {
  uint32_t width, height;  // pixels
};

/// The size of the JPEG, PNG or BMP picture in the `length` bytes at `bytes`, as the decoder will
/// take it. Empty for any other kind of data, or for a header that is cut short or malformed.
std::optional<PictureSize> DeclaredPictureSize(const uint8_t* bytes, size_t length);

}  // namespace qm
