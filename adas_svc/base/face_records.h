// Records that the face database and face identification exchange with each other and the host.
// Those that travel are defined in adas/face_records.h, which hosts compile against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "adas/face_records.h"

namespace zq::rpc {

using ::fid_CVemla_tagRECOGMODE;
using ::fid_FEATURELIST;
using ::FidRecogResult;

inline constexpr size_t kDriverNameSize = ASI_DRIVER_NAME_SIZE;
inline constexpr size_t kFaceSlotCount = ASI_FACE_SLOT_COUNT;
inline constexpr size_t kFaceFeatureLength = ASI_FACE_FEATURE_LENGTH;

/// Every registered driver's features, in table order. It never leaves the process.
struct fid_All_FEATURELIST {
  std::vector<fid_FEATURELIST> drivers;
};

}  // namespace zq::rpc
