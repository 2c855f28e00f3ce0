#include "src/camera/camera_text_file.h"

#include <sstream>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "src/camera/number_reader.h"
#include "src/camera/rig.h"
#include "src/common/print.h"
#include "src/numeric/rigid_transform.h"

namespace qm::camera {
namespace {

// The file's second angle is half a turn ahead of ours, to these digits.
constexpr double kHalfTurn = 3.1415926;

void ReadHomography(NumberReader& row, int camera) {
  row.ReadArray(Rig().morwent_RPN[camera].homography, 9);
}

void ReadPose(NumberReader& row, int camera) {
  double position_m[3] = {}, p = 0, q = 0, r = 0;
  if (!row.ReadArray(position_m, 3) || !row.Read(p, q, r)) return;

  NominalCamera& nominal = Rig().morwent_RPN[camera];
  nominal.angles[0] = r;
  nominal.angles[1] = q - kHalfTurn;
  nominal.angles[2] = p;

  Pose& to_world = nominal.pose.camera_to_world;
  Pose& to_camera = nominal.pose.world_to_camera;
  for (int i = 0; i < 3; ++i) to_world.translation[i] = 1000 * position_m[i];
  double rotation[9];
  Cvt_Angles_To_Rotation_DB_RPN(rotation, nominal.angles);
  Transpose_Mat_3by3_DB(to_world.rotation, rotation);
  Inverse_RT_DB(to_camera.rotation, to_camera.translation, to_world.rotation, to_world.translation);
}

void ReadLens(NumberReader& row, int camera) {
  double k[4] = {}, cx = 0, cy = 0, fx = 0, fy = 0;
  if (!row.ReadArray(k, 4) || !row.Read(cx, cy, fx, fy)) return;
  Rig().intrinsic[camera] = {{fx, 0, cx, 0, fy, cy, 0, 0, 1}, {k[0], k[1], k[2], k[3]}};
}

constexpr struct {
  size_t first_line;  // counted from 1
  void (*read)(NumberReader& row, int camera);
} kTables[] = {{11, ReadHomography}, {30, ReadPose}, {37, ReadLens}};

constexpr struct {
  std::string_view label;
  CameraNumber camera;
} kRows[] = {{"Front", kFront}, {"Left", kLeft}, {"Right", kRight}, {"Rear", kRear}};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

}  // namespace

int read_camera_txt(const std::string& path) {
  const auto text = zq::platform::ReadTextFile(path);
  if (!text) {
    QM_PRINT("corners file cannot be opened\n");
    return -1;
  }
  const std::vector<std::string> lines = SplitLines(*text);
  for (const auto& table : kTables) {
    size_t index = table.first_line - 1;
    for (const auto& [label, camera] : kRows) {
      if (index < lines.size() && lines[index].compare(0, label.size(), label) == 0) {
        NumberReader row(lines[index].substr(label.size()));
        table.read(row, camera);
      }
      ++index;
    }
  }
  return 0;
}

}  // namespace qm::camera
