#pragma once

#include <cstddef>
#include <cstdint>

#include "adas/layer_calibration.h"
#include "adas_svc/base/host_records.h"

// What a record's version defines and which values are allowed. The EEPROM image, the host's
// initialisation parameters and the SET requests all go through these rules.

namespace zq::rpc {

/// The bytes of a `CVemla_tagAlgoParamExt` of this version: 8, 38 or 40.
size_t ExtLength(uint16_t version);
/// The bytes of a `CVemla_tagAlgoParamExt2` of this version: 62, 65 or 66.
size_t Ext2Length(uint8_t version);
/// The bytes of a `capi_SendInitParamToSvc` of this version: 144 to 296.
size_t InitParamLength(uint8_t version);

/// The blind-spot switch as the host reads it back (109) carries this mark when the default regions
/// are forced; a host that sends the read-back again means the switch without it.
inline constexpr uint8_t kForcedRegionsMark = 10;
/// Takes the forced regions' mark off the blind-spot switch, at every door that takes the record.
void DropForcedRegionsMark(CVemla_tagAlgoParamExt& ext);

/// Takes over what the incoming record's version defines. An older record leaves the working copy's
/// version and validity as they are, so that the newer fields stay in force.
void TakeExt(const CVemla_tagAlgoParamExt& incoming, CVemla_tagAlgoParamExt& working);
void TakeExt2(const CVemla_tagAlgoParamExt2& incoming, CVemla_tagAlgoParamExt2& working);

inline constexpr uint8_t kMaxLaneDistanceCode = 40;
inline constexpr uint8_t kFallbackLaneDistanceCode = 20;

/// Replaces a lane-departure distance code that has no meaning.
void ClampLaneDistance(tagAsiCVemla_WARNPARAM& warn);

/// The shortest collision and headway warning times, 0.1 s: a warning that comes later comes too
/// late to be one, and the layer takes none shorter.
inline constexpr uint8_t kShortestWarnThre = 5;
/// The longest, 0.1 s. The layer gives a target that is no danger a time of 10 s, so a warning
/// time of 10 s or more could no longer tell the two apart.
inline constexpr uint8_t kLongestWarnThre = 99;
/// The shortest interval between two forward-camera warnings of one kind, 0.1 s. A warning repeated
/// within a second is a continuous tone rather than a reminder: at 0 the lane warning would sound
/// with every analysed frame.
inline constexpr uint16_t kShortestForwardIntervalTenths = 10;

/// Keeps every warning of the record alive: the lane distance as `ClampLaneDistance` does,
/// collision and headway times between kShortestWarnThre and kLongestWarnThre, forward-camera
/// intervals of at least kShortestForwardIntervalTenths, and detection times of at least one unit,
/// which is what a time of 0 has always counted as. A minimum speed is kept as it is: one above
/// every road speed switches its warning off.
void ClampWarnParam(tagAsiCVemla_WARNPARAM& warn);

/// Whether the forward camera's calibration takes a vanishing point at this column or row, pixels
/// of the 1280 x 720 image (`QmIsForwardVanishingColumn`, `QmIsForwardVanishingRow`): 322 to 959
/// across and 12 to 699 down. Nearer the border the road ahead is out of the picture.
[[nodiscard]] bool IsForwardVanishingX(uint16_t x);
[[nodiscard]] bool IsForwardVanishingY(uint16_t y);

/// The vehicle's length, mm, that the forward camera's calibration takes from `BWheelBase`.
[[nodiscard]] int32_t AdasVehicleLengthMm(const tagAsiCVemla_ADASCAMPARAM& camera);

/// Whether the installation, as `ClampAdasCamera` leaves it, is one that the forward functions
/// work with: that of the layer's calibrations (`QmIsForwardInstallation`), in the millimetres
/// that `CvtAsiCamToQmAdas` gives. The height and width fit their bytes, so only their lower
/// limits can be missed; the length (`BWheelBase` x 12.5 mm) can lie beyond 60 m.
[[nodiscard]] bool IsPossibleAdasCamera(const tagAsiCVemla_ADASCAMPARAM& camera);

/// Keeps the installation geometrically possible: no zero sizes, the camera within the vehicle's
/// width, and the front axle behind the vehicle's front.
void ClampAdasCamera(tagAsiCVemla_ADASCAMPARAM& camera);

/// Whether every event of the record that is switched on has a speed window that a speed can fall
/// in: a maximum above 0 and not below the minimum. Events the service does not read are not
/// judged; nor are those of the version-4 lanes group in an older record.
[[nodiscard]] bool HasOpenSpeedWindows(const CVemla_tagAlgoParamExt2& ext2);

/// The same for the blind-spot warning of the extended record, from the version that defines it.
[[nodiscard]] bool HasOpenSpeedWindows(const CVemla_tagAlgoParamExt& ext);

/// The highest face similarity, percent, that a face can reach: above it identification would
/// never match anyone. 0 keeps the thresholds in force.
inline constexpr uint8_t kHighestFaceSimilarityPercent = 99;
/// Whether the extended record's face similarities, from the version that defines them, are 0 or
/// at most `kHighestFaceSimilarityPercent`.
[[nodiscard]] bool HasWorkableFaceSimilarities(const CVemla_tagAlgoParamExt& ext);

/// Whether every window of a valid feed record that is on has a speed that falls in it: a highest
/// speed not below the lowest. A window that no speed falls in would stop its function for good.
[[nodiscard]] bool HasOpenFeedWindows(const CVemla_CtrlAlgoFeed& feed);

/// The longest pedestrian warning time, s, and urban collision time, 0.1 s: below the layer's 10 s
/// of a target that is no danger, for the reason of kLongestWarnThre.
inline constexpr uint8_t kLongestPedestrianTimeS = 9;
inline constexpr uint8_t kLongestUrbanTimeTenths = kLongestWarnThre;

/// Holds the pedestrian and urban collision warning times at their longest, and the intervals of
/// the events that the service reads at 1 s at least, which an interval of 0 counts as elsewhere:
/// at 0 a warning would repeat with every analysed frame.
void ClampExt2(CVemla_tagAlgoParamExt2& ext2);

/// The warning region that the blind-spot camera is given for a demarcation: its points taken to
/// pixels of the 1280 x 720 frame by the record's own size.
[[nodiscard]] _BsdWarnRegion DemarcationRegion(const tagAsiCVemla_BSDDEMARCATE& demarcation);

/// Whether the blind-spot camera at `position` can work with a demarcation: its points, taken to
/// pixels of the 1280 x 720 frame by the record's own size, pass the check of their layout, and
/// the layer takes its region (`QmIsWarnRegion`) as every lens that the position may have reads
/// it. False for a position outside 0 to 5.
[[nodiscard]] bool IsUsableDemarcation(const tagAsiCVemla_BSDDEMARCATE& demarcation, int position);

/// Whether a blind-spot camera's calibration is one that a camera on a road vehicle can have, and
/// gives bands that a point can fall in: a height of 100 mm to 5 m, a focal length of 0.5 mm to
/// 100 mm, a pixel size of 0.5 um to 50 um, band edges that move outwards (0 < first < second <
/// third) and a length ahead above 0. A record that is not valid is not used, and so not judged.
[[nodiscard]] bool IsPossibleBsdCamera(const CVemla_BSDCameraCalibParam& camera);

/// The load region as the overboard camera is given it: its four points as pixels, as they stand.
[[nodiscard]] _OverBoardWarnRegion OverboardRegion(const CVemla_tagOverloadParm& region);

/// Whether the overboard camera can work with the load region: the layer takes it
/// (`QmIsOverBoardWarnRegion`), since a whole pixel of the picture lies within its four points.
[[nodiscard]] bool HasLoadArea(const CVemla_tagOverloadParm& region);

/// Whether every number of the blind-spot setting is finite.
[[nodiscard]] bool IsFiniteBsdConf(const tagAsiCVemla_BSDCONF& conf);

/// The largest bias of the driver camera, degrees: the head pose is measured to 80 degrees either
/// way, and the layer takes no bias beyond it.
inline constexpr float kLargestDriverBiasDeg = 80;

/// Whether a driver-camera calibration is one a camera can have: a finite yaw and pitch, each
/// within kLargestDriverBiasDeg.
[[nodiscard]] bool IsPossibleDriverBias(float yaw_deg, float pitch_deg);

}  // namespace zq::rpc
