/*
 * Checks image operations, frame memory and engine ids, using random pixels and injected failures.
 * The fixture allocates a 320x200 source and a 96x48 target, and its tests compare the planes
 * through OpenCV views of the frames' own memory. Bounds are probed with a value that just fits
 * and one just past it.
 */
#include "src/common/video_process.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/media.h"
#include "platform/testing.h"
#include "src/common/engine_slots.h"

namespace qm {
namespace {

namespace probe = zq::platform::testing;

// The view copies nothing, so writing to it changes the frame; rows are taken as packed, with the
// stride equal to the width.
cv::Mat Luma(const PoolFrame& frame) {
  return cv::Mat(frame.get()->height, frame.get()->width, CV_8UC1, frame.pixels());
}

// Two-byte chroma samples follow the width times height luma bytes, at half size each way, so luma
// position (224, 10) is chroma (112, 5).
cv::Mat Chroma(const PoolFrame& frame) {
  const cv::Mat luma = Luma(frame);
  return cv::Mat(luma.rows / 2, luma.cols / 2, CV_8UC2, frame.pixels() + luma.total());
}

// Gives the largest difference in a single channel; with equal sizes the resize only copies, so 0
// means identical pixels.
double Distance(const cv::Mat& image, const cv::Mat& unscaled) {
  cv::Mat expected;
  cv::resize(unscaled, expected, image.size());
  return cv::norm(image, expected, cv::NORM_INF);
}

class VideoProcess : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(hd_gfx_init(), HD_OK);
    ASSERT_TRUE(source_.Allocate(320, 200) && target_.Allocate(96, 48));
    cv::randu(Luma(source_), 0, 256);
    cv::randu(Chroma(source_), 0, 256);
  }

  PoolFrame source_;
  PoolFrame target_;
};

TEST_F(VideoProcess, CropsAndCarriesTheStampOnlyOnSuccess) {
  source_.get()->count = 1ull << 40;
  source_.get()->timestamp = 77;
  // 226 + 96 = 322 passes the 320 columns, whereas 224 below ends exactly at the edge.
  EXPECT_EQ(QmVideoProcess::QmCropImage(source_.get(), target_.get(), 226, 0), -1);
  EXPECT_EQ(target_.get()->timestamp, 0u);

  ASSERT_EQ(QmVideoProcess::QmCropImage(source_.get(), target_.get(), 224, 10), 0);
  EXPECT_EQ(Distance(Luma(target_), Luma(source_)({224, 10, 96, 48})), 0);
  EXPECT_EQ(Distance(Chroma(target_), Chroma(source_)({112, 5, 48, 24})), 0);
  EXPECT_EQ(target_.get()->count, 1ull << 40);
  EXPECT_EQ(target_.get()->timestamp, 77u);
}

TEST_F(VideoProcess, ScalesSignsLikeOpenCv) {
  for (const cv::Rect even : {cv::Rect(100, 20, 32, 30), {316, 196, 4, 4}, {0, 0, 320, 200}}) {
    // Odd values must round down to even before the bounds check: 317 with width 5 would end at
    // 322, but 316 with 4 ends at 320.
    const _QM_RECT odd = {even.x + 1, even.y + 1, even.width + 1, even.height + 1};
    ASSERT_EQ(QmVideoProcess::QmCopyImageAndResizeTsr(source_.get(), target_.get(), odd), 0);
    const cv::Rect half(even.tl() / 2, even.size() / 2);
    EXPECT_LE(Distance(Luma(target_), Luma(source_)(even)), 1) << even;
    EXPECT_LE(Distance(Chroma(target_), Chroma(source_)(half)), 1) << even;
  }
  for (const _QM_RECT bad : {_QM_RECT{0, 0, 3, 8}, {-2, 0, 8, 8}, {0, 194, 8, 8}}) {
    EXPECT_EQ(QmVideoProcess::QmCopyImageAndResizeTsr(source_.get(), target_.get(), bad), -1);
  }
}

TEST_F(VideoProcess, PastesAFrameOnlyWhereItFits) {
  Luma(target_) = 9;
  QmVideoProcess::QmSetImageData(target_.get());
  // The target is pasted into the source here: 154 + 48 = 202 exceeds its 200 rows, and 152 just
  // fits.
  EXPECT_EQ(QmVideoProcess::QmCopyRegionImage(target_.get(), source_.get(), 20, 154), -1);
  ASSERT_EQ(QmVideoProcess::QmCopyRegionImage(target_.get(), source_.get(), 20, 152), 0);
  EXPECT_EQ(Distance(Luma(target_), Luma(source_)({20, 152, 96, 48})), 0);
  EXPECT_EQ(cv::mean(Chroma(source_)({10, 76, 48, 24})), cv::Scalar(128, 128));
}

TEST_F(VideoProcess, ConvertsOnlyThroughAnOpenPath) {
  QmVideoProcess unit;
  // Init returns 0 for 17 too, so only the refused conversion shows that no path is open.
  EXPECT_EQ(unit.QmVideoProcessInit(17), 0);
  EXPECT_EQ(unit.QmConvertImage(source_.get(), target_.get()), -1);
  ASSERT_EQ(unit.QmVideoProcessInit(0), 0);
  ASSERT_EQ(unit.QmConvertImage(source_.get(), target_.get()), 0);
  EXPECT_EQ(Distance(Luma(target_), Luma(source_)({0, 0, 96, 48})), 0);
  EXPECT_EQ(unit.QmVideoProcessUnInit(), 0);
}

TEST(PoolFrame, LeaksNothingWhicheverStepFails) {
  for (const auto call : {probe::Call::kGetBlock, probe::Call::kBlockAddress, probe::Call::kMap}) {
    probe::Fail(call);
    _HD_VIDEO_FRAME frame{};
    frame.width = frame.height = 16;
    EXPECT_EQ(QmVideoProcess::QmGetFrameBlkInfo(&frame), -1);
    EXPECT_EQ(probe::LiveBlocks(), 0);
    EXPECT_EQ(QmVideoProcess::QmReleaseFrameBlkInfo(&frame), 0);
  }
}

TEST(EngineSlots, HandsOutTheLowestFreeId) {
  probe::Fail(probe::Call::kEngineInit);
  EXPECT_EQ(QmCnnInit(), -1);
  ASSERT_EQ(QmCnnInit(), 0);
  for (int id = 0; id < 16; ++id) EXPECT_EQ(GetCnnNetID(), id);

  // A repeated init succeeds but frees no ids, and clearing 17 or -1 changes nothing, so the table
  // stays full until 5 is cleared.
  EXPECT_EQ(QmCnnInit(), 0);
  ClearCnnNetID(17);
  ClearCnnNetID(-1);
  EXPECT_EQ(GetCnnNetID(), -1);
  ClearCnnNetID(5);
  EXPECT_EQ(GetCnnNetID(), 5);
  QmUnInitCnn();
  EXPECT_EQ(GetCnnNetID(), 0);
}

}  // namespace
}  // namespace qm
