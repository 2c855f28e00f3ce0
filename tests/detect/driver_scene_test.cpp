// The driver channel, from a scene through the scripted networks to the area.

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <map>
#include <opencv2/imgcodecs.hpp>

#include "platform/files.h"
#include "platform/testing.h"
#include "sim/scene/face.h"
#include "src/common/camera_crops.h"
#include "src/common/device_config.h"
#include "src/detect/driver/driver_slots.h"
#include "src/detect/driver/landmarks.h"
#include "src/detect/network/tensor.h"
#include "tests/detect/scene_rig.h"

namespace qm::detect {
namespace {

using Spoil = std::function<bool(std::vector<zq::platform::Layer>&)>;

// Places a simulated driver before the camera and runs the driver channel with scripted networks.
// Four of these networks are wrapped so that a test can alter or fail their answers between
// frames; the other three are used as they are. Start has to come before Look, because it chooses
// the camera mode, seats the driver to match and initialises the detector.
class DriverRig : public testing::Test, protected SceneRig {
 protected:
  DriverRig() {
    sim::WriteHeadPoseFiles("/models/pose");
    detector.QmSetHeadPoseConfPathName("/models/pose");
    detector.QmSetDsmFaceDetectModelPathName(Spoilable("dsm_face_detect").c_str());
    detector.QmSetFaceLandMarksModelPathName(Spoilable("dsm_face_landmarks_detect").c_str());
    detector.QmSetEyeLandMarksModelPathName(Spoilable("dsm_eye_landmarks_detect").c_str());
    detector.QmSetFaceVerificationModelPathName(Spoilable("dsm_face_verification_detect").c_str());
    detector.QmSetDsmSmokeDetectModelPathName(Model("dsm_smoke_detect").c_str());
    detector.QmSetDsmCallDetectModelPathName(Model("dsm_call_detect").c_str());
    detector.QmSetDsmBeltDetectModelPathName(Model("dsm_belt_detect").c_str());
    detector.SetDsmBlurValue(5);
    SetCapturePic(0);  // A registration that an earlier test left on measures heads otherwise.
  }
  // The camera's mode is the process's: later tests take the one a host starts with.
  ~DriverRig() override { QmSetDsmMode(0); }

  /// Seats the driver in the middle of the mode's window.
  void Start(int mode) {
    // Set before Init and before the first picture, since Look chooses its picture by this mode.
    QmSetDsmMode(mode);
    scene.driver.x_px = std::array{640, 896, 384}[mode];
    ASSERT_EQ(Init(DATA_CHANNEL_TYPE_DSM), 0);
  }

  int Look(double t_s = 0) {
    if (QmGetDsmMode() != 0) return Show(sim::Camera::kDriver, {1280, 720}, kWholeCamera, t_s);
    // Mode 0 receives a cut of the camera picture. 1080 x 720 and 768 x 512 are both 3 : 2, so the
    // face is not distorted.
    return Show(sim::Camera::kDriver, {768, 512}, {100, 0, 1080, 720}, t_s);
  }

  /// Long enough for the eye smoother to settle.
  void Watch() {
    for (int frame = 0; frame < 5; ++frame) ASSERT_EQ(Look(), 0);
  }

  sim::Face face() const { return sim::FaceOf(scene.driver, 0); }

  /// What to do to a network's answer, by its name; false fails the run.
  std::map<std::string, Spoil> spoils_;

