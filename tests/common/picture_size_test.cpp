#include "src/common/picture_size.h"

#include <gtest/gtest.h>

#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <vector>

namespace qm {
namespace {

std::vector<uint8_t> Encoded(const char* kind, cv::Size size) {
  std::vector<uint8_t> bytes;
  cv::imencode(kind, cv::Mat(size, CV_8UC1, cv::Scalar(90)), bytes);
  return bytes;
}

/// The first `length` bytes alone on the heap, so that the address sanitizer sees a read past them.
std::optional<PictureSize> SizeOfPrefix(const std::vector<uint8_t>& bytes, size_t length) {
  const auto copy = std::make_unique<uint8_t[]>(length);
  std::copy_n(bytes.begin(), length, copy.get());
  return DeclaredPictureSize(copy.get(), length);
}

TEST(PictureSize, IsReadFromTheHeaderOnceItIsWhole) {
  const cv::Size size(37, 21);
  for (const char* kind : {".jpg", ".png", ".bmp"}) {
    const std::vector<uint8_t> bytes = Encoded(kind, size);
    size_t shortest = 0;
    for (size_t length = 0; length <= bytes.size(); ++length) {
      const std::optional<PictureSize> found = SizeOfPrefix(bytes, length);
      if (!found) {
        EXPECT_EQ(shortest, 0u) << kind << ": lost again at " << length;
        continue;
      }
      if (shortest == 0) shortest = length;
      EXPECT_EQ(found->width, 37u) << kind;
      EXPECT_EQ(found->height, 21u) << kind;
    }
    // The size is in the first few hundred bytes of each, whatever the rest holds.
    EXPECT_GT(shortest, 0u) << kind;
    EXPECT_LT(shortest, 1024u) << kind;
  }
}

TEST(PictureSize, IsUnknownForOtherDataAndBrokenHeaders) {
  const std::vector<std::vector<uint8_t>> others = {
      {},
      Encoded(".tiff", {8, 8}),
      // A segment whose length does not even cover itself.
      {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xC0, 0, 17, 8, 0, 10, 0, 20},
      // The picture's data begins before any frame header.
      {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xC0, 0, 17, 8, 0, 10, 0, 20},
      // The first chunk is not the header chunk.
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
       'I',  'D', 'A', 'T', 0,    0,    0,    9,    0, 0, 0, 9},
  };
  for (const std::vector<uint8_t>& bytes : others) {
    EXPECT_FALSE(SizeOfPrefix(bytes, bytes.size())) << bytes.size() << " bytes";
  }
  EXPECT_FALSE(DeclaredPictureSize(nullptr, 100));
}

TEST(PictureSize, SkipsWhatTheDecoderSkips) {
  // Stray bytes and fill bytes before markers, a restart marker, then the frame header.
  const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x04, 0xFF, 0xC0,
                                     0x12, 0x34, 0xFF, 0xFF, 0xD3, 0xFF, 0xFF, 0xC2,
                                     0x00, 0x11, 0x08, 0x02, 0xD0, 0x01, 0xE0, 0x03};
  const std::optional<PictureSize> found = SizeOfPrefix(jpeg, jpeg.size());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->width, 480u);
  EXPECT_EQ(found->height, 720u);

  // Rows stored top down, with the height negative.
  std::vector<uint8_t> bmp = Encoded(".bmp", {5, 3});
  bmp[22] = 0xFD;
  bmp[23] = bmp[24] = bmp[25] = 0xFF;
  EXPECT_EQ(SizeOfPrefix(bmp, bmp.size())->height, 3u);
}

}  // namespace
}  // namespace qm
