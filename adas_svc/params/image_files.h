#pragma once

#include <cstdint>
#include <vector>

#include "adas_svc/base/byte_view.h"

// The disk copies of the EEPROM image: the last good one, which stands in when the EEPROM is
// damaged, and the last bad one, for inspection. File errors are logged and otherwise ignored.

namespace zq::rpc {

/// Makes the good copy equal to a checked image. A failed write leaves the previous copy.
void SaveGoodImage(ByteView image);

void SaveBadImage(ByteView image);

/// The good copy, as far as its header claims; empty unless that is a whole image of its layout
/// with a good CRC.
std::vector<uint8_t> LoadGoodImage();

}  // namespace zq::rpc
