#include "src/detect/driver/head_pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>

#include "platform/clock_control.h"
#include "platform/files.h"
#include "src/detect/driver/head_bias.h"

namespace qm::detect {
namespace {

/// Models whose coefficients are known in advance: the face is its own mean shape, so fitting
/// leaves it as it is, and each component looks at one coordinate of the first point, (40, 10).
class HeadPose : public testing::Test {
 protected:
  HeadPose() {
    for (int i = 0; i < 68; ++i) face_.points[i] = {40 + 20 * (i % 9), 10 + 25 * (i / 9)};
    face_.scores.fill(0.5f);
  }

  void Load(const std::string& x_mean) {
    for (const int points : {36, 48, 68}) {
      std::string shape;
      for (const _QM_POINT& point : face_.points) {  // More lines than the smaller sets take.
        shape += std::to_string(point.x) + ", " + std::to_string(point.y) + ",99\n";
      }
      const std::string suffix = "_" + std::to_string(points) + "kp.txt";
      ASSERT_TRUE(zq::platform::ReplaceFile("/tmp/meanShape" + suffix, shape));
      ASSERT_TRUE(zq::platform::ReplaceFile("/tmp/Evectors" + suffix, "1,7\n,7,1e0"));
      ASSERT_TRUE(zq::platform::ReplaceFile("/tmp/maxGt" + suffix, "100\r\n50\r\n"));
      ASSERT_TRUE(zq::platform::ReplaceFile("/tmp/x_mean" + suffix, x_mean));
    }
    estimator_.Load("/tmp");
  }

  void ExpectAngles(float yaw_deg, float pitch_deg) {
    const std::optional<HeadAngles> angles = estimator_.Estimate(face_);
    ASSERT_TRUE(angles);
    EXPECT_NEAR(angles->m_fYawDeg, yaw_deg, 0.01);
    EXPECT_NEAR(angles->m_fPitchDeg, pitch_deg, 0.01);
  }

