#include "src/detect/driver/fake_box_filter.h"

#include <gtest/gtest.h>

namespace qm::detect {
namespace {

constexpr _QM_RECT kPhone{100, 80, 40, 60};

class FakeBoxFilter : public testing::Test {
 protected:
  /// Shows `box_at(ms)` every 40 ms; gives the time of the first rejection, or -1.
  template <typename BoxAt>
  int64_t Show(int64_t duration_ms, BoxAt box_at) {
    for (int64_t ms = 0; ms < duration_ms; ms += 40, now_ms_ += 40) {
      if (filter_.QmFakeBoxFilter(box_at(static_cast<int>(ms)), now_ms_) != 0) return ms;
    }
    return -1;
  }
  int64_t ShowStill(int64_t duration_ms, _QM_RECT box = kPhone) {
    return Show(duration_ms, [&](int) { return box; });
  }

  QmDmsFakeBoxDetector filter_;
  int64_t now_ms_ = 5000;
};

TEST_F(FakeBoxFilter, AStillBoxPassesForTwentySecondsAndThenNeverAgain) {
  EXPECT_EQ(ShowStill(30000), 20080);  // Judged at 20,040 ms, and rejected from the next frame.
  now_ms_ += 3600000;
  EXPECT_EQ(ShowStill(1000, {102, 82, 40, 60}), 0);
  EXPECT_EQ(ShowStill(1000, {200, 80, 40, 60}), -1);
  filter_.QmDmsFakeBoxDetectorInit();
  EXPECT_EQ(ShowStill(1000), -1);
}

TEST_F(FakeBoxFilter, ShortCallsAtTheSamePlaceAllPass) {
  for (const int64_t pause_ms : {int64_t{60000}, int64_t{25000}, int64_t{1} << 32, int64_t{0}}) {
    EXPECT_EQ(ShowStill(3000), -1);
    now_ms_ += pause_ms;
  }
}

TEST_F(FakeBoxFilter, AShortDropOutDoesNotRestartTheWatch) {
  EXPECT_EQ(ShowStill(10000), -1);
  now_ms_ += 2000;
  EXPECT_EQ(ShowStill(30000), 8080);
}

// As after a restart of the channel whose host's clock was set back, or stamps nothing: the box has
// stood for 10 s before and goes on standing, so it is judged 10 s and one frame later.
TEST_F(FakeBoxFilter, ATimeBeforeTheLastCountsForNone) {
  EXPECT_EQ(ShowStill(10000), -1);
  now_ms_ -= 3600000;
  EXPECT_EQ(ShowStill(30000), 10120);
}

// Fixtures at 65 places, one after the other: the list keeps the 64 newest, so the first place
// is watched afresh and the last is still known.
TEST_F(FakeBoxFilter, KeepsTheNewestSixtyFourFixtures) {
  const auto place = [](int index) { return _QM_RECT{100 + 50 * index, 80, 40, 60}; };
  for (int index = 0; index < 65; ++index) ASSERT_EQ(ShowStill(21000, place(index)), 20080);
  EXPECT_EQ(ShowStill(1000, place(64)), 0);
  EXPECT_EQ(ShowStill(1000, place(0)), -1);
}

TEST_F(FakeBoxFilter, ABoxThatWandersPasses) {
  EXPECT_EQ(Show(60000, [](int ms) { return _QM_RECT{100 + ms / 2000, 80, 40, 60}; }), -1);
  EXPECT_EQ(Show(60000, [](int ms) { return _QM_RECT{300, 80 - ms / 2000, 40, 60}; }), -1);
}

TEST_F(FakeBoxFilter, OverlapCountsEdgePixelsInTheIntersectionOnly) {
  EXPECT_FLOAT_EQ(QmDmsFakeBoxDetector::QmCalcIou({0, 0, 10, 10}, {0, 0, 10, 10}), 121.0f / 79.0f);
  EXPECT_EQ(QmDmsFakeBoxDetector::QmCalcIou({0, 0, 10, 10}, {20, 20, 10, 10}), 0.0f);
}

}  // namespace
}  // namespace qm::detect
