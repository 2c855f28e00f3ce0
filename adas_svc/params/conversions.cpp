// Between the host's records and the algorithms': camera installations and image regions.

#include <algorithm>
#include <iterator>

#include "adas/layer.h"
#include "adas_svc/params/param_store.h"
#include "adas_svc/params/record_rules.h"
#include "platform/log.h"
#include "platform/numeric_cast.h"

namespace zq::rpc {
namespace {

using qm::SaturateCast;
using Area = _CalibrationPoint[6];

// Indexed by position, so the order has to follow the ASI_BSD_ position constants, and the entries
// must mirror CvtBsdTypeAsiToQmtype: {3, 2} there gives right front. Side 1 is the rear and 2 the
// front; the single front and rear cameras have side 0.
constexpr tagAsiCVemla_BSDDEVICEID kHostNameOf[ASI_BSD_POSITION_COUNT] = {
    {3, 2},  // right front
    {2, 2},  // left front
    {3, 1},  // right rear
    {2, 1},  // left rear
    {4, 0},  // front
    {1, 0},  // rear
};

constexpr int kMmPerCm = 10;
// The vehicle is taken to be a quarter longer than the distance from its front to its rear axle.
constexpr double kLengthMmPerAxleCm = 12.5;

bool BothGiven(const void* from, const void* to) {
  if (from == nullptr || to == nullptr) ZQ_LOG_ERROR("SvcMgr: nullptr");
  return from != nullptr && to != nullptr;
}

/// Pixel factors. Stored demarcations rely on their direction: a region is the host's coordinates
/// times the host's image size over the reference size.
struct Scale {
  // A scale made without arguments leaves coordinates as they are. UseDefaultDoor and records
  // without a size rely on that.
  float x = 1;
  float y = 1;

  static Scale ToRegion(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return {};
    // The cast forces a division in floating point. A record of half the reference width gets 0.5,
    // so the host's x of 200 becomes 100 in the region.
    return {static_cast<float>(width) / ASI_REFERENCE_WIDTH,
            static_cast<float>(height) / ASI_REFERENCE_HEIGHT};
  }

  /// A record without a size is given the reference size.
  template <typename Size>
  static Scale ToHost(Size& width, Size& height) {
    // The size is written back to the record through the references, since the coordinates put
    // into it mean nothing without one. If either value is missing both are replaced, and the
    // factors become 1.
    if (width == 0 || height == 0) {
      width = ASI_REFERENCE_WIDTH;
      height = ASI_REFERENCE_HEIGHT;
    }
    // The reciprocal of ToRegion: for half the reference width the factor is 2, and the region's x
    // of 100 becomes 200 again.
    return {ASI_REFERENCE_WIDTH / static_cast<float>(width),
            ASI_REFERENCE_HEIGHT / static_cast<float>(height)};
  }

  _CalibrationPoint RegionPoint(uint32_t host_x, uint32_t host_y) const {
    return {SaturateCast(static_cast<float>(host_x) * x),
            SaturateCast(static_cast<float>(host_y) * y)};
  }

