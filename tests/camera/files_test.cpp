/*
 * Covers the ways a camera's calibration is read: a text file, a binary calibration block and a
 * pose file. Simulated cameras write the first two and also supply the expected pixels, so a wrong
 * row, unit or axis shows as a shifted point. The text file and the block feed the shared Rig(),
 * so the tests set or clear what they need there before checking it.
 */
#include <gmock/gmock.h>

#include <cstring>

#include "platform/files.h"
#include "sim/surround/cameras.h"
#include "src/camera/camera_text_file.h"
#include "src/camera/rig.h"

namespace qm::camera {
namespace {

using testing::DoubleNear;
using testing::Pointwise;

// Gives each camera its own position, angles and intrinsics, so that mixing two of them up is
// noticed; camera 2 gets fx 292, fy 298 and centre (637, 353).
sim::surround::Cameras UnevenCameras() {
  sim::surround::Cameras cameras = sim::surround::MountCameras();
  for (int i = 0; i < kCameraCount; ++i) {
    cameras[i] = cameras[i].Moved({2.0 - i, 1.5, -1.0 * i}, {10.0 * i, -20, 30});
    cameras[i].matrix = {290.0 + i, 0, 635.0 + i, 0, 300.0 - i, 355.0 - i, 0, 0, 1};
  }
  return cameras;
}

// One ground point per camera index, in millimetres and within that camera's view.
constexpr float kSeenBy[kCameraCount][2] = {
    {-2500, 900}, {700, 4400}, {3000, -1500}, {-900, -5000}};

TEST(CameraTextFile, GivesEachCameraItsLensPoseAndHomography) {
  const auto cameras = UnevenCameras();
  sim::surround::WriteCameraTextFile("/tmp/cameras.txt", cameras);
  ASSERT_EQ(read_camera_txt("/tmp/cameras.txt"), 0);
  for (int i = 0; i < kCameraCount; ++i) {
    const cv::Point2f expected = cameras[i].Project({kSeenBy[i][0], kSeenBy[i][1]});
    for (const _QM_FLOAT_POINT pixel :
         {world_to_pic(i, kSeenBy[i]), world_to_pic_2D(i, kSeenBy[i])}) {
      EXPECT_LT(cv::norm(cv::Point2f(pixel.x, pixel.y) - expected), 0.01) << g_camera_name[i];
    }
    const Point3f metres = img_point_to_world_bearing(i, {expected.x, expected.y});
    EXPECT_NEAR(metres.x, kSeenBy[i][0] / 1000, 1e-3);
    EXPECT_NEAR(metres.y, kSeenBy[i][1] / 1000, 1e-3);
    EXPECT_EQ(img_point_to_world_bearing(i, {640, 20}).x, 0) << "the sky";
  }
}

TEST(CameraTextFile, AMissingOrMislabelledRowChangesNothing) {
  EXPECT_EQ(read_camera_txt("/tmp/none"), -1);
  std::string text = sim::surround::CameraText(UnevenCameras());
  // Cuts the text at its last Rear, then renames the last Left. The read still returns 0, while
  // cameras 0 and 3 get no values.
  text.resize(text.rfind("Rear"));
  text.replace(text.rfind("Left"), 4, "Port");
  ASSERT_TRUE(zq::platform::ReplaceFile("/tmp/cameras.txt", text));
  // Clears what an earlier read left behind, so that a zero fx proves the row was skipped.
  Rig().intrinsic = {};
  ASSERT_EQ(read_camera_txt("/tmp/cameras.txt"), 0);
  const double fx[] = {0, 291, 292, 0};
  for (int i = 0; i < kCameraCount; ++i) EXPECT_EQ(Rig().intrinsic[i].fx(), fx[i]);
}

TEST(CalibrationBlock, IsBuiltAsItsFileHoldsIt) {
  const auto cameras = UnevenCameras();
  const std::vector<uint8_t> bytes = sim::surround::CalibrationBlock({}, cameras);
  t_bv_init_params file;
  ASSERT_EQ(bytes.size(), sizeof file);
  std::memcpy(&file, bytes.data(), sizeof file);

  const t_bv_init_params made = MakeBlock(10000.9f, 2420, 6000, 45.9f);
  EXPECT_EQ(std::memcmp(&made, &file, offsetof(t_bv_init_params, car_width_mm)), 0);
  EXPECT_EQ(made.car_length_mm, file.car_length_mm);
  // The width has its own check because it is not always stored as given: 2520 becomes 2531.
  for (const auto& [given, stored] : {std::pair{2500, 2500}, {2510, 2510}, {2520, 2531}}) {
    EXPECT_EQ(MakeBlock(10000, given, 6000, 45).car_width_mm, stored);
  }

  Rig().g_carLine_intrin_extrin_params = file.cameras;
  for (int i = 0; i < kCameraCount; ++i) {
    const float ground[3] = {kSeenBy[i][0], kSeenBy[i][1], 0};
    double pixel[2];
    WordToImgAuto(ground, i, pixel);
    EXPECT_LT(
        cv::norm(cv::Point2d(pixel[0], pixel[1]) - cameras[i].Project({ground[0], ground[1]})),
        0.01);

    Camera_Model_Ext_Struct pose = PoseOf(file.cameras[i]);
    // Emptied so that the checks below see only what Sync_Camera_Model_Ext derives from
    // camera_to_world.
    pose.world_to_camera = {};
    Sync_Camera_Model_Ext(&pose);
    const Pose synced = MakeCameraRecord({}, pose).world_to_camera;
    const Pose& stored = file.cameras[i].world_to_camera;
    EXPECT_THAT(synced.angles, Pointwise(DoubleNear(1e-9), stored.angles));
    EXPECT_THAT(synced.translation, Pointwise(DoubleNear(1e-6), stored.translation));
    EXPECT_THAT(synced.rotation, Pointwise(DoubleNear(1e-9), stored.rotation));
  }
}

TEST(PoseFile, PlacesTheCamera) {
  Camera_Model_Ext_Struct pose{};
  ASSERT_TRUE(zq::platform::ReplaceFile("/tmp/pose", "0 0 0\n100 200 1000"));
  ASSERT_EQ(Load_Camera_Model_Ext(&pose, "/tmp/pose"), 0);
  ASSERT_TRUE(zq::platform::ReplaceFile("/tmp/pose", "1 1 1 5"));
  // Four numbers are too few for a pose. The failed loads must keep the pose of the first file,
  // which the ground point below depends on.
  EXPECT_EQ(Load_Camera_Model_Ext(&pose, "/tmp/pose"), 1);
  EXPECT_EQ(Load_Camera_Model_Ext(&pose, "/tmp/none"), 1);
  Sync_Camera_Model_Ext(&pose);

  const double ray[3] = {0, 0.75, -1};
  double ground[3], back[3];
  Cam_Ray_To_World_Ray(ground, ray, &pose);
  // From (100, 200, 1000) the ray has to drop 1000 to reach z = 0, so it moves 750 along y, to
  // 950.
  EXPECT_THAT(ground, Pointwise(DoubleNear(1e-9), {100, 950, 0}));
  World_Ray_To_Cam_Ray(back, ground, &pose);
  // The direction from the camera is (0, 750, -1000) / 1250 = (0, 0.6, -0.8) in world axes; it
  // comes back with x and y exchanged and z negated.
  EXPECT_THAT(back, Pointwise(DoubleNear(1e-9), {0.6, 0.0, 0.8}));
}

}  // namespace
}  // namespace qm::camera
