#include "adas_svc/algo/face/bitmap_text.h"

#include <cstdint>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/device.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

/// A font file: glyph after glyph, row after row, the most significant bit leftmost.
struct Font {
  const char* path;
  int columns;
  int rows;
  int advance_px;

  [[nodiscard]] constexpr unsigned long GlyphBytes() const {
    return static_cast<unsigned long>(columns * rows / 8);
  }
};

constexpr Font kAsciiFont{"/var/run/qmmodel/ASC16", 8, 16, 16};
constexpr Font kChineseFont{"/var/run/qmmodel/HZK24S", 24, 24, 24};

// GB2312 is a grid of 94 x 94 cells numbered from 0xA1; the ideographs begin at row 0xB0.
constexpr uint8_t kGridOrigin = 0xA1;
constexpr unsigned long kGridColumns = 94;
constexpr uint8_t kFirstIdeographRow = 0xB0;

constexpr double kWhite = 255;

/// The set dots of a glyph; none when the font does not hold all of it.
std::vector<cv::Point> ReadGlyph(const Font& font, unsigned long offset) {
  std::ifstream file(platform::DevicePath(font.path), std::ios::binary);
  if (!file) {
    ZQ_LOG_ERROR("Faceid: Can't open %s,Please check the path!", font.path);
    return {};
  }
  std::string bits(font.GlyphBytes(), '\0');
  file.seekg(static_cast<std::streamoff>(offset));
  if (!file.read(bits.data(), static_cast<std::streamsize>(bits.size()))) return {};

  std::vector<cv::Point> dots;
  for (int dot = 0; dot < font.columns * font.rows; ++dot) {
    if (static_cast<uint8_t>(bits[static_cast<size_t>(dot / 8)]) & (0x80 >> dot % 8)) {
      dots.emplace_back(dot % font.columns, dot / font.columns);
    }
  }
  return dots;
}

unsigned long GridIndex(char code) { return static_cast<uint8_t>(code - kGridOrigin); }

}  // namespace

void putTextToImage(cv::Mat& image, int x, int y, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<uint8_t>(text[i]);
    if (code < kFirstIdeographRow) {
      PaintSAscii(image, x, y, code * kAsciiFont.GlyphBytes());
      x += kAsciiFont.advance_px;
    } else if (i + 1 < text.size()) {
      const unsigned long cell = kGridColumns * GridIndex(text[i]) + GridIndex(text[i + 1]);
      PaintSChinese(image, x, y, cell * kChineseFont.GlyphBytes());
      x += kChineseFont.advance_px;
      ++i;
    }
  }
}

void PaintSAscii(cv::Mat& image, int x, int y, unsigned long offset) {
  for (const cv::Point& dot : ReadGlyph(kAsciiFont, offset)) {
    cv::rectangle(image, cv::Rect(x + 2 * dot.x, y + 2 * dot.y, 2, 2), kWhite, cv::FILLED);
  }
}

void PaintSChinese(cv::Mat& image, int x, int y, unsigned long offset) {
  for (const cv::Point& dot : ReadGlyph(kChineseFont, offset)) {
    cv::circle(image, cv::Point(x, y) + dot, 1, kWhite, cv::FILLED, cv::LINE_8);
  }
}

}  // namespace zq::rpc
