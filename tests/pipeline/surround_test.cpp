/*
 * Checks the bird's-eye picture composed from four camera frames, the wheel-path lines drawn over
 * it and the reduction of a calibration report to one deviation. The view tests share a fixture
 * that writes a car picture, and on request a calibration block, to files under /tmp, starts the
 * layer and fuses host frames. Composed pixels are then looked up by ground position and compared
 * with the colour that the camera frames or the car picture carry. The block goes to disk before
 * the start that is to use it, while the resolution type may change between compositions without a
 * new start.
 */
#include <gmock/gmock.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <opencv2/imgproc.hpp>

#include "platform/files.h"
#include "platform/testing.h"
#include "sim/surround/floor.h"
#include "src/pipeline/entries/calibration_deviation.h"
#include "src/pipeline/layer.h"
#include "tests/pipeline/layer_rig.h"
#include "tests/support/own_process.h"

namespace sim::surround {
namespace {

namespace probe = zq::platform::testing;

constexpr char kBlockPath[] = "/tmp/block.bin";
constexpr char kCarPath[] = "/tmp/car.nv12";
// Indexed by resolution type. All sizes have the ratio 8:9, and types 1 and 4 share one size.
const cv::Size kTypeSizes[] = {{240, 270}, {320, 360}, {280, 315}, {640, 720}, {320, 360}};
constexpr std::array<Yuv, 4> kColours = {
    {{60, 90, 170}, {200, 150, 100}, {120, 180, 160}, {90, 110, 70}}};
constexpr Yuv kCarColour = {170, 60, 200};

/// A composed picture.
struct Picture {
  cv::Mat1b luma;
  cv::Mat2b chroma;

  // Each chroma pair covers two by two luma pixels, so the pixel at x 5, y 7 takes the pair in
  // column 2, row 3.
  [[nodiscard]] cv::Vec3i At(cv::Point at) const {
    const cv::Vec2b pair = chroma(at.y / 2, at.x / 2);
    return {luma(at), pair[0], pair[1]};
  }
};

cv::Vec3i Levels(Yuv colour) { return {colour.y, colour.u, colour.v}; }

class SurroundView : public LayerRig {
 protected:
  SurroundView() {
    std::snprintf(config_.szPathName[QM_PATH_SURROUND_BLOCK], 256, kBlockPath);
    std::snprintf(config_.szPathName[QM_PATH_CAR_IMAGE], 256, kCarPath);
    std::snprintf(config_.szPathName[QM_PATH_CAMERA_INTRINSICS], 256, "/tmp/cameras.txt");
    // NV12 layout: 128 x 256 luma bytes, then one interleaved U, V pair for each two by two
    // pixels, 64 x 128 pairs.
    std::string car(128 * 256, static_cast<char>(kCarColour.y));
    for (int i = 0; i < 64 * 128; ++i)
      car += {static_cast<char>(kCarColour.u), static_cast<char>(kCarColour.v)};
    EXPECT_TRUE(zq::platform::ReplaceFile(kCarPath, car));
  }

  // A failed assertion here leaves only this helper; the calling test runs on.
  void StartView() {
    WriteCalibrationBlock(kBlockPath, vehicle_, MountCameras(vehicle_));
    ASSERT_EQ(Start(Flag(DATA_CHANNEL_SURROUND)), 0);
  }

  static int Fuse(_HD_VIDEO_FRAME* const frames[4], _HD_VIDEO_FRAME* out) {
    const _CarInfoInput car{};
    return ZqImageFusionFunc(frames, out, &car);
  }

  static Picture Compose(const HostFrames& frames, cv::Size size) {
    zq::platform::PoolFrame out(size.width, size.height);
    EXPECT_EQ(Fuse(frames.get(), out.get()), 0);
    // The matrices merely wrap the pool frame's memory, which goes when this function returns, so
    // the planes are cloned.
    return {cv::Mat(size, CV_8UC1, out.luma()).clone(),
            cv::Mat(size / 2, CV_8UC2, out.chroma()).clone()};
  }

  // The tolerance applies to the channel that is furthest off, not to a sum over the three.
  void ExpectColour(const Picture& picture, cv::Point2d ground, cv::Vec3i expected, int within) {
    const cv::Vec3i found = picture.At(BirdViewPixel(vehicle_, ground, picture.luma.size()));
    EXPECT_LE(cv::norm(found - expected, cv::NORM_INF), within) << ground << " is " << found;
  }

