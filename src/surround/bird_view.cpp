/*
 * Keeps one process-wide view and routes set-up and composition to the packed or the bilinear
 * implementation. qmBirdViewInit reads the stored type, checks the block and replaces the tables
 * as a whole. ComposeBirdView goes by the type it is given instead, and draws only if the matching
 * table is there. The vehicle's rectangle is kept at full resolution and scaled when asked for.
 */
#include "src/surround/bird_view.h"

#include <optional>
#include <utility>
#include <vector>

#include "src/camera/rig.h"
#include "src/common/print.h"
#include "src/surround/bilinear_composer.h"
#include "src/surround/packed_composer.h"
#include "src/surround/packed_table.h"

namespace qm::surround {
namespace {

using camera::t_bv_init_params;

struct Resolution {
  Scale scale;
  bool packed;
};

// Indexed by type. Types 1 and 4 have the same scale and differ only in the table they read.
constexpr Resolution kResolutions[kResolutionTypes] = {
    {{3, 8}, true}, {{1, 2}, true}, {{7, 16}, true}, {{1, 1}, true}, {{1, 2}, false}};
constexpr Resolution kUnknownResolution = {{3, 8}, false};

/// What one set-up builds: one of the two tables, never both.
struct Tables {
  Result_Size_Param_Struct result_param_ravelin{};  // the table's grid
  std::vector<uint32_t> g_pLut;
  bilinear360::_BirdPixelBaseYuvBin g_BinBirdPicLut;
  // It is built on a pointer into `g_pLut`, so it must not outlive that buffer. Assigning a whole
  // new Tables clears it along with the old table.
  std::optional<PackedComposer> composer = std::nullopt;  // of `g_pLut`
};

struct BirdView {
  int g_nBirdViewResolutionType = 0;
  _QM_RECT car_logo{};  // on the full-resolution grid
  Tables tables;
};

BirdView g_view;

bool IsKnown(int type) { return type >= 0 && type < kResolutionTypes; }

Resolution CurrentResolution() {
  const int type = g_view.g_nBirdViewResolutionType;
  return IsKnown(type) ? kResolutions[type] : kUnknownResolution;
}

void InstallCameras(const t_bv_init_params& block) {
  camera::CameraRig& rig = camera::Rig();
  rig.g_carLine_intrin_extrin_params = block.cameras;
  // The rig holds the lenses a second time, apart from the full parameters; both copies must
  // change together.
  for (int i = 0; i < camera::kCameraCount; ++i) rig.intrinsic[i] = block.cameras[i].lens;
}

// Made anew only for another scale or frame size than the last.
const PackedComposer& ComposerFor(Tables& tables, Scale scale, int frame_width, int frame_height) {
  const PackedView view = {reinterpret_cast<const uint8_t*>(tables.g_pLut.data()),
                           tables.result_param_ravelin, scale, frame_width, frame_height};
  if (tables.composer && tables.composer->Serves(view)) return *tables.composer;
  // Replaces the former composer, which ends any reference handed out before.
  return tables.composer.emplace(view);
}

// The block is a copy because its car width is adjusted here. The new width can make the geometry
// unusable, so it is checked again before anything global changes.
int SetUpPacked(t_bv_init_params block, Scale scale) {
  block.car_width_mm = camera::EvenCarWidth(block.car_width_mm, block.view_width_mm);
  if (!camera::HasUsableGeometry(block)) return -1;
  const ViewConfig config_2D_ravelin = ConfigOf(block);
  const Result_Size_Param_Struct grid =
      CentreCar(block.grid_width, block.grid_height, config_2D_ravelin, CarWidth::kMadeEven);
  std::vector<uint32_t> lut(EntryCount(grid) * kWordsPerEntry);
  const auto bytes = static_cast<int>(lut.size() * sizeof lut[0]);
  QM_PRINT("all===%d\n", bytes);

  InstallCameras(block);
  camera::PerCamera<camera::Camera_Model_Ext_Struct> poses;
  for (int i = 0; i < camera::kCameraCount; ++i) poses[i] = PoseOf(block.cameras[i]);
  QM_PRINT("before generate_4_view_lut\n");
  generate_4_view_lut(lut.data(), grid, config_2D_ravelin, poses);
  QM_PRINT("after generate_4_view_lut\n");

  // Naming no composer leaves it empty. The table has to be in place before ComposerFor runs,
  // since that takes its pointer from `g_view.tables`.
  g_view.tables = {grid, std::move(lut), {}};
  g_view.car_logo = grid.car_logo_rect;
  // Built ahead, so that a first composition at this scale and the standard frame size finds it
  // ready.
  ComposerFor(g_view.tables, scale, camera::kFrameWidth, camera::kFrameHeight);
  return bytes;
}

int SetUpBilinear(const t_bv_init_params& block, int width, int height) {
  const ViewConfig config_2D_ravelin = ConfigOf(block);
  Result_Size_Param_Struct grid =
      CentreCar(width, height, config_2D_ravelin, CarWidth::kAsMeasured);
  _QM_RECT& car = grid.car_logo_rect;
  // Rounds each value down to even: x = 121 with width 79 becomes 120 and 78, which moves the
  // right edge from 200 to 198.
  car = {car.x & ~1, car.y & ~1, car.width & ~1, car.height & ~1};
  // Tested before the costly build and before any global state is touched.
  if (bilinear360::DataBytes(grid) > bilinear360::kDataBudgetBytes) return -1;

  const auto g_BirdPicLut =
      bilinear360::generate_4_view_lut_weight_birdPicLut(grid, config_2D_ravelin, block.cameras);
  g_view.tables = {grid, {}, bilinear360::generate_4_view_lut_bin_weight(grid, g_BirdPicLut)};
  // Type 4's grid is half size, so doubling brings the rectangle to full resolution;
  // GetCarLogoRect halves it again.
  g_view.car_logo = {2 * car.x, 2 * car.y, 2 * car.width, 2 * car.height};
  InstallCameras(block);
  return 1;
}

}  // namespace

// Builds no table; that waits for the next qmBirdViewInit. GetCarLogoRect follows the new type at
// once.
int qmSetBirdViewResolutionType(int type) {
  g_view.g_nBirdViewResolutionType = type;
  return 0;
}

int qmGetBirdViewResolutionType() { return g_view.g_nBirdViewResolutionType; }

int qmBirdViewInit(const t_bv_init_params& block, int* width, int* height) {
  if (!camera::HasUsableGeometry(block)) return -1;
  const Resolution resolution = CurrentResolution();
  const int out_width = resolution.scale.ToOutput(block.grid_width);
  const int out_height = resolution.scale.ToOutput(block.grid_height);
  QM_PRINT("[qmBirdViewInit]g_nBirdViewResolutionType=%d\n", g_view.g_nBirdViewResolutionType);

  const int result = resolution.packed ? SetUpPacked(block, resolution.scale)
                                       : SetUpBilinear(block, out_width, out_height);
  // On failure the caller's width and height stay unwritten.
  if (result < 0) return -1;
  *width = out_width;
  *height = out_height;
  return result;
}

// The chosen type, the vehicle's rectangle and the cameras in the rig remain.
int qmBirdViewUnInit() {
  g_view.tables = {};
  return 0;
}

int GetCarLogoRect(int* x, int* y, int* width, int* height) {
  const Scale scale = CurrentResolution().scale;
  *x = scale.ToOutput(g_view.car_logo.x);
  *y = scale.ToOutput(g_view.car_logo.y);
  *width = scale.ToOutput(g_view.car_logo.width);
  *height = scale.ToOutput(g_view.car_logo.height);
  return 0;
}

int ComposeBirdView(int type, uint8_t* out, const BandFrames& frames, int width, int height) {
  if (!IsKnown(type)) return 0;
  Tables& tables = g_view.tables;
  if (!kResolutions[type].packed) {
    bilinear360::run_4_view_Lut_weight_simple(out, tables.g_BinBirdPicLut, frames);
  } else if (!tables.g_pLut.empty()) {
    // The packed table is on the full grid, so a set-up for one packed type serves the other three
    // too; only the composer is made anew for another scale.
    ComposerFor(tables, kResolutions[type].scale, width, height).Compose(frames, out);
  }
  return 0;
}

}  // namespace qm::surround
