// The exported entries of the cameras that watch a region: blind spots, doors and the load.

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>

#include "adas/layer.h"
#include "src/common/ground_plane.h"
#include "src/common/guarded.h"
#include "src/common/print.h"
#include "src/pipeline/channel_table.h"
#include "src/pipeline/event_defaults.h"
#include "src/pipeline/events/areas.h"
#include "src/pipeline/layer.h"

namespace {

using qm::kAlarmAreaCorners;
using qm::pipeline::Layer;
using qm::pipeline::Stages;

using Corners = _CalibrationPoint[kAlarmAreaCorners];

// Innermost first.
constexpr struct {
  const char* name;
  Corners _BsdWarnRegion::*corners;
} kAreas[] = {{"tFirstRegionPoint", &_BsdWarnRegion::tFirstRegionPoint},
              {"tSecondRegionPoint", &_BsdWarnRegion::tSecondRegionPoint},
              {"tThirdRegionPoint", &_BsdWarnRegion::tThirdRegionPoint}};

// Each camera looks along the vehicle's flank, which must lie in the outer quarter of its image.
enum BsdCamera { kRightRear = 0, kRightFront = 1 };
constexpr int32_t kRightRearFlankColumn = 320;
constexpr int32_t kRightFrontFlankColumn = 960;

qm::Guarded<std::array<_QM_POINT, 2>> g_bsd_vanishing{
    {{{kRightRearFlankColumn, 120}, {kRightFrontFlankColumn, 120}}}};

_QM_FLOAT_POINT ToWorking(_CalibrationPoint point) {
  const _QM_POINT whole = {point.x / qm::pipeline::kWorkingToCamera,
                           point.y / qm::pipeline::kWorkingToCamera};
  return {static_cast<float>(whole.x), static_cast<float>(whole.y)};
}

template <typename Predicate>
bool AnyCorner(const _BsdWarnRegion& region, Predicate matches) {
  return std::any_of(std::begin(kAreas), std::end(kAreas), [&](const auto& area) {
    return std::any_of(std::begin(region.*area.corners), std::end(region.*area.corners), matches);
  });
}

// Corner by corner across the three areas, as the log shows them; stored area by area. Empty
// at the first negative coordinate.
std::optional<qm::ImgCalibPt> ToWorking(const _BsdWarnRegion& region) {
  qm::ImgCalibPt working{};
  working.nPtNum = qm::kMaxImgCalibPoints;
  for (int corner = 0; corner < kAlarmAreaCorners; ++corner) {
    for (size_t area = 0; area < std::size(kAreas); ++area) {
      const _CalibrationPoint given = (region.*kAreas[area].corners)[corner];
      if (given.x < 0 || given.y < 0) return std::nullopt;
      const _QM_FLOAT_POINT point = working.tPoint[area * kAlarmAreaCorners + corner] =
          ToWorking(given);
      QM_PRINT("%s x:%f, y:%f\n", kAreas[area].name, point.x, point.y);
    }
  }
  return working;
}

bool IsPositive(float value) { return value > 0 && std::isfinite(value); }

const char* Refusal(const _CameraCalibration* installation, const _CalibrationPoint* vanishing,
                    const _BsdWarnDistance* distances, const _BsdWarnRegion* out) {
  if (installation == nullptr) return "pCameraCalibration == NULL";
  if (vanishing == nullptr) return "pVanishPoint == NULL";
  if (distances == nullptr) return "pBsdWarnDistance == NULL";
  if (out == nullptr) return "pBsdWarnRegion == NULL";
  if (!IsPositive(installation->fCameraDx)) return "pCameraCalibration->fCameraDx <= 0 \n";
  if (!IsPositive(installation->fCameraFocus)) return "pCameraCalibration->fCameraFocus <= 0 \n";
  if (!IsPositive(installation->fCameraFocus / installation->fCameraDx)) {
    return "pCameraCalibration->fCameraFocus / fCameraDx is no focal length \n";
  }
  if (installation->fCameraHeight < 1) return "pCameraCalibration->fCameraHeight <= 0 \n";
  if (vanishing->x < 1 || vanishing->y < 1) {
    return "pVanishPoint->x <= 0 || pVanishPoint->y <= 0 \n";
  }
  // Else the image shows no ground beside the vehicle.
  if (vanishing->y >= qm::kCameraHeight - 1) return "pVanishPoint->y >= 719 \n";
  return nullptr;
}

// The bands lie side by side, the first nearest to the flank.
bool AreBands(const _BsdWarnDistance& distances) {
  return IsPositive(distances.fFirstRegionDistance) &&
         distances.fFirstRegionDistance < distances.fSecondRegionDistance &&
         distances.fSecondRegionDistance < distances.fThirdRegionDistance &&
         std::isfinite(distances.fThirdRegionDistance) && std::isfinite(distances.fRegionLength);
}

// Three bands side by side, from the image's bottom row out to their length.
_BsdWarnRegion ProjectBands(BsdCamera camera, const _CameraCalibration& installation,
                            _QM_POINT vanishing, const _BsdWarnDistance& distances) {
  const auto height = static_cast<float>(installation.fCameraHeight);
  const float focal = installation.fCameraFocus / installation.fCameraDx;
  const auto project = [&](float lateral, float ahead) {
    _QM_POINT pixel;
    qm::qmTransWorldpt2Image({camera == kRightRear ? lateral : -lateral, ahead}, height, focal,
                             focal, vanishing, &pixel);
    return _QM_POINT{std::max(pixel.x, 0), std::max(pixel.y, 0)};
  };
  _QM_FLOAT_POINT bottom;
  qm::qmTransImage2Worldpt({vanishing.x, qm::kCameraHeight - 1}, height, focal, focal, vanishing,
                           &bottom);
  const float near = bottom.y;
  const float far = std::max(distances.fRegionLength, near);

  const float edges[] = {0, distances.fFirstRegionDistance, distances.fSecondRegionDistance,
                         distances.fThirdRegionDistance};
  _BsdWarnRegion region;
  for (size_t band = 0; band < std::size(kAreas); ++band) {
    Corners& corners = region.*kAreas[band].corners;
    corners[0] = project(edges[band], near);
    corners[1] = project(edges[band], far);
    corners[2] = project(edges[band + 1], far);
    corners[3] = project(edges[band + 1], near);
    if (camera == kRightFront) std::swap(corners[1], corners[3]);  // Mirrored, yet clockwise.
    corners[4] = corners[5] = corners[3];
  }
  return region;
}

// How the channel reads its areas; a channel without a type as a normal-lens blind spot does.
int ShapeOf(int channel) {
  const qm::pipeline::ChannelInfo* info = qm::pipeline::FindChannelInfo(channel);
  return static_cast<int>(
      qm::pipeline::ShapeOf(info != nullptr ? info->type : DATA_CHANNEL_TYPE_BSD_RIGHT_REAR));
}

bool IsSet(const _BsdWarnRegion& region) {
  return AnyCorner(region, [](_QM_POINT corner) { return corner.x != 0 || corner.y != 0; });
}

// Every band must be able to hold an object; one that lies beyond the image or has no width or
// length on it would never warn.
bool EachBandHoldsAPixel(const _BsdWarnRegion& bands) {
  const std::optional<qm::ImgCalibPt> working = ToWorking(bands);
  if (!working) return false;
  for (size_t area = 0; area < std::size(kAreas); ++area) {
    if (!qm::pipeline::HoldsAPixel(working->tPoint + area * kAlarmAreaCorners, false)) return false;
  }
  return true;
}

void Echo(_QM_POINT vanishing, const _BsdWarnRegion& region) {
  QM_PRINT("vanishpt.x=%d,vanishpt.y=%d\n", vanishing.x, vanishing.y);
  for (const auto& area : kAreas) {
    for (int i = 0; i < 4; ++i) {
      const _CalibrationPoint corner = (region.*area.corners)[i];
      QM_PRINT("pBsdWarnRegion->%s[%d].x=%d,y=%d\n", area.name, i, corner.x, corner.y);
    }
  }
}

}  // namespace