  Vehicle vehicle_;
  HostFrames flat_{kColours};
};

// Hosts take 10086 for "not a number", wherever in the four it was: no real deviation that
// follows it is as large.
TEST(CalibrationDeviation, IsTheLargestOrNotANumber) {
  // Comparisons with NaN are false, so a plain running maximum could keep or lose it depending on
  // its place. The cases therefore put it first and last.
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    _QmCalibrationErrorInfo report;
    float expected;
  } kCases[] = {
      {{{0.5f, 1.2f, 0.8f, 0.9f}, {}}, 1.2f},
      {{{kNan, 3.5f, 0.2f, 0.1f}, {}}, qm::pipeline::kInvalidDeviation},
      {{{1.5f, 0.2f, 0.1f, kNan}, {}}, qm::pipeline::kInvalidDeviation},
      {{{0, 0, 0, 0}, {}}, 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(qm::pipeline::MaxDeviation(c.report), c.expected) << &c - kCases;
  }
}

TEST_F(SurroundView, EveryTypeShowsTheFloorWhereItIs) {
  const cv::Point2d markers[] = {{-2000, 500},  {300, 3900},  {2100, -1000},  {-400, -4000},
                                 {-2200, 4000}, {2400, 3600}, {-1900, -4300}, {2200, -4000}};
  Floor floor;
  // Each mark is a 300 x 300 square centred on its marker, so its centroid in the picture should
  // fall on the marker's pixel.
  for (const cv::Point2d& at : markers) floor.marks.push_back({{at.x - 150, at.y - 150, 300, 300}});
  const HostFrames frames(floor, MountCameras(vehicle_));
  StartView();

  for (const int type : {0, 3, 4, 2, 1}) {
    SCOPED_TRACE(type);
    ASSERT_EQ(ZqSetImageFusionResolutionTypeFunc(type), 0);
    const cv::Size size = kTypeSizes[type];
    const Picture picture = Compose(frames, size);
    for (const cv::Point2d& marker : markers) {
      const cv::Point2d expected = BirdViewPixel(vehicle_, marker, size);
      // The search window scales with the picture: 21 pixels to each side at a width of 640, 8 at
      // 240.
      const int reach = size.width / 30;
      const cv::Rect window(cv::Point(expected) - cv::Point(reach, reach),
                            cv::Size(2 * reach, 2 * reach));
      // The centroid of the dark pixels, relative to the window. Without a dark pixel the division
      // is 0 / 0, and the resulting NaN fails both comparisons below.
      const cv::Moments dark = cv::moments(picture.luma(window) < 125, true);
      const cv::Point2d found(window.x + dark.m10 / dark.m00, window.y + dark.m01 / dark.m00);
      // The ground's origin lies one grid pixel left of and below the middle. What remains is the
      // truncation of the source, whose pixels are some 3 full-size ones long in the corners.
      const cv::Point2d grid_offset = cv::Point2d(-1, 1) * (type == 4 ? 1 : size.width / 640.0);
      EXPECT_LE(cv::norm(found - expected - grid_offset), type == 3 ? 1.5 : 0.8) << marker;
      EXPECT_LE(cv::norm(found - expected), type == 3 ? 3 : 2) << marker;
    }

    const Picture colours = Compose(flat_, size);
    const cv::Point2d sides[] = {{-3000, 0}, {0, 4500}, {3000, 0}, {0, -4500}};
    for (const Side side : kHostOrder)
      ExpectColour(colours, sides[side], Levels(kColours[side]), 3);
    for (const Side side : {kLeft, kRight}) {
      for (const Side end : {kFront, kRear}) {
        // One pixel off the junction line shifts the mix by up to 6 levels.
        const cv::Point2d seam(side == kLeft ? -3400 : 3400, end == kFront ? 5200 : -5200);
        ExpectColour(colours, seam, (Levels(kColours[side]) + Levels(kColours[end])) / 2, 8);
      }
    }
    for (const double sign : {-1, 1})
      ExpectColour(colours, {sign * 1100, sign * 2900}, Levels(kCarColour), 0);
  }
}

TEST_F(SurroundView, RefusesWhatItCannotCompose) {
  const std::vector<uint8_t> good = CalibrationBlock(vehicle_, MountCameras(vehicle_));
  // Has the full length, so a check of the length alone would not refuse it.
  std::vector<uint8_t> nonsense(good.size(), 0xEE);
  nonsense[0] = 2, nonsense[1] = nonsense[2] = nonsense[3] = 0;
  EXPECT_EQ(Fuse(flat_.get(), frame_.get()), -1) << "not started";
  // Starting succeeds even without a usable block; only the fusion reports the failure.
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_SURROUND)), 0);
  EXPECT_EQ(Fuse(flat_.get(), frame_.get()), -1) << "no file";
  for (const auto& bytes : {std::vector(good.begin(), good.end() - 1), nonsense}) {
    ASSERT_TRUE(zq::platform::ReplaceFile(kBlockPath, bytes.data(), bytes.size()));
    ASSERT_EQ(Start(Flag(DATA_CHANNEL_SURROUND)), 0);
    EXPECT_EQ(Fuse(flat_.get(), frame_.get()), -1);
  }

  StartView();
  zq::platform::PoolFrame small(640, 360);
  for (_HD_VIDEO_FRAME* last : {small.get(), static_cast<_HD_VIDEO_FRAME*>(nullptr)}) {
    // Three good frames, so that the last one alone, too small or null, causes the refusal.
    _HD_VIDEO_FRAME* const frames[] = {flat_.get()[0], flat_.get()[1], flat_.get()[2], last};
    EXPECT_EQ(Fuse(frames, frame_.get()), -1);
  }
  EXPECT_EQ(Fuse(flat_.get(), nullptr), -1);
  EXPECT_EQ(ZqImageFusionFunc(flat_.get(), frame_.get(), nullptr), -1);

  ZqSetImageFusionResolutionTypeFunc(4);
  // The injected failure hits one request only: the first fusion uses it up and the second
  // succeeds.
  probe::Fail(probe::Call::kGetBlock);
  EXPECT_EQ(Fuse(flat_.get(), frame_.get()), -1);
  EXPECT_EQ(Fuse(flat_.get(), frame_.get()), 0) << "the pool has room again";
}

