#include "src/common/picture_size.h"

#include <cstring>

namespace qm {
namespace {

class Reader {
 public:
  Reader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}

  [[nodiscard]] bool Has(size_t at, size_t count) const {
    return at <= length_ && count <= length_ - at;
  }
  [[nodiscard]] bool StartsWith(const char* signature, size_t count) const {
    return Has(0, count) && std::memcmp(bytes_, signature, count) == 0;
  }
  [[nodiscard]] uint8_t U8(size_t at) const { return bytes_[at]; }
  [[nodiscard]] uint32_t Be16(size_t at) const {
    return uint32_t{bytes_[at]} << 8 | bytes_[at + 1];
  }
  [[nodiscard]] uint32_t Be32(size_t at) const { return Be16(at) << 16 | Be16(at + 2); }
  [[nodiscard]] uint32_t Le16(size_t at) const {
    return uint32_t{bytes_[at + 1]} << 8 | bytes_[at];
  }
  [[nodiscard]] uint32_t Le32(size_t at) const { return Le16(at + 2) << 16 | Le16(at); }

 private:
  const uint8_t* bytes_;
  size_t length_;
};

// The frame header's markers: the baseline, extended, progressive and lossless ones, with either
// entropy coding. 0xC4, 0xC8 and 0xCC are tables and an extension, not frames.
bool IsFrameMarker(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers without a length: the restart markers and the one for temporary use.
bool StandsAlone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// The first frame header, which is the one that the decoder uses. As the decoder does, bytes that
// are no marker are passed over and fill bytes of 0xFF are skipped.
std::optional<PictureSize> JpegSize(const Reader& data) {
  constexpr uint8_t kStartOfScan = 0xDA, kEndOfImage = 0xD9, kStuffed = 0;
  size_t at = 2;
  for (;;) {
    while (data.Has(at, 1) && data.U8(at) != 0xFF) ++at;
    while (data.Has(at, 1) && data.U8(at) == 0xFF) ++at;
    if (!data.Has(at, 1)) return std::nullopt;
    const uint8_t marker = data.U8(at++);
    if (marker == kStuffed || StandsAlone(marker)) continue;
    if (marker == kStartOfScan || marker == kEndOfImage) return std::nullopt;
    // A segment's length counts its own two bytes; a frame header then has the sample precision,
    // the height and the width.
    if (IsFrameMarker(marker)) {
      if (!data.Has(at, 7)) return std::nullopt;
      return PictureSize{data.Be16(at + 5), data.Be16(at + 3)};
    }
    if (!data.Has(at, 2) || data.Be16(at) < 2) return std::nullopt;
    at += data.Be16(at);
  }
}

// The header chunk, which must come first.
std::optional<PictureSize> PngSize(const Reader& data) {
  constexpr size_t kHeaderChunk = 8;
  if (!data.Has(kHeaderChunk, 16) || data.Be32(kHeaderChunk) < 8 ||
      !(data.U8(12) == 'I' && data.U8(13) == 'H' && data.U8(14) == 'D' && data.U8(15) == 'R')) {
    return std::nullopt;
  }
  return PictureSize{data.Be32(16), data.Be32(20)};
}

// The information header follows the 14-byte file header. The oldest one has 16-bit sides; the
// later ones have 32-bit ones, and a negative height for rows stored top down.
std::optional<PictureSize> BmpSize(const Reader& data) {
  constexpr size_t kInfo = 14;
  constexpr uint32_t kCoreHeaderBytes = 12;
  if (!data.Has(kInfo, 4)) return std::nullopt;
  if (data.Le32(kInfo) == kCoreHeaderBytes) {
    if (!data.Has(kInfo, kCoreHeaderBytes)) return std::nullopt;
    return PictureSize{data.Le16(kInfo + 4), data.Le16(kInfo + 6)};
  }
  if (!data.Has(kInfo, 12)) return std::nullopt;
  const auto height = static_cast<int32_t>(data.Le32(kInfo + 8));
  const uint32_t rows =
      height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
  return PictureSize{data.Le32(kInfo + 4), rows};
}

}  // namespace

std::optional<PictureSize> DeclaredPictureSize(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr) return std::nullopt;
  const Reader data(bytes, length);
  if (data.StartsWith("\xFF\xD8\xFF", 3)) return JpegSize(data);
  if (data.StartsWith("\x89PNG\r\n\x1A\n", 8)) return PngSize(data);
  if (data.StartsWith("BM", 2)) return BmpSize(data);
  return std::nullopt;
}

}  // namespace qm