 private:
  // Registers a wrapper that runs the scripted network first and then looks up a spoil by name.
  // The lookup happens at each run, so tests can change the spoils after Init. The wrapper points
  // to this fixture and must not run once the fixture is gone.
  std::string Spoilable(const std::string& name) {
    zq::platform::Network network = sim::ScriptedNetwork(name);
    network.run = [this, name, run = network.run](const auto& input, auto& layers) {
      // The order matters: a spoil sees only the layers of a successful run, and the count check
      // keeps an empty function from being inserted and called.
      return run(input, layers) && (spoils_.count(name) == 0 || spoils_[name](layers));
    };
    zq::platform::RegisterNetwork(name, network);
    return Model(name);
  }
};

bool FailTheRun(std::vector<zq::platform::Layer>&) { return false; }

// Unlike a failed run, this one succeeds but its first layer shows no point anywhere, which takes
// another path through the detector.
bool ZeroTheHeatmaps(std::vector<zq::platform::Layer>& layers) {
  std::fill(layers[0].data.begin(), layers[0].data.end(), 0);
  return true;
}

class DriverInEachMode : public DriverRig, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override { Start(GetParam()); }
};
INSTANTIATE_TEST_SUITE_P(, DriverInEachMode, testing::Values(0, 1, 2));

TEST_P(DriverInEachMode, LandmarksAndAnglesMatchTheHead) {
  const HeadAngles poses[] = {{0, 0}, {30, 0}, {-30, 0}, {0, 30}, {0, -30}, {15, -20}, {-12, 8}};
  for (const auto [yaw, pitch] : poses) {
    SCOPED_TRACE(testing::Message() << yaw << ", " << pitch);
    scene.driver.yaw_deg = yaw;
    scene.driver.pitch_deg = pitch;
    ASSERT_EQ(Look(), 0);

    ASSERT_EQ(data->nFaceLandMarkNum, 68);
    const sim::Landmarks truth = sim::LandmarksOf(face());
    for (int i = 0; i < 68; ++i) {
      const _QM_POINT& found = data->stFaceLandMarks[i];
      EXPECT_LE(std::hypot(found.x - truth[i].x, found.y - truth[i].y), 4) << i;
    }
    EXPECT_NEAR(data->fHeadYaw, yaw, 2);
    EXPECT_NEAR(data->fHeadPitch, pitch, 2);
    // The sign is carried by the choice of slot, so the difference of the two gives back the
    // signed angle.
    EXPECT_NEAR(score(kYawPositiveSlot) - score(kYawNegativeSlot), yaw, 2);
    EXPECT_NEAR(score(kPitchPositiveSlot) - score(kPitchNegativeSlot), pitch, 2);
    // Only yaw raises the flag here: 30 degrees to either side does, while 15 degrees, or 30 of
    // pitch, does not.
    EXPECT_EQ(data->nDsmFlags, std::abs(yaw) > 20 ? kHeadTurnedAway : 0u);
  }
}

TEST_P(DriverInEachMode, EyeAndMouthOpeningsMatchTheFace) {
  const struct {
    double eye, mouth, yaw;
  } faces[] = {{0.35, 0, 0}, {0.05, 0.6, 0}, {0.2, 0.3, -20}};
  for (const auto& [eye, mouth, yaw] : faces) {
    scene.driver.eye_opening = eye;
    scene.driver.mouth_opening = mouth;
    scene.driver.yaw_deg = yaw;
    Watch();
    EXPECT_NEAR(score(kEyeOpeningSlot), eye, 0.05);
    EXPECT_NEAR(score(kMouthOpeningSlot), mouth, 0.05);
    EXPECT_NEAR(data->fMaxEyeOpen, 0.35, 0.05);
  }
}

/// Where a point of the face lies in the eye strip, which puts the eyes' centres at (31, 31.5) and
/// (95, 31.5), with 64 pixels between them along the line of the eyes and 63 across it.
sim::Point InEyeStrip(const sim::Landmarks& face, const sim::Point& point) {
  sim::Point left{0, 0}, right{0, 0};
  for (int i = 0; i < 6; ++i) {
    // Each eye's centre is the mean of its six landmarks, 36 ... 41 for one and 42 ... 47 for the
    // other.
    left = {left.x + face[36 + i].x / 6, left.y + face[36 + i].y / 6};
    right = {right.x + face[42 + i].x / 6, right.y + face[42 + i].y / 6};
  }
  const double dx = right.x - left.x, dy = right.y - left.y;
  const double squared = dx * dx + dy * dy;
  const double rx = point.x - left.x, ry = point.y - left.y;
  // Projects the point onto the line between the eyes and onto its normal, as fractions of the
  // eyes' distance. The second eye's own centre gives 1 and 0, hence 31 + 64 = 95 across and 31.5
  // down.
  return {31 + 64 * (rx * dx + ry * dy) / squared, 31.5 + 63 * (ry * dx - rx * dy) / squared};
}

TEST_F(DriverRig, EyePointsLieOnTheEyesOfTheStrip) {
  Start(0);
  zq::platform::Layer heatmaps;
  // Used here as a tap: it copies the network's layer and returns true, leaving the answer
  // unaltered.
  spoils_ = {{"dsm_eye_landmarks_detect", [&](auto& layers) {
                heatmaps = layers.at(0);
                return true;
              }}};
  const struct {
    double eye, yaw, pitch;
  } faces[] = {{0.3, 0, 0}, {0.05, 0, 0}, {0.45, 20, -10}, {0.2, -15, 12}};
  for (const auto& [eye, yaw, pitch] : faces) {
    SCOPED_TRACE(testing::Message() << eye << ", " << yaw << ", " << pitch);
    scene.driver.eye_opening = eye;
    scene.driver.yaw_deg = yaw;
    scene.driver.pitch_deg = pitch;
    ASSERT_EQ(Look(), 0);

    // Read as the library reads the network's layer.
    std::vector<float> values(heatmaps.data.begin(), heatmaps.data.end());
    // The layer holds raw integers; its scale turns them into the values that the reader expects.
    for (float& value : values) value *= heatmaps.scale;
    EyeLandmarks eyes;
    ASSERT_EQ(
        GetEyeLandMarks({values.data(), heatmaps.width, heatmaps.height, heatmaps.channels}, eyes),
        12);
    const sim::Landmarks truth = sim::LandmarksOf(face());
    for (int i = 0; i < 12; ++i) {
      const sim::Point expected = InEyeStrip(truth, truth[36 + i]);
      EXPECT_NEAR(eyes.points[i].x, expected.x, 1) << i;
      EXPECT_NEAR(eyes.points[i].y, expected.y, 1) << i;
      EXPECT_GT(eyes.scores[i], 0) << i;
    }
  }
}

TEST_P(DriverInEachMode, FindsCigarettePhoneBeltAndWhatHidesTheFace) {
  Look();
  // A worn belt is reported as a box with score 0. The score is that of a missing belt, so it
  // rises once the belt is taken off below.
  EXPECT_TRUE(IsAt(object(kBeltSlot), sim::BeltBox(face())));
  for (const int slot : {kSmokeSlot, kCallSlot, kBeltSlot, kEyesMaskedSlot, kMouthMaskedSlot}) {
    EXPECT_EQ(score(slot), 0) << slot;
  }

  scene.driver.cigarette = scene.driver.phone = scene.driver.dark_glasses = 1;
  scene.driver.belt = 0;
  Look();
  EXPECT_TRUE(IsAt(object(kSmokeSlot), sim::CigaretteBox(face())));
  EXPECT_TRUE(IsAt(object(kCallSlot), sim::PhoneBox(face())));
  for (const int slot : {kSmokeSlot, kCallSlot, kBeltSlot, kEyesMaskedSlot}) {
    EXPECT_GT(score(slot), 0.8) << slot;
  }
  // Dark glasses must count against the eyes alone.
  EXPECT_EQ(score(kMouthMaskedSlot), 0);
  for (int slot = 0; slot < 16; ++slot) EXPECT_EQ(object(slot).nClass, slot + 1);
}

TEST_P(DriverInEachMode, TellsAnEmptySeatFromACoveredCamera) {
  scene.driver.belt = 0;
  // The driver is there at 0 s and gone from 1 s on, and the cover arrives at 3 s. The frames at 1
  // and 2 s thus show an empty seat, those at 3 and 4 s a covered camera.
  scene.driver.present = sim::Curve::Step(1, 1, 0);
  scene.covers = {{sim::Camera::kDriver, 3}};
  Look(0);
  EXPECT_NEAR(score(kFaceSlot), 0.9, 1e-3);
  for (const int t_s : {1, 2, 3, 4}) {
    Look(t_s);
    // The face slot tells the cases apart by its value: 0.9 for a face, 0.01 for an empty seat and
    // 1 for a cover.
    EXPECT_EQ(score(kFaceSlot), t_s < 3 ? 0.01f : 1.0f) << t_s;
    EXPECT_EQ(score(kCoverSlot), t_s < 3 ? 0.0f : 1.0f) << t_s;
    EXPECT_EQ(score(kBeltSlot), 0) << "nobody is there to go without a belt";
    EXPECT_EQ(data->nFaceLandMarkNum, 0);
  }
}

TEST_F(DriverRig, TheSecondSeatsMissingBeltIsNoCoveredCamera) {
  Start(1);
  scene.driver.x_px = 680;  // In both windows.
  scene.driver.belt = 0;
  Look();
  // In mode 1 the cover slot carries the second seat's belt instead. This driver is visible in
  // both windows, so a missing belt could wrongly raise its score as well.
  EXPECT_GT(score(kBeltSlot), 0.8);
  EXPECT_EQ(score(kCoverSlot), 0);

  scene.driver.x_px = 300;  // In the second only.
  scene.driver.y_px = 140;
  scene.driver.belt = 1;
  Look();
  // A worn belt in the second seat gives that slot a box, in the same way as the first seat's
  // slot.
  EXPECT_TRUE(IsAt(object(kCoverSlot), sim::BeltBox(face())));
}

TEST_F(DriverRig, AFailedCropOrScaleSkipsOnlyTheNetworksThatReadIt) {
  // Scales in the order that a frame with a face takes them, after the rig's own cut: in mode 0
  // face detector, face, smoking and phone, belt twice; in the others window, face detector,
  // face, smoking, phone window, phone, belt twice, then in mode 1 the second seat's window and
  // its belt twice. Until the face is cut out, a failure gives -1.
  const struct {
    int mode;
    int scale;
    // The slots that must go empty; the others must still be found. In mode 1, losing the first
    // window leaves the second seat's slot, which has a window of its own, while losing the phone
    // window costs both phone and belt.
    std::vector<int> lost;
  } cases[] = {
      {0, 0, {kSmokeSlot, kCallSlot}},  // the face detector's input
      {0, 1, {kSmokeSlot, kCallSlot}},  // the face
      {0, 2, {kSmokeSlot, kCallSlot}},
      {0, 3, {kBeltSlot}},
      {0, 4, {kBeltSlot}},
      {1, 0, {kSmokeSlot, kCallSlot, kBeltSlot}},  // the window
      {1, 1, {kSmokeSlot, kCallSlot}},             // the face detector's input
      {1, 2, {kSmokeSlot, kCallSlot}},             // the face
      {1, 3, {kSmokeSlot}},
      {1, 4, {kCallSlot, kBeltSlot}},
      {1, 5, {kCallSlot}},
      {1, 6, {kBeltSlot}},
      {1, 8, {kCoverSlot}},
      {1, 10, {kCoverSlot}},
      {2, 3, {kSmokeSlot}},
      {2, 4, {kCallSlot, kBeltSlot}},
  };
  // The rig's own cut is the first scale of a frame, so the library's scales are counted from one
  // later.
  constexpr int kRigScales = 1;
  for (const auto& [mode, scale, lost] : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << mode << ", scale " << scale);
    Start(mode);
    if (mode == 1) {  // In both seats' windows.
      // The middle of the camera picture, with a face small enough to fit into the window of
      // either seat.
      scene.driver.x_px = 640;
      scene.driver.face_px = 200;
    }
    scene.driver.cigarette = scene.driver.phone = 1;
    // A worn belt gives a box, in either seat; the rest a score.
    const auto found = [&](int slot) { return score(slot) > 0.8 || object(slot).fRight > 0; };
    std::vector<int> slots = {kSmokeSlot, kCallSlot, kBeltSlot};
    if (mode == 1) slots.push_back(kCoverSlot);
    // A frame without failures shows that each slot can be found, so a later gap is due to the
    // failed scale.
    ASSERT_EQ(Look(), 0);
    for (const int slot : slots) ASSERT_TRUE(found(slot)) << slot;

    zq::platform::testing::Fail(zq::platform::testing::Call::kScale, kRigScales + scale);
    const int status = Look();
    // Cleared at once, so that a failure still pending cannot reach the next case.
    zq::platform::testing::ClearFailures();
    // Mode 0 has two scales up to the cut face, the others three because of their window. Even
    // then the status of -1 does not stop the belt from being read.
    const bool face_lost = scale <= (mode == 0 ? 1 : 2);
    EXPECT_EQ(status, face_lost ? -1 : 0);
    for (const int slot : slots) {
      const bool is_lost = std::count(lost.begin(), lost.end(), slot) != 0;
      EXPECT_EQ(found(slot), !is_lost) << slot;
    }
  }
}