TEST_F(SurroundView, SurvivesExtremeVehiclesAndSenselessCameras) {
  const struct { int length, width; } vehicles[] = {{11250, 10000}, {11200, 1}};
  ZqSetImageFusionResolutionTypeFunc(0);
  for (const auto& [length, width] : vehicles) {
    Cameras cameras = MountCameras();
    cameras[kLeft].position[0] = NAN;
    // The frames are of one flat colour, so wherever this matrix makes the view sample the right
    // camera's frame, the colour stays the same.
    cameras[kRight].matrix *= 1e30;
    WriteCalibrationBlock(kBlockPath, {length, width}, cameras);
    ASSERT_EQ(Start(Flag(DATA_CHANNEL_SURROUND)), 0);
    for (const int type : {4, 2, 0}) {
      ZqSetImageFusionResolutionTypeFunc(type);
      const Picture picture = Compose(flat_, kTypeSizes[type]);
      // A width of 10000 reaches 5000 to each side and covers x = 4500; a width of 1 leaves that
      // point to the right camera.
      ExpectColour(picture, {4500, 0}, Levels(width > 1 ? kCarColour : kColours[kRight]), 3);
    }
  }
}

TEST_F(SurroundView, EndsWithAnyStopAndReturnsWithACalibration) {
  const int blocks = probe::LiveBlocks();
  StartView();
  // Stopping a channel other than the one started must still end the view and give back its pool
  // blocks.
  ASSERT_EQ(QmObjectEventDetectChannelUnInit(DATA_CHANNEL_CARGO), 0);
  EXPECT_EQ(probe::LiveBlocks(), blocks);
  EXPECT_EQ(Fuse(flat_.get(), frame_.get()), -1);

  auto& view = qm::pipeline::Layer::Instance().surround_view();
  // The callback's result is passed on, and a nonzero one leaves the view stopped.
  EXPECT_EQ(view.Calibrate(kBlockPath, [](const std::string&) { return 5; }), 5);
  EXPECT_EQ(Fuse(flat_.get(), frame_.get()), -1);

  vehicle_.length = 9000;
  WriteCalibrationBlock("/tmp/new.bin", vehicle_, MountCameras(vehicle_));
  // A callback returning 0 brings the view back from the given file, with no further start. The
  // new length of 9000 reaches 4500 ahead, so y = 4300 lies on the car.
  EXPECT_EQ(view.Calibrate("/tmp/new.bin", [](const std::string&) { return 0; }), 0);
  ExpectColour(Compose(flat_, {480, 540}), {0, 4300}, Levels(kCarColour), 0);
}

