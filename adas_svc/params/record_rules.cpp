#include "adas_svc/params/record_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "adas/layer.h"
#include "adas_svc/base/zq_tool.h"
#include "adas_svc/params/param_store.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

/// A host coordinate in pixels of the reference frame, as the conversion to a region scales it.
/// Past kOutsidePx every point counts as outside the frame, so larger products need not be kept.
template <typename Coordinate>
Coordinate InPixels(Coordinate coordinate, double factor) {
  constexpr double kOutsidePx = 1 << 15;
  return static_cast<Coordinate>(std::min(coordinate * factor, kOutsidePx));
}

/// The demarcation as the blind-spot stage will see it: every point taken to pixels of the
/// reference frame by the record's own size, and the size set to the reference.
tagAsiCVemla_BSDDEMARCATE InReferencePixels(const tagAsiCVemla_BSDDEMARCATE& given) {
  const bool sized = given.Width != 0 && given.Height != 0;
  const double fx = sized ? static_cast<double>(given.Width) / ASI_REFERENCE_WIDTH : 1;
  const double fy = sized ? static_cast<double>(given.Height) / ASI_REFERENCE_HEIGHT : 1;
  tagAsiCVemla_BSDDEMARCATE scaled = given;
  scaled.Width = ASI_REFERENCE_WIDTH;
  scaled.Height = ASI_REFERENCE_HEIGHT;
  if (given.Version >= ASI_BSD_POLYLINE_VERSION) {
    for (auto& line : scaled.Polylines.Point) {
      for (CVemla_HostPoint& point : line) point = {InPixels(point.x, fx), InPixels(point.y, fy)};
    }
    return scaled;
  }
  scaled.Collision = InPixels(given.Collision, fy);
  for (CVemla_BsdLine* line :
       {&scaled.Bands.B, &scaled.Bands.O1, &scaled.Bands.O2, &scaled.Bands.O3}) {
    *line = {InPixels(line->X1, fx), InPixels(line->Y1, fy), InPixels(line->X2, fx),
             InPixels(line->Y2, fy)};
  }
  return scaled;
}

/// Which layout a camera has is not known here, so any of them will do.
bool HasUsableLayout(const tagAsiCVemla_BSDDEMARCATE& given) {
  const tagAsiCVemla_BSDDEMARCATE scaled = InReferencePixels(given);
  if (scaled.Version >= ASI_BSD_POLYLINE_VERSION) return ZqTool::IsValidPentagonBsdParam(&scaled);
  return ZqTool::IsValidFishEyeBsdParam(&scaled) || ZqTool::IsValidRightForntBsdParam(&scaled) ||
         ZqTool::IsValidRightBackBsdParam(&scaled);
}

}  // namespace

bool IsUsableDemarcation(const tagAsiCVemla_BSDDEMARCATE& given, int position) {
  // How each position's camera reads its areas with either lens it may have: the side cameras at
  // the front come with a normal or a fisheye lens; -1 for none.
  constexpr int kShapes[ASI_BSD_POSITION_COUNT][2] = {
      {QM_AREAS_QUADRILATERALS, QM_AREAS_POLYGONS},  // right front
      {QM_AREAS_QUADRILATERALS, QM_AREAS_POLYGONS},  // left front
      {QM_AREAS_QUADRILATERALS, -1},                 // right rear
      {QM_AREAS_QUADRILATERALS, -1},                 // left rear
      {QM_AREAS_POLYGONS, -1},                       // front
      {QM_AREAS_POLYGONS, -1},                       // rear
  };
  if (!IsBsdPosition(position) || !HasUsableLayout(given)) return false;
  const _BsdWarnRegion region = DemarcationRegion(given);
  for (const int shape : kShapes[position]) {
    if (shape >= 0 && QmIsWarnRegion(&region, shape) == 0) {
      ZQ_LOG_INFO("BSD(%d): no object can stand in the region", position);
      return false;
    }
  }
  return true;
}

size_t ExtLength(uint16_t version) {
  if (version >= ASI_EXT_VERSION_SIMILARITY) return sizeof(CVemla_tagAlgoParamExt);
  if (version >= ASI_EXT_VERSION_EVENTS) return offsetof(CVemla_tagAlgoParamExt, u8FaceSimUp);
  return offsetof(CVemla_tagAlgoParamExt, u8ObEnable);
}

size_t Ext2Length(uint8_t version) {
  if (version >= ASI_EXT2_VERSION_BELT_MODE) return offsetof(CVemla_tagAlgoParamExt2, u8Reserved);
  if (version >= ASI_EXT2_VERSION_LEVELS) return offsetof(CVemla_tagAlgoParamExt2, u8BeltMode);
  return offsetof(CVemla_tagAlgoParamExt2, u8DmsLevel);
}