TEST_F(DriverRig, AFaceThatCannotBeCutOutGivesNoMeasures) {
  Start(0);
  // Mode 0's cut begins at camera column 100, so this face is centred only 70 pixels from its left
  // edge and its box runs off the picture.
  scene.driver.x_px = 170;
  scene.driver.belt = 0;
  EXPECT_EQ(Look(), -1);
  EXPECT_EQ(data->nFaceLandMarkNum, 0);
  // An eye opening of 1 stands for no measurement, so a lost face is not taken for closed eyes.
  EXPECT_EQ(score(kEyeOpeningSlot), 1);
  EXPECT_GT(score(kBeltSlot), 0.8);
}

TEST_F(DriverRig, RecoversFullyFromOneBadFrame) {
  Start(0);
  scene.speed_kmh = 60;
  scene.driver.yaw_deg = 10;
  scene.driver.eye_opening = 0.05;
  // Learning is on, but its window is so long that the reported yaw should stay at 10. A bad frame
  // that got into the learned pose would show in the angle.
  detector.SetDsmAutoCalibration(true, 30, 6000, 10);
  Watch();
  for (const char* network : {"dsm_face_landmarks_detect", "dsm_eye_landmarks_detect"}) {
    for (const auto spoil : {ZeroTheHeatmaps, FailTheRun}) {
      SCOPED_TRACE(network);
      spoils_ = {{network, spoil}};
      Look();
      EXPECT_EQ(score(kEyeOpeningSlot), 1) << "not measured";

      spoils_.clear();
      Look();
      // One good frame must be enough, although the smoother otherwise takes several to settle, so
      // the bad frame may not disturb its state.
      EXPECT_NEAR(score(kEyeOpeningSlot), 0.05, 0.05);
      EXPECT_NEAR(score(kYawPositiveSlot), 10, 2);
      EXPECT_EQ(data->nDsmFlags, 0u);
    }
  }
}

