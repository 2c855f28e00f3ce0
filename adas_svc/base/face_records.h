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

/// Every registered driver's features, in table order. It never leaves the process.
struct fid_All_FEATURELIST {
  std::vector<fid_FEATURELIST> drivers;
};

}  // namespace zq::rpc
