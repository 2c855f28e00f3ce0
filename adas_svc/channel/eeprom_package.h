// What the parameter member's replies and requests share of the older EEPROM formats.
#pragma once

#include <cstdint>

#include "adas_svc/base/checksum.h"
#include "adas_svc/params/eeprom_format.h"

namespace zq::rpc {

/// The blind-spot cameras of the version-1 set and of the four-camera reply.
inline constexpr int kFourCameraOrder[] = {ASI_BSD_REAR, ASI_BSD_LEFT_REAR, ASI_BSD_RIGHT_REAR,
                                           ASI_BSD_FRONT};

/// A version-2 package is its head, its data and this word.
inline constexpr uint32_t kEepromPackageTail = 0;

inline CVemla_tagEepromDataPkg MakeEepromPackageHead(uint8_t type, ByteView data) {
  CVemla_tagEepromDataPkg head{};
  PutEepromMagic(head.uHead);
  head.uType = type;
  head.uValid = ASI_RECORD_VALID;
  head.uVersion = 1;
  head.uCrc32 = Crc32(data);
  head.uDataSize = static_cast<uint32_t>(data.size);
  return head;
}

}  // namespace zq::rpc