  uint32_t HostX(_CalibrationPoint p) const {
    return SaturateCast<uint32_t>(static_cast<float>(p.x) * x);
  }
  uint32_t HostY(_CalibrationPoint p) const {
    return SaturateCast<uint32_t>(static_cast<float>(p.y) * y);
  }
  /// Held at the largest coordinate the field has, not wrapped to a small one.
  CVemla_HostPoint ShortPoint(_CalibrationPoint p) const {
    return {SaturateCast<uint16_t>(static_cast<float>(p.x) * x),
            SaturateCast<uint16_t>(static_cast<float>(p.y) * y)};
  }
  CVemla_BsdLine Line(_CalibrationPoint from, _CalibrationPoint to) const {
    return {HostX(from), HostY(from), HostX(to), HostY(to)};
  }
};

/// The region's three areas, the most severe first.
template <typename Region>
auto AreasOf(Region& region) {
  // The order is also that of the host's polylines, which are indexed in step with it. Being a
  // template, it serves regions that are only read as well as those that are filled.
  return std::array{&region.tFirstRegionPoint, &region.tSecondRegionPoint,
                    &region.tThirdRegionPoint};
}

void SetQuadrilateral(Area& area, const std::array<_CalibrationPoint, 4>& corners) {
  // An area has six points and a quadrilateral four. The last corner is repeated in the two left
  // over, which keeps the outline the same.
  std::fill(std::copy(corners.begin(), corners.end(), area), std::end(area), corners.back());
}

/// The area between two edges.
void SetBand(Area& area, const CVemla_BsdLine& inner, const CVemla_BsdLine& outer, Scale scale) {
  // The corners go round the outline: along the inner edge, then back along the outer one. With
  // the outer points the other way round, the sides would cross. RegionToBands relies on this
  // order.
  SetQuadrilateral(area,
                   {scale.RegionPoint(inner.X1, inner.Y1), scale.RegionPoint(inner.X2, inner.Y2),
                    scale.RegionPoint(outer.X2, outer.Y2), scale.RegionPoint(outer.X1, outer.Y1)});
}

void BandsToRegion(const CVemla_BsdBands& bands, Scale scale, _BsdWarnRegion& region) {
  // Neighbouring areas share an edge: O1 closes the first area and opens the second, so four edges
  // describe three areas without gaps.
  SetBand(region.tFirstRegionPoint, bands.B, bands.O1, scale);
  SetBand(region.tSecondRegionPoint, bands.O1, bands.O2, scale);
  SetBand(region.tThirdRegionPoint, bands.O2, bands.O3, scale);
}

CVemla_BsdBands RegionToBands(const _BsdWarnRegion& region, Scale scale) {
  CVemla_BsdBands bands{};
  bands.B = scale.Line(region.tFirstRegionPoint[0], region.tFirstRegionPoint[1]);
  bands.O1 = scale.Line(region.tSecondRegionPoint[0], region.tSecondRegionPoint[1]);
  bands.O2 = scale.Line(region.tThirdRegionPoint[0], region.tThirdRegionPoint[1]);
  // SetBand stores the outer edge backwards, so point 3 is its start and point 2 its end. The
  // outer edges of the first two areas are not read, as each is taken to be the inner edge of the
  // next area.
  bands.O3 = scale.Line(region.tThirdRegionPoint[3], region.tThirdRegionPoint[2]);
  return bands;
}

void PolylinesToRegion(const CVemla_BsdPolylines& polylines, Scale scale, _BsdWarnRegion& region) {
  const auto areas = AreasOf(region);
  for (size_t k = 0; k < areas.size(); ++k) {
    Area& area = *areas[k];
    const auto& points = polylines.Point[k];
    for (size_t i = 0; i < std::size(area); ++i) {
      // If the host's line has fewer points than the area, its last point is repeated. With five
      // points, index 5 would read point 4 again.
      const CVemla_HostPoint point = points[std::min(i, std::size(points) - 1)];
      area[i] = scale.RegionPoint(point.x, point.y);
    }
  }
}

CVemla_BsdPolylines RegionToPolylines(const _BsdWarnRegion& region, Scale scale) {
  CVemla_BsdPolylines polylines{};
  const auto areas = AreasOf(region);
  for (size_t k = 0; k < areas.size(); ++k) {
    auto& points = polylines.Point[k];
    // Counts the host's points, which must not be more than the six of an area. The repeated
    // points at an area's end are dropped here.
    for (size_t i = 0; i < std::size(points); ++i) points[i] = scale.ShortPoint((*areas[k])[i]);
  }
  return polylines;
}

void DoorToRegion(const CVemla_HostRect& door, Scale scale, _BsdWarnRegion& region) {
  // A door has one rectangle and no grades of severity, so all three areas get the same one.
  for (Area* area : AreasOf(region)) {
    // Points 0 and 2 are opposite corners, (x1,y1) and (x2,y2). CvtQmRegionToAsiPassengerParam
    // reads just these two.
    SetQuadrilateral(*area,
                     {scale.RegionPoint(door.x1, door.y1), scale.RegionPoint(door.x1, door.y2),
                      scale.RegionPoint(door.x2, door.y2), scale.RegionPoint(door.x2, door.y1)});
  }
}

// Fills the region and still returns 0, so callers can pass the result on to say that the region
// is usable but not the host's. The rectangle is in region pixels, hence the scale of 1.
int UseDefaultDoor(_BsdWarnRegion& region) {
  constexpr CVemla_HostRect kDefaultDoor = {320, 144, 960, 288};
  DoorToRegion(kDefaultDoor, {}, region);
  return 0;
}

/// A float as the host's fixed-point field: the whole part of the product, cut to the field.
template <typename Field>
Field ToFixed(float value, float units) {
  // Saturating to 32 bits first keeps the conversion defined for a negative or very large product,
  // which a direct cast from float would not be.
  return static_cast<Field>(SaturateCast<uint32_t>(value * units));
}

}  // namespace

// ---- Blind-spot positions ----

int zq_svc_param_mgr::CvtBsdTypeAsiToQmtype(uint8_t type, uint8_t side) {
  // The side matters only for types 2 and 3, where any value other than 1 counts as the front:
  // (2,1) is left rear, (2,2) and (2,0) are left front.
  const bool rear = side == 1;
  switch (type) {
    case 1:
      return ASI_BSD_REAR;
    case 2:
      return rear ? ASI_BSD_LEFT_REAR : ASI_BSD_LEFT_FRONT;
    case 3:
      return rear ? ASI_BSD_RIGHT_REAR : ASI_BSD_RIGHT_FRONT;
    case 4:
      return ASI_BSD_FRONT;
    default:
      // No position. The value cannot serve as an index, so callers have to check it first.
      return -1;
  }
}

int zq_svc_param_mgr::CvtBsdTypeQmToAsi(int position, uint8_t& type, uint8_t& side) {
  // For a position out of range the outputs keep their old values, and the 0 returned is the only
  // sign of it.
  if (!IsBsdPosition(position)) return 0;
  type = kHostNameOf[position].Deviceid;
  side = kHostNameOf[position].Dettype;
  return 1;
}

int zq_svc_param_mgr::CvtBsdTypeToCarpos(int position) {
  // Positions are paired across the diagonal: right front with left rear, left front with right
  // rear. The front and rear cameras, and any unknown position, give 2.
  if (position == ASI_BSD_RIGHT_FRONT || position == ASI_BSD_LEFT_REAR) return 0;
  if (position == ASI_BSD_LEFT_FRONT || position == ASI_BSD_RIGHT_REAR) return 1;
  return 2;
}

// ---- Cameras ----

int zq_svc_param_mgr::CvtAsiCamToQmAdas(const tagAsiCVemla_ADASCAMPARAM* camera,
                                        _QmAdasCalibParams* calibration) {
  if (!BothGiven(camera, calibration)) return 0;
  _CameraCalibration& mm = calibration->camera;
  // Both distances end at the rear axle, one starting at the vehicle's front and the other at the
  // front axle, so the difference is the front overhang: 500 - 400 = 100 cm.
  const int front_overhang_cm = camera->BWheelBase - camera->WheelBase;
  mm.fCameraHeight = camera->High * kMmPerCm;
  // The extra millimetre makes the truncating way back exact.
  mm.fCarLen = AdasVehicleLengthMm(*camera);
  mm.fCarWidth = camera->CarWidth * kMmPerCm;
  // Negative when the camera is in front of the front axle. At 10 cm from the front and with an
  // overhang of 100 cm it is (10 - 100) * 10 = -900 mm.
  mm.fDisLen2Tyre = (camera->FDistance - front_overhang_cm) * kMmPerCm;
  mm.fRefTop = camera->FDistance * kMmPerCm;
  // Halved in millimetres, so that a camera at either side of a vehicle of odd width lies on it.
  mm.fRefCenter = mm.fCarWidth / 2 - camera->LeftDistance * kMmPerCm;
  return 1;
}

int zq_svc_param_mgr::CvtQmAdasToAsiCam(const _QmAdasCalibParams* calibration,
                                        tagAsiCVemla_ADASCAMPARAM* camera) {
  if (!BothGiven(calibration, camera)) return 0;
  const _CameraCalibration& mm = calibration->camera;
  camera->High = static_cast<uint8_t>(mm.fCameraHeight / kMmPerCm);
  camera->CarWidth = static_cast<uint8_t>(mm.fCarWidth / kMmPerCm);
  camera->FDistance = static_cast<uint8_t>(mm.fRefTop / kMmPerCm);
  camera->LeftDistance =
      static_cast<uint8_t>((int64_t{mm.fCarWidth} / 2 - mm.fRefCenter) / kMmPerCm);
  // A length of 6251 mm divided by 12.5 is 500.08, which gives 500 cm. An exact 6250 would leave
  // no margin for rounding below the whole number.
  camera->BWheelBase = static_cast<uint16_t>(SaturateCast(mm.fCarLen / kLengthMmPerAxleCm));
  // Uses the two fields just written, so it has to come after them: 500 - 90 - 10 = 400 cm.
  camera->WheelBase =
      static_cast<uint16_t>(camera->BWheelBase + mm.fDisLen2Tyre / kMmPerCm - camera->FDistance);
  return 1;
}

_QmBsdCalibParams zq_svc_param_mgr::CvtAsiBsdCamToQmCalib(const CVemla_BSDCameraCalibParam& host) {
  _QmBsdCalibParams calibration{};
  calibration.uCamType = host.uCamType;
  calibration.nCameraHeight = host.uCameraHeight;
  // The host sends whole numbers in fixed units: 6000 is a focus of 6.0, and an angle of 1500 is
  // 1.5. CvtQmCalibToAsiBsdCam multiplies by the same factors, so the two have to change together.
  calibration.fCameraFocus = static_cast<float>(host.uFocus / 1e3);
  calibration.fCameraDx = static_cast<float>(host.uCameraDx / 1e7);
  calibration.fPitch = static_cast<float>(host.uPitch / 1e3);
  calibration.fYaw = static_cast<float>(host.uYaw / 1e3);
  calibration.nBsdX = host.uBsdX;
  calibration.nBsdY = host.uBsdY;
  std::copy_n(host.uDistance, std::size(calibration.fDistance), calibration.fDistance);
  std::copy_n(host.uWarnVel, std::size(host.uWarnVel), calibration.uWarnVel);
  std::copy_n(host.uSpeedThreshold, std::size(host.uSpeedThreshold), calibration.uSpeedThreshold);
  return calibration;
}

void zq_svc_param_mgr::CvtQmCalibToAsiBsdCam(const _QmBsdCalibParams& calibration,
                                             CVemla_BSDCameraCalibParam& host) {
  // Marked valid because both a SET and the start of an algorithm-side calibration depend on this
  // mark. The device name is not filled in here and stays as the caller set it.
  host.uValid = ASI_RECORD_VALID;
  host.uCamType = calibration.uCamType;
  host.uCameraHeight = static_cast<uint16_t>(calibration.nCameraHeight);
  host.uFocus = ToFixed<uint32_t>(calibration.fCameraFocus, 1e3F);
  host.uCameraDx = ToFixed<uint32_t>(calibration.fCameraDx, 1e7F);
  host.uPitch = ToFixed<uint16_t>(calibration.fPitch, 1e3F);
  host.uYaw = ToFixed<uint16_t>(calibration.fYaw, 1e3F);
  host.uBsdX = static_cast<uint16_t>(calibration.nBsdX);
  host.uBsdY = static_cast<uint16_t>(calibration.nBsdY);
  for (size_t i = 0; i < std::size(calibration.fDistance); ++i) {
    host.uDistance[i] = ToFixed<uint16_t>(calibration.fDistance[i], 1);
  }
  std::copy_n(calibration.uWarnVel, std::size(host.uWarnVel), host.uWarnVel);
  std::copy_n(calibration.uSpeedThreshold, std::size(host.uSpeedThreshold), host.uSpeedThreshold);
}

// ---- Regions ----

_BsdWarnRegion DemarcationRegion(const tagAsiCVemla_BSDDEMARCATE& demarcation) {
  const Scale scale = Scale::ToRegion(demarcation.Width, demarcation.Height);
  _BsdWarnRegion region{};
  // The version tells which form the record holds, edges or polylines, and only that form is read.
  if (demarcation.Version < ASI_BSD_POLYLINE_VERSION) {
    BandsToRegion(demarcation.Bands, scale, region);
  } else {
    PolylinesToRegion(demarcation.Polylines, scale, region);
  }
  return region;
}

int zq_svc_param_mgr::CvtAsiBsdParamToQmRegion(const tagAsiCVemla_BSDDEMARCATE* demarcation,
                                               _BsdWarnRegion* region, int position) {
  if (!BothGiven(demarcation, region)) return 0;
  *region = DemarcationRegion(*demarcation);
  // The form the host used is remembered for each position, so that CvtQmRegionToAsiBsdParam can
  // answer in the same one. Without a valid position the region is still converted.
  if (IsBsdPosition(position)) mDemarcateVer[position] = demarcation->Version;
  return 1;
}

int zq_svc_param_mgr::CvtQmRegionToAsiBsdParam(const _BsdWarnRegion* region,
                                               tagAsiCVemla_BSDDEMARCATE* demarcation, int position,
                                               int version_position, int version) const {
  constexpr uint32_t kPolylineCollision = 50;
  if (!BothGiven(region, demarcation)) return 0;
  if (version < -1) {
    ZQ_LOG_ERROR("Wrong demarcateVer %d", version);
    return 0;
  }
  // A version of -1 asks for the form last seen, at `version_position` or, if that is -1 too, at
  // `position`. Any version from 0 up is used directly and needs no remembered one.
  if (version == -1) {
    if (version_position == -1) version_position = position;
    if (!IsBsdPosition(version_position)) {
      ZQ_LOG_ERROR("Wrong verDev %d", version_position);
      return 0;
    }
    version = mDemarcateVer[version_position];
  }

  // This may write the reference size into the record, so the size the host gets always fits the
  // coordinates scaled with it.
  const Scale scale = Scale::ToHost(demarcation->Width, demarcation->Height);
  if (version < ASI_BSD_POLYLINE_VERSION) {
    demarcation->Version = 0;
    demarcation->Bands = RegionToBands(*region, scale);
    demarcation->Collision = demarcation->Bands.B.Y1;
  } else {
    // Any higher version is answered with this one, since it is the form written here.
    demarcation->Version = ASI_BSD_POLYLINE_VERSION;
    demarcation->Polylines = RegionToPolylines(*region, scale);
    demarcation->Collision = kPolylineCollision;
  }
  CvtBsdTypeQmToAsi(position, demarcation->Deviceid, demarcation->Dettype);
  return 1;
}

int zq_svc_param_mgr::CvtAsiPassengerParamToQmRegion(const CVemla_tagWATERINJECEYIONParam* record,
                                                     _BsdWarnRegion* region, int door) {
  if (!BothGiven(record, region)) return 0;
  // A record that is unset, not valid or meant for the water tank is no error: the default door is
  // used, and the 0 returned tells the caller so.
  if (record->uVersion == 0 || record->uValid != ASI_RECORD_VALID ||
      record->uKind != ASI_REGION_KIND_PASSENGER) {
    ZQ_LOG_DETAIL("PassengerParam: No Calibration!!");
    return UseDefaultDoor(*region);
  }
  // For an index that is not a door the region is left untouched, although the result is 1.
  if (!IsDoor(door)) return 1;

  const CVemla_HostRect& rect = record->Rect[door];
  // The corners have to be in order and within the record's own size. This also catches a size of
  // 0: x2 is larger than x1, so at least 1, and exceeds it.
  if (rect.x1 >= rect.x2 || rect.y1 >= rect.y2 || rect.x2 > record->uWidth ||
      rect.y2 > record->uHeight) {
    ZQ_LOG_INFO("%s", door == 0 ? "PassengerParam: Front Calibration Point error"
                                : "PassengerParam: Rear Calibration Point error");
    return UseDefaultDoor(*region);
  }
  // Scaled into a local region first, so the caller's region receives either a checked rectangle
  // or the default.
  _BsdWarnRegion scaled{};
  DoorToRegion(rect, Scale::ToRegion(record->uWidth, record->uHeight), scaled);
  // The record's own size may scale the rectangle to nothing, or out of the picture.
  if (QmIsWarnRegion(&scaled, QM_AREAS_DOOR) == 0) {
    ZQ_LOG_INFO("PassengerParam: door %d holds no one within the picture", door);
    return UseDefaultDoor(*region);
  }
  *region = scaled;
  return 1;
}

int zq_svc_param_mgr::CvtQmRegionToAsiPassengerParam(const _BsdWarnRegion* region,
                                                     CVemla_tagWATERINJECEYIONParam* record,
                                                     int door) {
  if (!BothGiven(region, record)) return 0;
  if (!IsDoor(door)) return 1;
  const Scale scale = Scale::ToHost(record->uWidth, record->uHeight);
  // Reads the first area only, as DoorToRegion gives all three the same corners. The record's
  // version, validity and kind are left to the caller.
  const CVemla_HostPoint top_left = scale.ShortPoint(region->tFirstRegionPoint[0]);
  const CVemla_HostPoint bottom_right = scale.ShortPoint(region->tFirstRegionPoint[2]);
  record->Rect[door] = {top_left.x, top_left.y, bottom_right.x, bottom_right.y};
  return 1;
}

}  // namespace zq::rpc