int QmSetBsdWarnRegion(const _BsdWarnRegion* region, int channel) {
  if (region == nullptr || !qm::pipeline::IsChannelNumber(channel)) return -1;
  QM_PRINT("Number:%d\n", qm::kMaxImgCalibPoints);
  qm::pipeline::Channel& target = Layer::Instance().channel(channel);

  if (!IsSet(*region)) {
    QM_PRINT("param invalid\n");
    target.WithStages([](Stages& s) { s.events.blind_spot().QmSetBsdWarnAreaPointsClear(); });
    return -1;
  }
  const std::optional<qm::ImgCalibPt> corners = ToWorking(*region);
  if (!corners) return -1;
  if (QmIsWarnRegion(region, ShapeOf(channel)) == 0) {
    QM_PRINT("no object can stand in the region\n");
    return -1;
  }
  return target.WithStages([&corners](Stages& stages) {
    stages.track.QmSetImgPtrIni(*corners);
    return stages.events.blind_spot().QmSetBsdWarnAreaPoints(*corners);
  });
}

int QmBsdCalibration(int camera, _CameraCalibration* installation,
                     const _CalibrationPoint* vanishing, const _BsdWarnDistance* distances,
                     _BsdWarnRegion* out) {
  if (const char* reason = Refusal(installation, vanishing, distances, out)) {
    QM_PRINT("%s", reason);
    return -1;
  }
  const BsdCamera side = camera == kRightRear ? kRightRear : kRightFront;
  const _QM_POINT origin = {side == kRightRear ? std::min(vanishing->x, kRightRearFlankColumn)
                                               : std::max(vanishing->x, kRightFrontFlankColumn),
                            vanishing->y};
  // Nothing changes before the bands are known to work.
  std::optional<_BsdWarnRegion> bands;
  if (camera == side) {
    if (!AreBands(*distances)) {
      QM_PRINT("pBsdWarnDistance: the bands do not lie side by side \n");
      return -1;
    }
    bands = ProjectBands(side, *installation, origin, *distances);
    if (!EachBandHoldsAPixel(*bands)) {
      QM_PRINT("pBsdWarnRegion: a band lies outside the image \n");
      return -1;
    }
  }
  installation->fPitch = installation->fYaw = 0;
  g_bsd_vanishing.Update([&](auto& points) { points[side] = origin; });
  if (!bands) return 0;

  *out = *bands;
  if (side == kRightRear) Echo(origin, *out);
  return QmSetBsdWarnRegion(
      out, side == kRightRear ? DATA_CHANNEL_BSD_RIGHT_REAR : DATA_CHANNEL_BSD_RIGHT_FRONT);
}

