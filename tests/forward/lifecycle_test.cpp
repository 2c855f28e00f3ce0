/*
 * Checks what starting, stopping and restarting the core leave behind: images, settings, tracked
 * objects and their numbering. To make a start fail, it replaces the global allocation functions,
 * which then serve the whole program this is linked into; a countdown picks the allocation that
 * throws. While the countdown is negative, requests go straight to malloc.
 */
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "adas/forward_images.h"
#include "src/forward/points/flow_buffers.h"
#include "tests/forward/core_fixture.h"

namespace {

/// The number of allocations that succeed before one fails; negative for no failure.
int allocations_left = -1;

}  // namespace

[[gnu::noinline]] void* operator new(size_t size) {
  // The failure disarms itself: from 1, the first call leaves 0 and succeeds, the second throws
  // and leaves -1, so later calls succeed again.
  const bool fails = allocations_left >= 0 && allocations_left-- == 0;
  void* memory = fails ? nullptr : std::malloc(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}
// Not counted, so a nothrow allocation neither uses up the countdown nor fails by it.
[[gnu::noinline]] void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size);
}
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, size_t) noexcept { std::free(memory); }

namespace qm::forward::test {
namespace {

using Lifecycle = Core;

TEST_F(Lifecycle, AFailedStartLeavesNothingBehindAndNothingRunning) {
  for (const int successes : {0, 1}) {
    allocations_left = successes;
    EXPECT_EQ(adInit(&bus), -1);
    EXPECT_EQ(bus.pInnerData, nullptr);
    EXPECT_EQ(QmGetMaskImagePtr(), nullptr);
    drive.Step({Detection(kCar, {290, 180, 60, 50})});
    EXPECT_EQ(drive.out->nObjectNum, 0);
  }
}

TEST_F(Lifecycle, StopReleasesTheImagesAndLeavesTheSettingsAlone) {
  qmGetSettings()->reserved184 = 0xB6F01234;
  ASSERT_EQ(adInit(&bus), 0);
  EXPECT_NE(QmGetKLTCurImagePtr(), nullptr);
  adUnInit(&bus);
  EXPECT_EQ(QmGetKLTCurImagePtr(), nullptr);
  EXPECT_EQ(qmGetSettings()->reserved184, 0xB6F01234);
}

TEST_F(Lifecycle, AHostsGreyImagesAlternateBetweenCurrentAndPrevious) {
  ASSERT_EQ(adInit(&bus), 0);
  std::vector<uint8_t> first(kWorkingWidth * kWorkingHeight, 1);
  std::vector<uint8_t> second(first.size(), 2);
  _QM_PARAS frame{};
  for (const std::vector<uint8_t>* image : {&first, &second, &first}) {
    frame.pGrayImage = image->data();
    ::QmUpDateImage(&frame);
  }
  // Neither a frame without an image nor a null frame may swap the images or raise the count,
  // which stays at 3.
  frame.pGrayImage = nullptr;
  ::QmUpDateImage(&frame);
  ::QmUpDateImage(nullptr);

  EXPECT_EQ(::QmGetKltImageFrameNumber(), 3);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), ::QmGetKLTCurImagePtr()));
  EXPECT_TRUE(std::equal(second.begin(), second.end(), ::QmGetKLTPreImagePtr()));
  adUnInit(&bus);
}

TEST_F(Lifecycle, ReinitialisingForgetsObjectsAndTakesTheNewCalibration) {
  AddGroup(kCar);
  AddGroup(kBus);
  qmGetSettings()->ptVanishing.y = 160;
  qmReInit(&bus);
  EXPECT_EQ(bus.Groups().size(), 0);
  EXPECT_EQ(ego.fVpUsedY, 160);
  EXPECT_EQ(AddGroup(kCar).nId, 1);
  // The number after the largest must start again at 1 rather than overflow.
  bus.pInnerPara->nLastGroupId = INT32_MAX;
  EXPECT_EQ(AddGroup(kCar).nId, 1);
}

}  // namespace
}  // namespace qm::forward::test
