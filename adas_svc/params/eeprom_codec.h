#pragma once

#include <cstdint>
#include <optional>

#include "adas_svc/base/byte_view.h"
#include "adas_svc/params/eeprom_format.h"

// Between the bytes of the host's EEPROM and the working copies of the parameters. These functions
// keep no state and touch no file. A decoder changes only what its input defines.

namespace zq::rpc {

/// The sync sequence of working copies into which nothing has been merged yet. It is stored as 0.
inline constexpr uint32_t kNeverSynced = 0xFFFFFFFF;

/// Whether a track block holds settings that the forward channel can start with. Logs why not.
bool IsValidTrack(const TrackBlock& track);

// ---- Version 3 ----

bool Eep_IsV3(ByteView data);

/// Whether the EEPROM is erased or was never written.
bool Eep_IsEmpty(ByteView data);

/// The part of the host's answer that the image's header claims.
ByteView EepV3_Extent(ByteView answer);

/// Whether the image has all the bytes that its header and its version define, with a good CRC.
bool EepV3_IsChkOK(ByteView image);

/// The image of the working copies, whose record checksums are refreshed on the way.
Cvemla_EepromDataV3 EepV3_Encode(const CVemla_EepromHeader& header, CVemla_EepromPayload& params);

enum class Decoded { kNothing, kAllButTrack, kAll };

/// Takes over a checked image, of any layout version.
Decoded EepV3_Decode(ByteView image, CVemla_EepromHeader& header, CVemla_EepromPayload& params);

capi_tagSvcParamNotify EncodeNotification(ASI_NotifyReason reason,
                                          const CVemla_EepromHeader& header,
                                          const CVemla_EepromPayload& params);

// ---- Versions 1 and 2 ----

/// False, and nothing changes, for a short or invalid record.
bool EepV1_Decode(ByteView record, CVemla_EepromPayload& params);

/// The CRC of as much of the package's data as is there.
uint32_t EepV2_PkgChecksum(ByteView package);

/// The package's data, when all of it is there and its CRC is good.
std::optional<ByteView> EepV2_CheckedData(ByteView package);

/// Takes over the data of an algorithm package, unless it is short, invalid or of version 0.
void EepV2_DecodeAlgo(ByteView data, CVemla_EepromPayload& params);

/// Takes over the data of a track package; false, and nothing changes, when it holds no track or
/// one that `IsValidTrack` refuses.
bool EepV2_DecodeTrack(ByteView data, CVemla_EepromPayload& params);

}  // namespace zq::rpc