  FaceLandmarks face_;
  HeadPoseEstimator estimator_;
};

TEST_F(HeadPose, LeavesOutWhatIsHiddenAndUsesThatSetsCurves) {
  Load("0.3\n0.4\n");  // Coefficients 40 / 100 - 0.3 = 0.1 and 10 / 50 - 0.4 = -0.2.
  ExpectAngles(10.108f, -27.066f);
  std::fill_n(&face_.scores[48], 20, 0.1f);
  face_.points[60] = {0, 255};
  ExpectAngles(12.662f, -29.174f);
  std::fill_n(&face_.scores[38], 8, 0.1f);
  face_.points[40] = {255, 0};
  ExpectAngles(11.377f, -29.601f);
}

TEST_F(HeadPose, StopsAtEightyDegrees) {
  Load("-0.6\n1.2\n");
  ExpectAngles(80, -80);
}

TEST_F(HeadPose, GivesNoAnglesWithoutFilesOrForCoincidingPoints) {
  estimator_.Load("/tmp/nowhere");
  EXPECT_FALSE(estimator_.Estimate(face_));
  Load("0.3\n0.4\n");
  EXPECT_FALSE(estimator_.Estimate(FaceLandmarks{}));
  ExpectAngles(10.108f, -27.066f);
}

TEST(PointMask, OmitsPointsFromTheProjection) {
  const cv::Mat scored = (cv::Mat_<float>(3, 3) << 0, 0, 0.9, 0, 0, 0.1, 0, 0, 0.5);
  const cv::Mat mask = generate_binary_mask(scored, 3, 2, 0.5f);
  const cv::Mat shape = (cv::Mat_<float>(2, 2) << 4, 12, 6, 20);
  const cv::Mat mean = (cv::Mat_<float>(6, 1) << 1, 1, 50, 50, 0, 1);
  const cv::Mat component = (cv::Mat_<float>(6, 1) << 1, 10, 7, 7, 100, 1000);
  EXPECT_EQ(compute_head_pose(shape, cv::Mat(cv::Vec2f(2, 4)), mean, component, 1, 3, 2, mask)
                .at<float>(0),
            4321.0f);

  EXPECT_EQ(cv::countNonZero(generate_random_mask(50, 2, 0.0f)), 100);
  EXPECT_EQ(cv::countNonZero(generate_random_mask(50, 2, 1.0f)), 0);
}

// The learnt pose is a running mean over the window's seconds: a pose held for t s is taken by
// 1 - e^(-t / window), at any frame rate.
TEST(HeadBiasLearning, FollowsAHeldPoseInTheWindowsSecondsAtAnyFrameRate) {
  struct Case {
    float window_s;
    int64_t step_ms;
  };
  for (const Case c :
       {Case{60, 40}, Case{60, 160}, Case{60, 10}, Case{60, 1000}, Case{10, 40}, Case{10, 500}}) {
    HeadBias bias;
    ASSERT_EQ(bias.SetDsmAutoCalibration(true, 30, c.window_s), 0);
    ASSERT_EQ(bias.AutoCalibrationDegree(30, {0, 0}, 0), 0) << "the first frame only starts";
    int64_t held_ms = 0;
    for (; held_ms < 30000; held_ms += c.step_ms) {
      ASSERT_EQ(bias.AutoCalibrationDegree(30, {10, -20}, c.step_ms), 0);
    }
    const double share = 1 - std::exp(-held_ms / 1000.0 / c.window_s);
    EXPECT_NEAR(bias.Get().m_fYawDeg, 10 * share, 1e-3) << c.window_s << " s, " << c.step_ms;
    EXPECT_NEAR(bias.Get().m_fPitchDeg, -20 * share, 2e-3) << c.window_s << " s, " << c.step_ms;
  }
}

// A frame after the frames stopped, or after the face was out of sight, stands for no more than
// the longest step of the channel's time; a step that went back stands for none.
TEST(HeadBiasLearning, AFrameAfterAGapStandsForOneSecondAtMost) {
  HeadBias bias;
  ASSERT_EQ(bias.AutoCalibrationDegree(30, {0, 0}, 0), 0);
  ASSERT_EQ(bias.AutoCalibrationDegree(30, {30, 0}, -5000), 0);
  EXPECT_EQ(bias.Get().m_fYawDeg, 0);
  ASSERT_EQ(bias.AutoCalibrationDegree(30, {30, 0}, 600000), 0);
  EXPECT_NEAR(bias.Get().m_fYawDeg, 30 * (1 - std::exp(-1 / 60.0)), 1e-4);
}

TEST(HeadBiasLearning, LearnsOnlyAtSpeedAndWithinReach) {
  HeadBias bias;
  EXPECT_EQ(bias.AutoCalibrationDegree(29.9f, {10, 0}, 40), -1);
  EXPECT_EQ(bias.AutoCalibrationDegree(60, {71, 0}, 40), -1);
  EXPECT_EQ(bias.AutoCalibrationDegree(60, {0, -71}, 40), -1);
  EXPECT_EQ(bias.Get().m_fYawDeg, 0);
  EXPECT_EQ(bias.Get().m_fPitchDeg, 0);
  ASSERT_EQ(bias.AutoCalibrationDegree(30, {10, -20}, 40), 0) << "at the minimum speed";

  bias.SetDsmCalibration(-5, 3);
  bias.AutoCalibrationDegree(60, {-5, 3}, 40);
  EXPECT_EQ(bias.Get().m_fYawDeg, -5) << "learning goes on from the host's value";

  // Shorter, and the biases would follow every turn of the head.
  EXPECT_EQ(bias.SetDsmAutoCalibration(true, 30, 9.9f), -1);
  bias.AutoCalibrationDegree(60, {7, 8}, 40);
  const double one_frame = -5 + (7 + 5) * (1 - std::exp(-0.04 / 60));
  EXPECT_NEAR(bias.Get().m_fYawDeg, one_frame, 1e-4) << "one frame of the window in force";
  EXPECT_EQ(bias.SetDsmAutoCalibration(false, 30, 10), 0);
  bias.AutoCalibrationDegree(60, {1, 1}, 40);
  EXPECT_NEAR(bias.Get().m_fYawDeg, one_frame, 1e-4) << "learning is off";
}

// A host switching the learning off may send zeros or anything for the values it does not need.
TEST(HeadBiasLearning, SwitchesOffWhateverValuesComeWithIt) {
  for (const float odd : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    HeadBias bias;
    ASSERT_EQ(bias.AutoCalibrationDegree(60, {0, 0}, 40), 0) << "learning is on at first";
    EXPECT_EQ(bias.SetDsmAutoCalibration(false, odd, odd), 0) << odd;
    EXPECT_EQ(bias.AutoCalibrationDegree(60, {10, 0}, 40), -1) << odd << ": still learning";
    EXPECT_EQ(bias.Get().m_fYawDeg, 0) << odd;
  }
}

TEST(HeadBiasCapture, TakesTheNextFrameOrGivesUpAndLeavesNoRequest) {
  zq::platform::HoldClock();
  HeadBias bias;
  float yaw = 0;
  float pitch = 0;
  const auto calibrate = [&] { return bias.GetDsmCalibration(&yaw, &pitch); };

  std::future<int> result = std::async(std::launch::async, calibrate);
  ASSERT_TRUE(zq::platform::WaitForSleepers(1, 60000));
  bias.CaptureIfRequested({12, -4});
  bias.CaptureIfRequested({30, 30});
  zq::platform::AdvanceClock(100000);
  EXPECT_EQ(result.get(), 0);
  EXPECT_EQ(yaw, 12);
  EXPECT_EQ(pitch, -4);

  zq::platform::SetClockRate(1000);
  EXPECT_EQ(calibrate(), -1);
  bias.CaptureIfRequested({30, 30});
  EXPECT_EQ(bias.Get().m_fYawDeg, 12);
}

}  // namespace
}  // namespace qm::detect
