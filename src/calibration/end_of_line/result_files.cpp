/*
 * Saves the solved cameras as text, with one file for the pose and one for the lens centre of
 * each. Both kinds are lists of headed sections that Write formats in memory and hands over as a
 * whole.
 */
#include "src/calibration/end_of_line/result_files.h"

#include <initializer_list>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace qm::calibration {
namespace {

// Relative, so the files land according to the process's working directory.
constexpr char kFolder[] = "../parameter/cameradata/";

// The row is the camera's number, so the order front, back, left, right has to match that of the
// poses and lenses.
constexpr struct {
  const char* pose;
  const char* centre;
} kFileNames[kCameraCount] = {{"camera_model_ext_front.txt", "camera_model_int_front.txt"},
                              {"camera_model_ext_back.txt", "camera_model_int_back.txt"},
                              {"camera_model_ext_left.txt", "camera_model_int_left.txt"},
                              {"camera_model_ext_right.txt", "camera_model_int_right.txt"}};

struct Section {
  const char* heading;
  std::vector<double> values;
};

bool Write(const char* name, std::initializer_list<Section> sections) {
  std::ostringstream text;
  // A new stream takes the global locale, which may write a decimal comma or group digits. The
  // classic one keeps the format the same on any host.
  text.imbue(std::locale::classic());
  // Fixed notation with the default six decimals, so 1500.25 is written as 1500.250000.
  text << std::fixed;
  for (const Section& section : sections) {
    text << section.heading << "\n\n";
    for (const double value : section.values) text << value << "  ";
    text << "\n\n";
  }
  return zq::platform::ReplaceFile(std::string(kFolder) + name, text.str());
}

std::vector<double> AnglesAndTranslation(const camera::Pose& pose) {
  return {pose.angles[0],      pose.angles[1],      pose.angles[2],
          pose.translation[0], pose.translation[1], pose.translation[2]};
}

std::vector<double> Rotation(const camera::Pose& pose) {
  return {std::begin(pose.rotation), std::end(pose.rotation)};
}

bool WritePose(const char* name, const camera::Camera_Model_Ext_Struct& model) {
  return Write(
      name,
      {{"#the Euler angle and translation vector of camera in vehicle coordinate system",
        AnglesAndTranslation(model.camera_to_world)},
       {"#the rotation matrix from camera coordinate system to world coordinate system",
        Rotation(model.camera_to_world)},
       {"#the vehicle coordinate system's Euler angle and translation in camera coordinate system",
        AnglesAndTranslation(model.world_to_camera)},
       {"#the rotation matrix from vehicle coordinate system to camera coordinate system",
        Rotation(model.world_to_camera)}});
}

bool WriteCentre(const char* name, const camera::Camera_Model_Cam_Int_Struct& lens) {
  // The row goes first, as the heading says; swapping the two values would still give a file that
  // looks valid.
  return Write(name, {{"#center: row and column, starting from 0 (C convention)",
                       {lens.row_centre, lens.column_centre}}});
}

}  // namespace

int Eol_Save_Optimize_Result(const CameraPoses& ext, const CameraLenses& intr) {
  int result = 0;
  for (int camera = 0; camera < kCameraCount; ++camera) {
    // A failure is noted but does not end the loop, so the remaining files are still attempted and
    // one failed write is enough for -1.
    if (!WritePose(kFileNames[camera].pose, ext[camera])) result = -1;
    if (!WriteCentre(kFileNames[camera].centre, intr[camera])) result = -1;
  }
  return result;
}

}  // namespace qm::calibration
