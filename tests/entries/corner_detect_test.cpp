// What the corner finder refuses: missing arguments, and image headers that are not of a grey 8-bit
// image whose pixels lie in the bytes that the header gives.

#include <gtest/gtest.h>
#include <opencv2/core/types_c.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adas/corner_detect.h"
#include "tests/entries/refusal.h"

namespace entries {
namespace {

enum class Content { kBoard, kFlat };

/// A grey chessboard of 8 x 8 pixel squares, or a flat grey with no corner in it, in exactly
/// `height` x `step` bytes.
struct Picture {
  Picture(int width, int height, int step = 0, Content content = Content::kBoard)
      : pixels(static_cast<size_t>(height) * (step ? step : width), 128) {
    step = step ? step : width;
    for (int y = 0; y < height && content == Content::kBoard; ++y) {
      for (int x = 0; x < step; ++x) pixels[y * step + x] = ((x / 8 + y / 8) % 2) ? 230 : 20;
    }
    std::memset(&header, 0, sizeof header);
    header.nSize = sizeof(IplImage);
    header.nChannels = 1;
    header.depth = IPL_DEPTH_8U;
    header.width = width;
    header.height = height;
    header.widthStep = step;
    header.imageSize = height * step;
    header.imageData = reinterpret_cast<char*>(pixels.data());
    header.imageDataOrigin = header.imageData;
  }

