/* The records of the driver database's requests 200 to 214 and of face identification's
 * indication 209, as they travel (docs/host-channel.md, "The face database"). Little-endian. Texts
 * are zero-padded; a full one has no terminator. */

#pragma once

#include <stdint.h>

#include "adas/export.h"

enum {
  ASI_DRIVER_NAME_SIZE = 32,
  ASI_DRIVER_INFO_SIZE = 512,
  ASI_FACE_SLOT_COUNT = 5,       /* pictures, and features, per driver */
  ASI_FACE_FEATURE_LENGTH = 512, /* floats per feature */
  ASI_FEATURE_REPLY_SIZE = 2608, /* of answer 204: the first feature and a quarter of the second */
};

/* Answer 205, and the driver of a request to add or update. */
typedef struct fid_DRIVERINFO {
  uint32_t uDriverId;
  char uDriverName[ASI_DRIVER_NAME_SIZE];
  uint32_t uInfoLen;
  uint8_t uDriverInfo[ASI_DRIVER_INFO_SIZE]; /* the host's own, uInfoLen bytes; kept as they are */
} fid_DRIVERINFO;
ADAS_ASSERT_SIZE(fid_DRIVERINFO, 552);

/* Requests 200 and 202: a driver to add or update. The pictures follow back to back; but if what
 * follows begins with '/', it is the path, as long as the first size, of a file that holds the
 * only picture. */
typedef struct fid_IMGSDATA {
  fid_DRIVERINFO driver;
  uint32_t imgNum;
  uint32_t imgDataSizes[ASI_FACE_SLOT_COUNT];
} fid_IMGSDATA;
ADAS_ASSERT_SIZE(fid_IMGSDATA, 576);

/* Request 208: one picture of a driver, whose imgDataSize bytes follow; a size of 0 empties the
 * slot. */
typedef struct fid_DBPIC {
  uint32_t uDriverId;
  char uDriverName[ASI_DRIVER_NAME_SIZE];
  uint32_t uPicNum; /* the slot, from 1 */
  uint32_t imgDataSize;
} fid_DBPIC;
ADAS_ASSERT_SIZE(fid_DBPIC, 44);

/* Request 207. */
typedef struct fid_FETCHREQUEST {
  uint32_t uDriverId;
  uint32_t uPicNum; /* the slot, from 1 */
} fid_FETCHREQUEST;
ADAS_ASSERT_SIZE(fid_FETCHREQUEST, 8);

/* Answer 207: the picture lies in the file at `path`, which is the host's to remove. */
typedef struct fid_FETCHREPLY {
  fid_DBPIC picture; /* imgDataSize is the size of `path` */
  char path[64];
} fid_FETCHREPLY;
ADAS_ASSERT_SIZE(fid_FETCHREPLY, 108);

/* Answer 206. */
typedef struct fid_PICLIST {
  uint32_t uDriverId;
  char uDriverName[ASI_DRIVER_NAME_SIZE];
  uint32_t uPicNum;
  uint32_t pPicList[ASI_FACE_SLOT_COUNT]; /* the filled slots, ascending, then zeros */
} fid_PICLIST;
ADAS_ASSERT_SIZE(fid_PICLIST, 60);

/* Answer 203 is a 32-bit count followed by these entries. */
typedef struct __attribute__((packed)) fid_RECORDENTRY {
  uint32_t uDriverId;
  uint8_t uNameLen; /* always the field's size */
  char uDriverName[ASI_DRIVER_NAME_SIZE];
} fid_RECORDENTRY;
ADAS_ASSERT_SIZE(fid_RECORDENTRY, 37);

/* One driver's face features. Answer 204 is its first ASI_FEATURE_REPLY_SIZE bytes. */
typedef struct fid_FEATURELIST {
  uint32_t uDriverId;
  char uDriverName[ASI_DRIVER_NAME_SIZE];
  uint32_t featureNum;
  uint32_t uFeatureLen; /* always ASI_FACE_FEATURE_LENGTH */
  float pFeatureData[ASI_FACE_SLOT_COUNT * ASI_FACE_FEATURE_LENGTH]; /* in slot order */
  uint32_t spare;
} fid_FEATURELIST;
ADAS_ASSERT_SIZE(fid_FEATURELIST, 10288);

/* Request 211: the host's choice of recognition mode. */
typedef struct fid_CVemla_tagRECOGMODE {
  uint8_t uMode;
  uint8_t uDbMode; /* 0 switches automatic identification on, anything else off */
  uint16_t uTimeInterval;
  uint32_t uDriverId;
} fid_CVemla_tagRECOGMODE;
ADAS_ASSERT_SIZE(fid_CVemla_tagRECOGMODE, 8);

/* Indication 209: the head of a recognition result; imgDataSize bytes of JPEG follow it. */
typedef struct FidRecogResult {
  uint32_t isMatched; /* 0 not found, 1 found, 2 no face, 5 face slanted, 7 still looking */
  float similarity;
  float distance;                          /* always 0 */
  uint32_t uMatchedId;                     /* all bits set when there is no match */
  char uMatchedName[ASI_DRIVER_NAME_SIZE]; /* always empty */
  uint32_t imgDataSize;
} FidRecogResult;
ADAS_ASSERT_SIZE(FidRecogResult, 52);
