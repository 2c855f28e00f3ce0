/*
 * Fills a camera's record with the boards of its layout, then works out where they lie along the
 * vehicle. A preset table supplies board counts and geometry; the station's offsets and the
 * vehicle's extents supply the distances. Configuring has to come first, because placing reads the
 * board lengths back from the record.
 */
#include "src/calibration/end_of_line/target_layout.h"

#include <iterator>

namespace qm::calibration {
namespace {

// The side cameras come last, so one comparison with kStationLeft picks the column of presets.
enum StationCamera { kStationFront, kStationBack, kStationLeft, kStationRight };

// The layout with one long board at each side; the other two have three short ones.
constexpr uint32_t kLongSideBoards = 1;

struct Preset {
  CameraBoards boards;
  // Not the number of boards: the first layout's side preset holds three boards and has code 2.
  int code;
};

constexpr StationBoard kSmallBoard = {2, 2, {300, 300, 1200, 1200, 600, 600}};

// By layout: for the front and back cameras, then for the side cameras.
constexpr Preset kPresets[][2] = {
    {{{2, {kSmallBoard, kSmallBoard}}, 2},
     {{3, {kSmallBoard, {2, 2, {300, 300, 1600, 1200, 1000, 600}}, kSmallBoard}}, 2}},
    {{{3,
       {{{3, 3, {500, 600, 1900, 2100, 500, 500}},
         {3, 3, {300, 600, 1200, 2100, 300, 500}},
         {3, 3, {400, 600, 1900, 2100, 500, 500}}}}},
      3},
     {{1, {{{3, 18, {600, 500, 9700, 1900, 500, 500}}}}}, 0}},
    {{{2,
       {{{2, 2, {500, 600, 1900, 2100, 1000, 1000}}, {2, 2, {400, 600, 1900, 2100, 1000, 1000}}}}},
      2},
     {{3,
       {{{2, 2, {600, 500, 2100, 1900, 1000, 1000}},
         {2, 2, {500, 500, 2000, 1900, 1000, 1000}},
         {2, 2, {500, 500, 2100, 1900, 1000, 1000}}}}},
      0}},
};

bool IsKnown(const Auto_Calib_Struct& calib, int camera) {
  return calib.layout_type < std::size(kPresets) && camera >= 0 && camera < kCameraCount;
}

using Translations = std::array<double, 3>;

// Positions left out of a returned list are 0. With a first board of 1200 and an offset of 500,
// the front camera gets -1700 and 500, the back camera 1700 and -500.
Translations WithShortSideBoards(const Auto_Calib_Struct& calib,
                                 const Bev_Calib_Param_Bev_EOL_Param_Struct& station, int camera) {
  const double first = calib.cameras[camera].boards[0].length();
  const double offset = station.front_rear_offset;
  const double half = calib.width_extent / 2;
  switch (camera) {
    case kStationFront:
      return {-(offset + first), offset};
    case kStationBack:
      return {first + offset, -offset};
    case kStationLeft:
      return {-(half + first), station.side_offset_left - half, half};
    default:
      return {first + half, half - station.side_offset_right, -half};
  }
}

Translations WithLongSideBoards(const Auto_Calib_Struct& calib,
                                const Bev_Calib_Param_Bev_EOL_Param_Struct& station, int camera) {
  const double first = calib.cameras[camera].boards[0].length();
  const double middle = calib.cameras[camera].boards[1].length();
  const double front_middle = calib.cameras[kStationFront].boards[1].length();
  const double offset = station.front_rear_offset;
  switch (camera) {
    case kStationFront:
      return {-(offset + first), -middle / 2, offset};
    case kStationBack:
      // The middle board's place also depends on the front camera's middle board, which must
      // already be in the record. With both 1200 long, the front one goes to -600 and this one to
      // 1200 - 600 = 600.
      return {first + calib.length_extent / 2, middle - front_middle / 2, -offset};
    case kStationLeft:
      return {-first / 2};
    default:
      return {first / 2};
  }
}

}  // namespace

int Eol_config_chessboard_params(Auto_Calib_Struct* calib, int camera) {
  if (!IsKnown(*calib, camera)) return -1;
  const Preset& preset = kPresets[calib->layout_type][camera >= kStationLeft ? 1 : 0];
  // Replaces the whole entry, so translations from an earlier placement go back to 0.
  calib->cameras[camera] = preset.boards;
  return preset.code;
}

void Eol_calc_pattern_trans(Auto_Calib_Struct* calib,
                            const Bev_Calib_Param_Bev_EOL_Param_Struct& station, int camera) {
  if (!IsKnown(*calib, camera)) return;
  const Translations translations = calib->layout_type == kLongSideBoards
                                        ? WithLongSideBoards(*calib, station, camera)
                                        : WithShortSideBoards(*calib, station, camera);
  for (size_t i = 0; i < translations.size(); ++i) {
    // Slots beyond the board count are written too: the left camera's single board of 9700 gives
    // -4850, 0 and 0.
    calib->cameras[camera].boards[i].translation = translations[i];
  }
}

}  // namespace qm::calibration
