#pragma once

#include <cstddef>
#include <cstdint>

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

/// Keeps every warning of the record alive: the lane distance as `ClampLaneDistance` does,
/// collision and headway times of at least kShortestWarnThre, and detection times of at least one
/// unit, which is what a time of 0 has always counted as.
void ClampWarnParam(tagAsiCVemla_WARNPARAM& warn);

/// Keeps the installation geometrically possible: no zero sizes, the camera within the vehicle's
/// width, and the front axle behind the vehicle's front.
void ClampAdasCamera(tagAsiCVemla_ADASCAMPARAM& camera);

}  // namespace zq::rpc