size_t InitParamLength(uint8_t version) {
  if (version >= ASI_INIT_VERSION_WATER_CONF) return sizeof(capi_SendInitParamToSvc);
  if (version >= ASI_INIT_VERSION_DUA_HIGH) return offsetof(capi_SendInitParamToSvc, WaterConf);
  if (version >= ASI_INIT_VERSION_SPEED2) return offsetof(capi_SendInitParamToSvc, DuaHigh);
  if (version >= ASI_INIT_VERSION_EXT2) return offsetof(capi_SendInitParamToSvc, Speed2);
  return offsetof(capi_SendInitParamToSvc, Ext2);
}

void DropForcedRegionsMark(CVemla_tagAlgoParamExt& ext) {
  if (ext.u8BsdEnable >= kForcedRegionsMark) ext.u8BsdEnable -= kForcedRegionsMark;
}

void TakeExt(const CVemla_tagAlgoParamExt& incoming, CVemla_tagAlgoParamExt& working) {
  const CVemla_tagAlgoParamExt before = working;
  std::memcpy(&working, &incoming, ExtLength(incoming.uVersion));
  if (incoming.uVersion < before.uVersion) {
    working.uValid = before.uValid;
    working.uSize = before.uSize;
    working.uVersion = before.uVersion;
  }
}

void TakeExt2(const CVemla_tagAlgoParamExt2& incoming, CVemla_tagAlgoParamExt2& working) {
  const CVemla_tagAlgoParamExt2 before = working;
  std::memcpy(&working, &incoming, Ext2Length(incoming.uVersion));
  if (incoming.uVersion < before.uVersion) {
    working.uVersion = before.uVersion;
    working.uValid = before.uValid;
  }
  if (incoming.uVersion < ASI_EXT2_VERSION_LANES && before.uVersion >= ASI_EXT2_VERSION_LANES) {
    working.ContinualLdw = before.ContinualLdw;
    working.Occupy = before.Occupy;
  }
}

void ClampLaneDistance(tagAsiCVemla_WARNPARAM& warn) {
  if (warn.u8LdwMinCorssTime <= kMaxLaneDistanceCode) return;
  ZQ_LOG_ERROR("ldwMinCorssTime > 40");
  warn.u8LdwMinCorssTime = kFallbackLaneDistanceCode;
}

void ClampWarnParam(tagAsiCVemla_WARNPARAM& warn) {
  ClampLaneDistance(warn);
  for (uint8_t* time : {&warn.u8FcwWarnThre, &warn.u8HmwNoticeThre}) {
    if (*time < kShortestWarnThre) {
      ZQ_LOG_ERROR("warning time %u raised to %u", static_cast<unsigned>(*time),
                   static_cast<unsigned>(kShortestWarnThre));
    }
    if (*time > kLongestWarnThre) {
      ZQ_LOG_ERROR("warning time %u lowered to %u", static_cast<unsigned>(*time),
                   static_cast<unsigned>(kLongestWarnThre));
    }
    *time = std::clamp(*time, kShortestWarnThre, kLongestWarnThre);
  }
  for (uint16_t* interval : {&warn.u16FcwDuaTime, &warn.u16HwlDuaTime, &warn.u16LdwDuaTime}) {
    *interval = std::max(*interval, kShortestForwardIntervalTenths);
  }
  for (uint8_t* time : {&warn.u8DfwDetTime, &warn.u8DyaDetTime, &warn.u8DdwDetTime,
                        &warn.u8DcaDetTime, &warn.u8DsaDetTime, &warn.u8DcwDetTime}) {
    *time = std::max<uint8_t>(*time, 1);
  }
  if (warn.u8DaaDetTime == 0 && warn.u8DaaDetTimeHigh == 0) warn.u8DaaDetTime = 1;
}

bool IsForwardVanishingX(uint16_t x) { return QmIsForwardVanishingColumn(x) != 0; }
bool IsForwardVanishingY(uint16_t y) { return QmIsForwardVanishingRow(y) != 0; }

int32_t AdasVehicleLengthMm(const tagAsiCVemla_ADASCAMPARAM& camera) {
  constexpr double kLengthMmPerAxleCm = 12.5;
  return static_cast<int32_t>(camera.BWheelBase * kLengthMmPerAxleCm) + 1;
}

bool IsPossibleAdasCamera(const tagAsiCVemla_ADASCAMPARAM& camera) {
  _QmAdasCalibParams calibration{};
  zq_svc_param_mgr::CvtAsiCamToQmAdas(&camera, &calibration);
  return QmIsForwardInstallation(&calibration.camera) != 0;
}

void ClampAdasCamera(tagAsiCVemla_ADASCAMPARAM& camera) {
  constexpr uint8_t kMinLengthCm = 5;
  camera.High = std::max(camera.High, kMinLengthCm);
  camera.CarWidth = std::max(camera.CarWidth, kMinLengthCm);
  camera.LeftDistance = std::min(camera.LeftDistance, camera.CarWidth);
  camera.WheelBase =
      std::clamp<uint16_t>(camera.WheelBase, kMinLengthCm, UINT16_MAX - kMinLengthCm);
  camera.BWheelBase = std::max<uint16_t>(camera.BWheelBase, camera.WheelBase + kMinLengthCm);
}

