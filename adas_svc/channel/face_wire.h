// The requests and replies of the face database as they travel. Texts are zero-padded.
#pragma once

#include <cstdint>

#include "adas_svc/base/face_records.h"

namespace zq::rpc {

inline constexpr size_t kDriverInfoSize = 512;

struct fid_DRIVERINFO {
  uint32_t uDriverId;
  char uDriverName[kDriverNameSize];
  uint32_t uInfoLen;
  uint8_t uDriverInfo[kDriverInfoSize];
};
static_assert(sizeof(fid_DRIVERINFO) == 552);

/// A driver to add or update. The pictures follow back to back; but if what follows begins with
/// '/', it is the path, as long as the first size, of a file that holds the only picture.
struct fid_IMGSDATA {
  fid_DRIVERINFO driver;
  uint32_t imgNum;
  uint32_t imgDataSizes[kFaceSlotCount];
};
static_assert(sizeof(fid_IMGSDATA) == 576);

/// One picture of a driver. `imgDataSize` bytes follow: in a request the picture, in a reply the
/// path of a file that holds it.
struct fid_DBPIC {
  uint32_t uDriverId;
  char uDriverName[kDriverNameSize];
  uint32_t uPicNum;  ///< The slot.
  uint32_t imgDataSize;
};
static_assert(sizeof(fid_DBPIC) == 44);

struct fid_FETCHREQUEST {
  uint32_t uDriverId;
  uint32_t uPicNum;
};
static_assert(sizeof(fid_FETCHREQUEST) == 8);

struct fid_FETCHREPLY {
  fid_DBPIC picture;
  char path[64];
};
static_assert(sizeof(fid_FETCHREPLY) == 108);

struct fid_PICLIST {
  uint32_t uDriverId;
  char uDriverName[kDriverNameSize];
  uint32_t uPicNum;
  uint32_t pPicList[kFaceSlotCount];  ///< The filled slots, ascending, then zeros.
};
static_assert(sizeof(fid_PICLIST) == 60);

/// One entry of the driver list, which is a 32-bit count followed by the entries.
struct __attribute__((packed)) fid_RECORDENTRY {
  uint32_t uDriverId;
  uint8_t uNameLen;  ///< Always the field's size.
  char uDriverName[kDriverNameSize];
};
static_assert(sizeof(fid_RECORDENTRY) == 37);

}  // namespace zq::rpc
