/*
 * Compares the labeller with OpenCV's 8-connected components on random maps of rising density,
 * after bringing OpenCV's labels into the same numbering, and checks that an oversized map is
 * refused.
 */
#include "src/common/labelling.h"

#include <gtest/gtest.h>

#include <map>
#include <opencv2/imgproc.hpp>

namespace qm {
namespace {

TEST(Labelling, EqualsOpenCvInsideTheBorderAndNumbersInRasterOrder) {
  constexpr int kWidth = 61, kHeight = 40;
  const cv::Rect inside(1, 1, kWidth - 2, kHeight - 2);
  QmClassLabelpixel labeller(kWidth, kHeight);
  for (const int percent_set : {0, 10, 30, 45, 60, 100}) {
    // Both are views of wider images, so that their steps differ from the width.
    cv::Mat1b map = cv::Mat1b(kHeight, kWidth + 3).colRange(0, kWidth);
    cv::Mat1i labels = cv::Mat1i(kHeight, kWidth + 5, -1).colRange(0, kWidth);
    cv::randu(map, 1, 101);
    // Values run from 1 to 100, so about `percent_set` percent stay set: none at 0, all at 100.
    map.setTo(0, map > percent_set);
    cv::Mat1b without_border = cv::Mat1b::zeros(map.size());
    map(inside).copyTo(without_border(inside));
    cv::Mat1i expected;
    const int count = cv::connectedComponents(without_border, expected, 8);

    ASSERT_EQ(labeller.QmLabelingPixelFromImage_edge(map[0], kWidth, kHeight, kWidth + 3, labels[0],
                                                     kWidth + 5),
              count);
    EXPECT_EQ(cv::countNonZero(map != without_border), 0);
    std::map<int, int> in_raster_order;
    for (int& label : expected) {
      // A label met for the first time gets the next number, a known one keeps its own. The
      // cleared border comes first, so background stays 0.
      label = in_raster_order.emplace(label, in_raster_order.size()).first->second;
    }
    EXPECT_EQ(cv::countNonZero(labels != expected), 0) << percent_set;
  }
}

TEST(Labelling, RefusesAMapLargerThanItsTables) {
  // The null pointers require the refusal to come before any pixel is touched.
  EXPECT_EQ(QmClassLabelpixel(4, 4).QmLabelingPixelFromImage_edge(nullptr, 5, 4, 5, nullptr, 5), 0);
}

}  // namespace
}  // namespace qm
