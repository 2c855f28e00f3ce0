// The boards that each camera sees in the three standard layouts of an end-of-line station.
// Millimetres. A station numbers its cameras front, back, left, right.
#pragma once

#include <array>
#include <cstdint>

#include "src/calibration/end_of_line/calibration_tag.h"

namespace qm::calibration {

struct StationBoard {
  int32_t rows;
  int32_t cols;
  std::array<double, 6> geometry;
  double translation = 0;  ///< along the side of the vehicle that the board lies at

  [[nodiscard]] double length() const { return geometry[2]; }
};

struct CameraBoards {
  int32_t board_count;
  std::array<StationBoard, 3> boards;
};

struct Auto_Calib_Struct {
  double length_extent;
  double width_extent;
  uint32_t layout_type;
  PerCamera<CameraBoards> cameras;
};

/// Gives a camera the boards of the record's layout and returns that preset's code; -1, with the
/// record unchanged, for an unknown layout or camera.
int Eol_config_chessboard_params(Auto_Calib_Struct* calib, int camera);

/// Places a camera's boards. Those of the cameras before it must have been configured.
void Eol_calc_pattern_trans(Auto_Calib_Struct* calib,
                            const Bev_Calib_Param_Bev_EOL_Param_Struct& station, int camera);

}  // namespace qm::calibration