  std::vector<uint8_t> pixels;
  IplImage header;
  IplROI roi{};
};

int64_t Detect(Picture& picture, const std::function<void(IplImage&, IplROI&)>& change) {
  change(picture.header, picture.roi);
  std::vector<_QM_POINT> out(QM_MAX_DETECTED_CORNERS);
  int count = -7;
  const int answer = QmCornerDetect(&picture.header, out.data(), &count);
  return answer == -1 && count != -7 ? -2 : answer;  // a refusal leaves the count alone
}

TEST(CornerDetectEntries, RefuseMissingArgumentsAndOtherImages) {
  struct Case {
    std::string what;
    std::function<void(IplImage&, IplROI&)> change;
  };
  constexpr int kLarge = 1 << 30;
  const std::vector<Case> cases = {
      {"a header of another size", [](IplImage& i, IplROI&) { i.nSize = 0; }},
      {"three channels", [](IplImage& i, IplROI&) { i.nChannels = 3; }},
      {"16-bit pixels", [](IplImage& i, IplROI&) { i.depth = IPL_DEPTH_16U; }},
      {"signed 8-bit pixels", [](IplImage& i, IplROI&) { i.depth = IPL_DEPTH_8S; }},
      {"no pixels", [](IplImage& i, IplROI&) { i.imageData = nullptr; }},
      {"width 0", [](IplImage& i, IplROI&) { i.width = 0; }},
      {"width -1", [](IplImage& i, IplROI&) { i.width = -1; }},
      {"width 2^30", [](IplImage& i, IplROI&) { i.width = kLarge; }},
      {"height 0", [](IplImage& i, IplROI&) { i.height = 0; }},
      {"height -1", [](IplImage& i, IplROI&) { i.height = -1; }},
      {"a height beyond the bytes", [](IplImage& i, IplROI&) { ++i.height; }},
      {"height 2^30", [](IplImage& i, IplROI&) { i.height = kLarge; }},
      {"a row step of -1", [](IplImage& i, IplROI&) { i.widthStep = -1; }},
      {"a row step of 2^30", [](IplImage& i, IplROI&) { i.widthStep = kLarge; }},
      {"fewer bytes than rows", [](IplImage& i, IplROI&) { i.imageSize -= 1; }},
      {"a region beyond the image",
       [](IplImage& i, IplROI& roi) {
         roi = {0, 40, 40, 100, 100};
         i.roi = &roi;
       }},
      {"a region at a negative place",
       [](IplImage& i, IplROI& roi) {
         roi = {0, -1, 0, 50, 50};
         i.roi = &roi;
       }},
      {"a region of 2^30 rows",
       [](IplImage& i, IplROI& roi) {
         roi = {0, 0, 0, 50, kLarge};
         i.roi = &roi;
       }},
      {"a region of channel 2",
       [](IplImage& i, IplROI& roi) {
         roi = {2, 0, 0, 50, 50};
         i.roi = &roi;
       }},
  };
  // The image that each case spoils is taken as it is, and so is the smallest that has room.
  std::vector<Refusal> rows = {
      {"QmCornerDetect of the image unspoilt",
       [] {
         Picture picture(100, 80);
         return Detect(picture, [](IplImage&, IplROI&) {});
       },
       0},
      {"QmCornerDetect of a 27 x 27 image",
       [] {
         Picture picture(27, 27);
         return Detect(picture, [](IplImage&, IplROI&) {});
       },
       0},
  };
  for (const Case& c : cases) {
    rows.push_back({"QmCornerDetect of an image with " + c.what,
                    [c] {
                      Picture picture(100, 80);
                      return Detect(picture, c.change);
                    },
                    -1});
  }
  // The refinement looks 11 pixels to every side of a corner: it needs 27 x 27 pixels. The
  // pictures are flat, so that only the size, and not a failed refinement, can refuse them.
  rows.push_back({"QmCornerDetect of a flat 26 x 80 image",
                  [] {
                    Picture picture(26, 80, 0, Content::kFlat);
                    return Detect(picture, [](IplImage&, IplROI&) {});
                  },
                  -1});
  rows.push_back({"QmCornerDetect of a 100 x 26 region of a flat image",
                  [] {
                    Picture picture(100, 80, 0, Content::kFlat);
                    return Detect(picture, [](IplImage& i, IplROI& roi) {
                      roi = {0, 0, 10, 100, 26};
                      i.roi = &roi;
                    });
                  },
                  -1});
  rows.push_back({"QmCornerDetect(NULL, out, &count)",
                  [] {
                    std::vector<_QM_POINT> out(QM_MAX_DETECTED_CORNERS);
                    int count = 0;
                    return int64_t{QmCornerDetect(nullptr, out.data(), &count)};
                  },
                  -1});
  rows.push_back({"QmCornerDetect(image, NULL, &count)",
                  [] {
                    Picture picture(100, 80);
                    int count = 0;
                    return int64_t{QmCornerDetect(&picture.header, nullptr, &count)};
                  },
                  -1});
  rows.push_back({"QmCornerDetect(image, out, NULL)",
                  [] {
                    Picture picture(100, 80);
                    std::vector<_QM_POINT> out(QM_MAX_DETECTED_CORNERS);
                    return int64_t{QmCornerDetect(&picture.header, out.data(), nullptr)};
                  },
                  -1});
  ExpectRefusals(rows);
}

// A board of 8-pixel squares has more corners than the output holds: it takes the 140 strongest,
// also from padded rows and from a region.
TEST(CornerDetectEntries, FillsNoMoreThanTheOutputHolds) {
  const std::vector<Refusal> rows = {
      {"QmCornerDetect of a 400 x 400 board",
       [] {
         Picture picture(400, 400);
         std::vector<_QM_POINT> out(QM_MAX_DETECTED_CORNERS);
         int count = 0;
         return QmCornerDetect(&picture.header, out.data(), &count) == 0 ? int64_t{count} : -1;
       },
       QM_MAX_DETECTED_CORNERS},
      {"QmCornerDetect of a region of a padded board",
       [] {
         Picture picture(300, 300, 320);
         picture.roi = {0, 20, 30, 250, 260};
         picture.header.roi = &picture.roi;
         std::vector<_QM_POINT> out(QM_MAX_DETECTED_CORNERS);
         int count = 0;
         return QmCornerDetect(&picture.header, out.data(), &count) == 0 ? int64_t{count} : -1;
       },
       QM_MAX_DETECTED_CORNERS},
  };
  ExpectRefusals(rows);
}

}  // namespace
}  // namespace entries