bool HasOpenSpeedWindows(const CVemla_tagAlgoParamExt2& ext2) {
  const auto open = [](const CVemla_Ext2Event& event) {
    return event.u8Enable == 0 || (event.u8MaxSpeed > 0 && event.u8MaxSpeed >= event.u8MinSpeed);
  };
  const bool lanes_defined = ext2.uVersion >= ASI_EXT2_VERSION_LANES;
  return open(ext2.Pcw) && open(ext2.Cross) && open(ext2.UrbanFcw) && open(ext2.Noalign) &&
         open(ext2.AdCamShi) && (!lanes_defined || (open(ext2.ContinualLdw) && open(ext2.Occupy)));
}

bool HasOpenSpeedWindows(const CVemla_tagAlgoParamExt& ext) {
  return ext.uVersion < ASI_EXT_VERSION_EVENTS || ext.u8BsdEnable == 0 ||
         (ext.u8BsdMaxSpeed > 0 && ext.u8BsdMaxSpeed >= ext.u8BsdMinSpeed);
}

bool HasWorkableFaceSimilarities(const CVemla_tagAlgoParamExt& ext) {
  return ext.uVersion < ASI_EXT_VERSION_SIMILARITY ||
         (ext.u8FaceSimUp <= kHighestFaceSimilarityPercent &&
          ext.u8FaceSimDown <= kHighestFaceSimilarityPercent);
}

bool HasOpenFeedWindows(const CVemla_CtrlAlgoFeed& feed) {
  if (feed.uValid != ASI_RECORD_VALID) return true;
  for (const CVemla_FeedWindow& window :
       {feed.Adas, feed.Dsm, feed.Bsd, feed.Hod, feed.Ob, feed.Fusion, feed.CarGo}) {
    if (window.uEnable != 0 && window.uHighSpeed < window.uLowSpeed) return false;
  }
  return true;
}

void ClampExt2(CVemla_tagAlgoParamExt2& ext2) {
  ext2.Pcw.u8DetTime = std::min(ext2.Pcw.u8DetTime, kLongestPedestrianTimeS);
  ext2.UrbanFcw.u8DetTime = std::min(ext2.UrbanFcw.u8DetTime, kLongestUrbanTimeTenths);
  for (CVemla_Ext2Event* event : {&ext2.Pcw, &ext2.Cross, &ext2.UrbanFcw, &ext2.Noalign,
                                  &ext2.AdCamShi, &ext2.ContinualLdw, &ext2.Occupy}) {
    event->u16DuaTime = std::max<uint16_t>(event->u16DuaTime, 1);
  }
}

bool IsPossibleBsdCamera(const CVemla_BSDCameraCalibParam& camera) {
  constexpr uint16_t kLowestMm = 100, kHighestMm = 5000;
  constexpr uint32_t kShortestFocus = 500, kLongestFocus = 100'000;    // 0.001 mm
  constexpr uint32_t kSmallestPixel = 5'000, kLargestPixel = 500'000;  // 0.0000001 mm
  if (camera.uValid != ASI_RECORD_VALID) return true;
  const uint16_t* edges = camera.uDistance;
  return camera.uCameraHeight >= kLowestMm && camera.uCameraHeight <= kHighestMm &&
         camera.uFocus >= kShortestFocus && camera.uFocus <= kLongestFocus &&
         camera.uCameraDx >= kSmallestPixel && camera.uCameraDx <= kLargestPixel && edges[0] > 0 &&
         edges[0] < edges[1] && edges[1] < edges[2] && edges[3] > 0;
}

_OverBoardWarnRegion OverboardRegion(const CVemla_tagOverloadParm& region) {
  _OverBoardWarnRegion corners{};
  for (size_t i = 0; i < std::size(corners.tPoint); ++i) {
    corners.tPoint[i] = {region.Point[i].x, region.Point[i].y};
  }
  return corners;
}

bool HasLoadArea(const CVemla_tagOverloadParm& region) {
  const _OverBoardWarnRegion corners = OverboardRegion(region);
  return QmIsOverBoardWarnRegion(&corners) != 0;
}

bool IsFiniteBsdConf(const tagAsiCVemla_BSDCONF& conf) { return std::isfinite(conf.FThreash); }

bool IsPossibleDriverBias(float yaw_deg, float pitch_deg) {
  // Written so that NaN fails.
  return std::fabs(yaw_deg) <= kLargestDriverBiasDeg &&
         std::fabs(pitch_deg) <= kLargestDriverBiasDeg;
}

}  // namespace zq::rpc
