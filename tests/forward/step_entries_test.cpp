// The forward tracking's steps that a host may take, through their public entries.

#include <algorithm>
#include <vector>

#include "adas/forward_helpers.h"
#include "adas/forward_images.h"
#include "adas/forward_steps.h"
#include "src/forward/points/flow_buffers.h"
#include "tests/forward/core_fixture.h"

namespace qm::forward::test {
namespace {

using ForwardSteps = Core;

TEST_F(ForwardSteps, HalveTheBoxesOfTheFrameInHand) {
  // QmProcessObjectBox takes no arguments: it works in place on this shared frame, so the
  // reference sees the halved boxes afterwards.
  _QM_PARAS& frame = *qmGetParas();
  frame.nObjectNum = 2;
  frame.mDetectArrObj[0] = Detection(kCar, {100, 50, 40, 30});
  // Odd edges show that halves are kept, not rounded: left 7, top 9, width 2 and height 4 give a
  // right edge of 9 and a bottom of 13, halved to 3.5, 4.5, 4.5 and 6.5.
  frame.mDetectArrObj[1] = Detection(kPedestrian, {7, 9, 2, 4});
  ::QmProcessObjectBox();
  const auto edges = [&](int i) {
    const _QM_ALGINPUTOBJECT& d = frame.mDetectArrObj[i];
    return std::vector<float>{d.fLeft, d.fTop, d.fRight, d.fBottom};
  };
  EXPECT_EQ(edges(0), (std::vector<float>{50, 25, 70, 40}));
  EXPECT_EQ(edges(1), (std::vector<float>{3.5f, 4.5f, 4.5f, 6.5f}));
}

TEST_F(ForwardSteps, MarkTheMainTargetInsideTheImageAndReleaseThePointImages) {
  AddGroup(kCar, {600, 300, 80, 100}).bMainTarget = 1;
  // Filled with a nonzero value so that the zeros counted below can only come from the call.
  std::fill_n(QmGetMaskImagePtr(), kWorkingWidth * kWorkingHeight, uint8_t{7});
  ::QmGetMaskImage();
  ASSERT_EQ(bus.pInnerPara->nMaskRectNum, 1);
  const _QM_RECT& rect = bus.pInnerData->pMaskRects[0];
  // The box would reach 680 by 400; the rectangle is cut to end at 640 by 360, leaving 40 by 60.
  EXPECT_EQ(std::vector({rect.x, rect.y, rect.width, rect.height}),
            std::vector({600, 300, 40, 60}));
  const uint8_t* mask = QmGetMaskImagePtr();
  EXPECT_EQ(std::count(mask, mask + kWorkingWidth * kWorkingHeight, 0),
            kWorkingWidth * kWorkingHeight);

  ::QmUnInitalTracker();
  EXPECT_EQ(::QmGetKLTCurImagePtr(), nullptr);
  EXPECT_EQ(QmGetMaskImagePtr(), nullptr);
  // Taken after the release: an update without point images must neither fail nor count a frame.
  const int images = ::QmGetKltImageFrameNumber();
  std::vector<uint8_t> grey(kWorkingWidth * kWorkingHeight, 1);
  _QM_PARAS frame{};
  frame.pGrayImage = grey.data();
  ::QmUpDateImage(&frame);
  EXPECT_EQ(::QmGetKltImageFrameNumber(), images);
  ::QmUnInitalTracker();
}

}  // namespace
}  // namespace qm::forward::test