// The lines are drawn for the first output size of the process, so this composes the first in a
// process of its own.
TEST_F(SurroundView, WheelPathsAreTheCornersCircles) {
  test::RunInOwnProcess([&] {
    vehicle_ = {4000, 2000};  // 64 x 128 pixels, from (128, 116) to (192, 244)
    ZqSetImageFusionResolutionTypeFunc(1);
    StartView();
    Compose(flat_, {640, 720});

    // By mode: the corner at which each line starts, and the way it runs.
    const struct {
      cv::Point corner, direction;
    } lines[4][4] = {
        {{{128, 116}, {-1, -1}},
         {{192, 116}, {-1, -1}},
         {{128, 244}, {-1, -1}},
         {{192, 244}, {-1, -1}}},
        {{{192, 116}, {1, -1}},
         {{128, 116}, {1, -1}},
         {{192, 244}, {1, -1}},
         {{128, 244}, {1, -1}}},
        {{{128, 244}, {-1, 1}}, {{192, 244}, {-1, 1}}, {{128, 116}, {1, 1}}, {{192, 116}, {1, 1}}},
        {{{192, 244}, {1, 1}}, {{128, 244}, {1, 1}}, {{192, 116}, {-1, 1}}, {{128, 116}, {-1, 1}}}};
    _QmAuxiliaryLines out;
    for (int mode = 0; mode < 4; ++mode) {
      for (const float steering_deg : {20.0f, 34.0f}) {
        // The call returns -1 even though it fills in the lines.
        EXPECT_EQ(ZqGetDynamicAuxiliaryLineFunc(mode, &out, steering_deg), -1);
        // The turning centre is level with the rear edge, at y = 244, and the inner front corner
        // lies 128 pixels ahead of it. That corner is thus 128 / tan(angle) aside, and half the
        // car's width, 32, leads on to the middle. At 20 degrees this gives about 383.7, so the
        // centre for even modes is x = -223.7, doubled to -447.4 for the 640 x 720 output.
        const double reach = 32 + 128 / std::tan(steering_deg * CV_PI / 180);
        const cv::Point2d centre = 2 * cv::Point2d(160 + (mode % 2 == 0 ? -reach : reach), 244);
        for (int line = 0; line < 4; ++line) {
          SCOPED_TRACE(testing::Message() << mode << " " << line << " " << steering_deg);
          const auto& [corner, direction] = lines[mode][line];
          const cv::Point start = 2 * corner;
          std::vector<cv::Point> points;
          for (const _CalibrationPoint& at : out.tPoint[line]) {
            // Unused entries are zero, so a point at (0, 0) counts as absent.
            if (at.x != 0 || at.y != 0) points.emplace_back(at.x, at.y);
          }
          ASSERT_THAT(points.size(), testing::AllOf(testing::Ge(10u), testing::Le(64u)));
          EXPECT_LE(cv::norm(points[0] - start), 1) << "it begins at the corner";
          EXPECT_GT((points.back().x - start.x) * direction.x, 0);
          EXPECT_GT((points.back().y - start.y) * direction.y, 0);
          for (const cv::Point& at : points) {
            ASSERT_TRUE(cv::Rect(0, 0, 640, 720).contains(at));
            ASSERT_NEAR(cv::norm(cv::Point2d(at) - centre), cv::norm(cv::Point2d(start) - centre),
                        1.1);
          }
        }
      }
    }

    const _QmAuxiliaryLines none{};
    for (const auto& [mode, steering_deg] : {std::pair{0, 0.0f}, {3, NAN}, {4, 20.0f}}) {
      // Dirties the output first, so a call that merely left it untouched would fail the
      // comparison. A zero angle, a NaN angle and mode 4 must each clear the whole structure.
      out.tPoint[3][179].x = 1;
      ZqGetDynamicAuxiliaryLineFunc(mode, &out, steering_deg);
      EXPECT_EQ(std::memcmp(&out, &none, sizeof out), 0) << mode;
    }
  });
}

}  // namespace
}  // namespace sim::surround
