#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "adas/parameter_image.h"
#include "adas_svc/base/host_records.h"

// The layouts of the host's EEPROM image are defined in adas/parameter_image.h, which hosts compile
// against. This header names them in the service's namespace.

namespace zq::rpc {

using ::capi_tagSvcParamNotify;
using ::Cvemla_EepromDataV3;
using ::CVemla_tagAlgoParamSets;
using ::CVemla_tagAlgoParamSetsV2;
using ::CVemla_tagEepromDataPkg;

using EepromMagic = std::array<char, 4>;
inline constexpr EepromMagic kEepromMagic = {ASI_EEPROM_MAGIC[0], ASI_EEPROM_MAGIC[1],
                                             ASI_EEPROM_MAGIC[2], ASI_EEPROM_MAGIC[3]};
static_assert(sizeof kEepromMagic == sizeof Cvemla_EepromDataV3::magic);

/// The forward camera's settings file, zero-padded.
using TrackBlock = decltype(CVemla_EepromPayload::track);

/// Whether a record's first field holds the image's four letters.
inline bool HasEepromMagic(const char (&field)[4]) {
  return EepromMagic{field[0], field[1], field[2], field[3]} == kEepromMagic;
}

inline void PutEepromMagic(char (&field)[4]) {
  std::copy(kEepromMagic.begin(), kEepromMagic.end(), field);
}

}  // namespace zq::rpc