TEST_F(DriverRig, WithoutHeadPoseFilesFlagsTheFrameAndGivesNoAngles) {
  // Replaces the path that the fixture set, and has to do so before Start initialises the
  // detector.
  detector.QmSetHeadPoseConfPathName("/nowhere");
  Start(0);
  scene.driver.yaw_deg = 25;
  Look();
  EXPECT_EQ(data->nDsmFlags, kLandmarksWeak);
  EXPECT_EQ(data->fHeadYaw + score(kYawPositiveSlot) + score(kYawNegativeSlot), 0);
}

TEST_F(DriverRig, TheMeasuredSignPicksTheSlotAndTheBiasCorrectsTheSize) {
  Start(0);
  scene.driver.yaw_deg = 5;
  detector.SetDsmCalibration(20, 0);
  Look();
  // The measured yaw is +5, which picks the positive slot; the size is |5 - 20| = 15. Choosing the
  // slot after correction would have filled the negative one.
  EXPECT_NEAR(score(kYawPositiveSlot), 15, 2);
  EXPECT_EQ(score(kYawNegativeSlot), 0);
  SetCapturePic(1);
  Look();
  // While a registration picture is wanted, the bias is left out and the plain 5 degrees appear.
  EXPECT_NEAR(score(kYawPositiveSlot), 5, 2);
}