int QmGetBsdVanishPoint(int camera, _CalibrationPoint* out) {
  if (out == nullptr) return -1;
  if (camera == kRightRear || camera == kRightFront) *out = g_bsd_vanishing.Get()[camera];
  return 0;
}

int QmSetBsdFreeSpaceLimit(int on) {
  qm::pipeline::QmSetEventWarnParam([on](auto& params) { params.bBsdFreeSpaceLimit = on; });
  return 0;
}

int QmSetBsdCarDetect(int on) {
  for (auto& detector : Layer::Instance().detectors()) detector.settings().SetBsdCarDetect(on != 0);
  return 0;
}

int QmSetFishBsdDetectConfValue(float confidence) {
  constexpr float kLeast = 0.25f, kUsual = 0.6f;
  if (!(confidence >= kLeast && confidence <= 1)) confidence = kUsual;
  for (auto& detector : Layer::Instance().detectors()) {
    detector.settings().SetFishBsdConfValue(confidence);
  }
  return 0;
}

int QmSetOverBoardWarnRegion(const _OverBoardWarnRegion* region) {
  if (region == nullptr) return -1;
  if (QmIsOverBoardWarnRegion(region) == 0) {
    QM_PRINT("no load can stand in the region\n");
    return -1;
  }
  qm::pipeline::OverboardDecision::Region corners;
  std::transform(std::begin(region->tPoint), std::end(region->tPoint), corners.begin(),
                 [](_CalibrationPoint corner) { return ToWorking(corner); });
  Layer::Instance().channel(DATA_CHANNEL_OVERBOARD).WithStages([&corners](Stages& stages) {
    stages.events.overboard().QmSetOverBoardRegion(corners);
  });
  return 0;
}
