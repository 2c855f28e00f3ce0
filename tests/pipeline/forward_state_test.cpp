// The forward tracking's helpers, called where a host may call them while the forward channel runs:
// from its callback, and from a thread of the host's own.

#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "adas/forward_helpers.h"
#include "adas/forward_images.h"
#include "adas/forward_steps.h"
#include "tests/pipeline/layer_rig.h"

namespace {

constexpr int kChannel = DATA_CHANNEL_ADAS;
constexpr double kStepS = 0.12;  // the time base of lane and forward tracking

// A car keeps 20 m ahead. The rig's camera: 1800 pixels of focal length, 1.42 m above the road,
// 1.695 m behind the bumper, looking at (640, 360).
constexpr double kCarDistanceM = 20 + 1.695;
constexpr double kFocalPx = 1800;

class ForwardState : public LayerRig {
 protected:
  ForwardState() {
    scene_.speed_kmh = 36;
    scene_.road_users = {{sim::Kind::kCar, 20, 36}};
  }

  // Where the car's 1.8 m wide, 1.55 m high rear stands in the camera image.
  static _QM_RECT CarInCamera() {
    const double scale = kFocalPx / kCarDistanceM;
    return {static_cast<int32_t>(640 - 0.9 * scale), static_cast<int32_t>(360 - 0.13 * scale),
            static_cast<int32_t>(640 + 0.9 * scale), static_cast<int32_t>(360 + 1.42 * scale)};
  }

  // The focus comes from the tracked box in working pixels, doubled.
  static void ExpectCarFocus(const _QM_RECT& focus, int is_vehicle) {
    // A working pixel is two camera pixels, and the tracked box is truncated to whole ones.
    constexpr int kTolerancePx = 4;
    const _QM_RECT car = CarInCamera();
    EXPECT_NEAR(focus.x, car.x, kTolerancePx);
    EXPECT_NEAR(focus.y, car.y, kTolerancePx);
    EXPECT_NEAR(focus.width, car.width, kTolerancePx);    // the right edge
    EXPECT_NEAR(focus.height, car.height, kTolerancePx);  // the bottom edge
    EXPECT_EQ(is_vehicle, 1);
  }
};

// In the forward callback the helpers describe the frame being delivered, and the grey images are
// those that the host fed in the callbacks before.
TEST_F(ForwardState, FromTheForwardCallbackTheHelpersDescribeTheFrameDelivered) {
  constexpr size_t kImageBytes = 640 * 360;
  std::array<std::vector<uint8_t>, 3> images;
  for (size_t i = 0; i < images.size(); ++i) images[i].assign(kImageBytes, uint8_t(10 + i));
  const auto image_of = [&](int number) { return images[static_cast<size_t>(number) % 3].data(); };

  struct Seen {
    _QM_RECT focus;
    int is_vehicle;
    int images_fed;
    int images_counted;
    bool current_is_last_fed, previous_is_the_one_before;
    int text_length;
  };
  std::vector<Seen> seen;
  int fed = 0;
  in_callback_ = [&] {
    Seen now{};
    QmGetNextFrameMainObjPosition(&now.focus, &now.is_vehicle);
    now.images_fed = fed;
    now.images_counted = QmGetKltImageFrameNumber();
    const uint8_t* current = QmGetKLTCurImagePtr();
    const uint8_t* previous = QmGetKLTPreImagePtr();
    if (current != nullptr && previous != nullptr && fed >= 2) {
      now.current_is_last_fed = std::memcmp(current, image_of(fed - 1), kImageBytes) == 0;
      now.previous_is_the_one_before = std::memcmp(previous, image_of(fed - 2), kImageBytes) == 0;
    }
    std::array<char, 2048> text;
    now.text_length = qmGetExtMsg(text.data(), static_cast<int>(text.size()));
    seen.push_back(now);

    qm::_QM_PARAS frame{};
    frame.pGrayImage = image_of(fed++);
    QmUpDateImage(&frame);
  };

  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, 2.4, kStepS);
  ASSERT_EQ(seen.size(), 20u);
  for (const Seen& frame : seen) {
    EXPECT_EQ(frame.images_counted, frame.images_fed);
    EXPECT_GT(frame.text_length, 0);
    if (frame.images_fed >= 2) {
      EXPECT_TRUE(frame.current_is_last_fed);
      EXPECT_TRUE(frame.previous_is_the_one_before);
    }
  }
  ExpectCarFocus(seen.back().focus, seen.back().is_vehicle);
}

// A host's own thread may ask, and take the tracking's steps, while the worker tracks and the
// forward callback feeds the point tracking: each call falls between two frames.
TEST_F(ForwardState, AHostThreadAsksWhileFramesAreTracked) {
  const std::vector<uint8_t> image(640 * 360, 7);
  in_callback_ = [&image] {
    qm::_QM_PARAS frame{};
    frame.pGrayImage = image.data();
    QmUpDateImage(&frame);
    (void)QmGetKLTCurImagePtr();
  };
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  std::atomic<bool> done{false};
  std::atomic<int> calls{0};
  _QM_RECT focus{};
  int is_vehicle = -1;
  std::thread host([&] {
    for (; !done; ++calls) {
      QmGetNextFrameMainObjPosition(&focus, &is_vehicle);
      char text[64];
      qmGetExtMsg(text, sizeof text);
      (void)QmGetStatusCouners();
      (void)QmGetKltImageFrameNumber();
      (void)DaxGetHistoryFrameIndex();
      const float width_m = 2.0f;
      QmSetVehicleWidth(width_m, nullptr);
      QmGetMaskImage();
      QmProcessObjectBox();
      QmUnInitalTracker();
    }
  });
  while (calls == 0) std::this_thread::yield();
  Play(kChannel, 0, 2.4, kStepS);
  const int calls_while_tracking = calls;
  done = true;
  host.join();
  EXPECT_GT(calls_while_tracking, 0);
  ExpectCarFocus(focus, is_vehicle);
}

}  // namespace