TEST_F(DriverRig, LearnsWhereTheDriverLooksWhileTheVehicleMoves) {
  Start(0);
  scene.driver.yaw_deg = 16;
  // The shortest window, 10 s: a pose held for t s is taken by 1 - e^(-t / 10 s).
  ASSERT_EQ(detector.SetDsmAutoCalibration(true, 30, 10, 10), 0);
  // The refused setting must leave the accepted one in force, as the decay checked below relies on
  // the 10 s window.
  EXPECT_EQ(detector.SetDsmAutoCalibration(true, 30, 0.4f, 10), -1) << "it would follow a turn";
  Watch();
  EXPECT_NEAR(score(kYawPositiveSlot), 16, 2);
  scene.speed_kmh = 50;
  constexpr int kFrames = 100;  // 25 a second
  for (int frame = 1; frame <= kFrames; ++frame) ASSERT_EQ(Look(0.04 * frame), 0);
  // The first frame at speed starts the learning, and each later one moves the pose.
  EXPECT_NEAR(score(kYawPositiveSlot), data->fHeadYaw * std::exp(-0.04 * (kFrames - 1) / 10), 0.2);
  EXPECT_NEAR(data->fHeadYaw, 16, 2);
}

TEST_F(DriverRig, APhoneThatNeverMovesIsDroppedAfterTwentySeconds) {
  Start(0);
  scene.driver.phone = 1;
  for (int t_s = 0; t_s <= 22; ++t_s) {
    Look(t_s);
    // The scene stands still at one frame a second; the phone is still reported at 21 s and gone
    // at 22 s.
    EXPECT_EQ(score(kCallSlot) > 0, t_s <= 21) << t_s;
  }
}

testing::AssertionResult IsFeatureOf(const std::vector<float>& feature, int identity) {
  // The largest difference over all components decides, so one wrong value is enough to fail.
  return testing::AssertionResult(cv::norm(feature, sim::FeatureOf(identity), cv::NORM_INF) < 1e-3);
}

