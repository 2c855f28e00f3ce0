// The requests and replies of the face database as they travel, defined in adas/face_records.h.
#pragma once

#include <cstddef>

#include "adas/face_records.h"
#include "adas_svc/base/face_records.h"

namespace zq::rpc {

using ::fid_DBPIC;
using ::fid_DRIVERINFO;
using ::fid_FETCHREPLY;
using ::fid_FETCHREQUEST;
using ::fid_IMGSDATA;
using ::fid_PICLIST;
using ::fid_RECORDENTRY;

}  // namespace zq::rpc