TEST_F(DriverRig, TakesTheFeatureWhileVerificationIsOnAndKeepsNoStaleOne) {
  Start(0);
  scene.driver.identity = 4;
  std::vector<float> feature(512);
  const auto look_for_feature = [&] {
    Look();
    detector.GetFaceFeature(feature.data());
    // A feature of nothing but zeros means that there is none.
    return cv::countNonZero(feature) > 0;
  };
  EXPECT_FALSE(look_for_feature());
  detector.SetFaceVerify(true);
  // Losing the landmarks must clear the feature just as losing the verification network does. A
  // good feature is taken before each failure, so a stale one would be noticed.
  for (const char* network : {"dsm_face_landmarks_detect", "dsm_face_verification_detect"}) {
    spoils_.clear();
    look_for_feature();
    EXPECT_TRUE(IsFeatureOf(feature, 4));
    spoils_ = {{network, FailTheRun}};
    EXPECT_FALSE(look_for_feature()) << network;
  }
}

// Registers a face from a single portrait instead of from running frames. The angles start at -1,
// outside the 0 ... 2 accepted for a portrait, so a call that leaves them unset cannot pass.
class Registration : public DriverRig {
 protected:
  int Register(int identity, int face_px = 300) {
    HostFrame portrait(768, 512);
    // The decoded portrait has to match the frame's 768 x 512 size and its type, because copyTo
    // gives a destination of another shape new memory instead of filling the frame.
    cv::imdecode(sim::Portrait(identity, face_px), cv::IMREAD_GRAYSCALE)
        .copyTo(LumaOf(*portrait.get()));
    return detector.DetectFaceFeature(portrait.get(), data.get(), feature_.data(), &yaw_, &pitch_);
  }

  std::vector<float> feature_ = std::vector<float>(512);
  float yaw_ = -1;
  float pitch_ = -1;
};

TEST_F(Registration, GivesTheFeatureAnglesAndBoxOfAPortrait) {
  Start(0);
  SetCapturePic(1);
  ASSERT_EQ(Register(7), 0);
  EXPECT_TRUE(IsFeatureOf(feature_, 7));
  EXPECT_THAT((std::array{yaw_, pitch_}), testing::Each(testing::FloatNear(1, 1)));
  // The face's 300 pixels with their margin, in whole blocks, a twentieth lower.
  EXPECT_TRUE(HasEdges(object(0), {384 - 160, 271 - 160, 384 + 159, 271 + 159}, 4));
  // A successful registration ends the request for a picture by itself.
  EXPECT_EQ(GetCapturePic(), 0);
}

TEST_F(Registration, CutsTheWindowOutOfAWholeCameraPicture) {
  Start(1);
  scene.driver.identity = 3;
  scene.driver.yaw_deg = -15;
  Look();
  // Uses the picture that Look has just shown, which in mode 1 is the whole camera's, so the
  // detector has to cut out the window itself.
  ASSERT_EQ(detector.DetectFaceFeature(picture.get(), data.get(), feature_.data(), &yaw_, &pitch_),
            0);
  EXPECT_TRUE(IsFeatureOf(feature_, 3));
  // Registration reports the size of the angle without its sign: a yaw of -15 comes back as 15.
  EXPECT_NEAR(yaw_, 15, 2);
}

TEST_F(Registration, SaysWhyItFails) {
  EXPECT_EQ(Register(1), 1) << "not started";
  Start(0);
  // The codes tell the causes apart: 2 for this portrait, 6 for a face of only 80 pixels, and 1
  // when the detector is not started or a network fails.
  EXPECT_EQ(Register(0), 2);
  EXPECT_EQ(Register(1, 80), 6);
  for (const char* network :
       {"dsm_face_detect", "dsm_face_landmarks_detect", "dsm_face_verification_detect"}) {
    spoils_ = {{network, FailTheRun}};
    EXPECT_EQ(Register(1), 1) << network;
  }
  spoils_.clear();
  ASSERT_TRUE(zq::platform::RemovePath(Model("dsm_face_verification_detect")));
  // Initialises again so that the removed model is missed; the detector started earlier was set up
  // while the file was still there.
  Start(0);
  EXPECT_EQ(Register(1), 1);
  EXPECT_EQ(cv::countNonZero(feature_), 0);
}

}  // namespace
}  // namespace qm::detect
