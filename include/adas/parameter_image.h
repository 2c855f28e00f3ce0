/* The three generations in which the host's EEPROM holds the service's parameters, and the change
 * notification that mirrors the newest (docs/parameter-image.md). Little-endian, no gaps; every
 * checksum is CRC-32 (IEEE 802.3). The records inside are those of adas/host_records.h. */

#pragma once

#include <stdint.h>

#include "adas/export.h"
#include "adas/host_records.h"

/* The first four bytes of an image of version 3 and of a version-2 package; no terminator. */
#define ASI_EEPROM_MAGIC "ZQAG"

enum {
  /* The room the host has for the image. The service sends it padded with 0xFF. */
  ASI_EEPROM_SIZE = 2048,
  /* The bytes of the payload over which CVemla_AlgoCrcRecord::head runs. */
  ASI_ALGO_CRC_HEAD_SIZE = 284,
};

/* The checksums of single records of the payload. */
typedef struct CVemla_AlgoCrcRecord {
  uint32_t head; /* over the first ASI_ALGO_CRC_HEAD_SIZE bytes of the payload */
  uint32_t warn;
  uint32_t adas_cam;
  uint32_t wid_map;
  uint32_t bsd;
  uint32_t ext;
  uint32_t algo_inter;
  uint32_t reserved[9];
} CVemla_AlgoCrcRecord;
ADAS_ASSERT_SIZE(CVemla_AlgoCrcRecord, 64);

/* ---- Version 3: indications 142 (read) and 143 (store), request 142 (the answer) ------------- */

/* Each layout version adds the record it is named for. A reader takes the records that the image's
 * version has, and leaves the others. */
enum {
  ASI_IMAGE_VERSION_FIRST = 0x0302,
  ASI_IMAGE_VERSION_EXT2 = 0x0303,
  ASI_IMAGE_VERSION_8103 = 0x0304,
  ASI_IMAGE_VERSION_SPEED2 = 0x0305,
  ASI_IMAGE_VERSION_DUA_HIGH = 0x0307,
  ASI_IMAGE_VERSION_WATER = 0x0308,
  ASI_IMAGE_VERSION_CURRENT = ASI_IMAGE_VERSION_WATER, /* what the service writes */
};

/* What the image says of itself and of the last merge of the host's parameters. */
typedef struct CVemla_EepromHeader {
  uint16_t version; /* the layout's, ASI_IMAGE_VERSION_* */
  uint16_t restore_count;
  uint32_t sync_seq; /* of the host's initialisation parameters last merged */
  uint32_t client_seq;
  uint32_t first_sync_date;
  uint32_t last_sync_date;
  uint8_t first_sync_source;
  uint8_t last_sync_source; /* who made the last change */
  uint16_t payload_size;
  uint32_t payload_crc;
} CVemla_EepromHeader;
ADAS_ASSERT_SIZE(CVemla_EepromHeader, 28);

/* The records, each at a place of its own. */
typedef struct CVemla_EepromPayload {
  tagAsiCVemla_WARNPARAM warn;
  tagAsiCVemla_ADASCAMPARAM adas_cam;
  tagAsiCVemla_WIDWDTMAP wid_map;
  tagAsiCVemla_BSDPARAM bsd[ASI_BSD_POSITION_COUNT];
  CVemla_tagAlgoParamExt ext;
  CVemla_AlgoInterRecord algo_inter;
  CVemla_tagOverloadParm overload;
  CVemla_AlgoCrcRecord algo_crc;
  uint8_t track[256]; /* the forward camera's settings file (adas/settings.h), zero-padded */
  CVemla_BSDCameraCalibParam bsd_camera[ASI_BSD_POSITION_COUNT];
  /* What follows depends on the layout version. */
  uint8_t reserved1[28];
  tagAsiCVemla_DuaHeightByte dua_high; /* from ASI_IMAGE_VERSION_DUA_HIGH on */
  uint8_t reserved2[184];
  CVemla_tagAlgoParamExt2 ext2;                 /* from ASI_IMAGE_VERSION_EXT2 on */
  CVemla_8103ParamExt ext8103;                  /* from ASI_IMAGE_VERSION_8103 on */
  CVemla_tagAlgoWranSpeedUp2 speed2;            /* from ASI_IMAGE_VERSION_SPEED2 on */
  CVemla_tagWATERINJECEYIONParam water_regions; /* from ASI_IMAGE_VERSION_WATER on */
  tagAsiCVemla_WATERINJECTIONCONF water_conf;   /* from ASI_IMAGE_VERSION_WATER on */
} CVemla_EepromPayload;
ADAS_ASSERT_SIZE(CVemla_EepromPayload, 1912);

/* The image. payload_crc is the CRC of the first payload_size bytes of the payload. */
typedef struct Cvemla_EepromDataV3 {
  char magic[4]; /* ASI_EEPROM_MAGIC */
  CVemla_EepromHeader header;
  CVemla_EepromPayload payload;
} Cvemla_EepromDataV3;
ADAS_ASSERT_SIZE(Cvemla_EepromDataV3, 1944);

/* ---- Indication 192 -------------------------------------------------------------------------- */

enum ASI_NotifyReason {
  ASI_NOTIFY_IMAGE_LOADED = 1,
  ASI_NOTIFY_INIT_PARAMS_MERGED = 2, /* the algorithms start and SET requests are taken */
  ASI_NOTIFY_PARAM_SET = 3,
  ASI_NOTIFY_FACTORY_VALUES = 4,
};

/* Tells the host that parameters changed. The water-injection records are left out: they are zero
 * and lie beyond the header's payload_size and payload_crc. */
typedef struct capi_tagSvcParamNotify {
  uint8_t tag;    /* 0x20 */
  uint8_t reason; /* an ASI_NotifyReason */
  uint8_t reserved[6];
  CVemla_EepromHeader header;
  CVemla_EepromPayload payload;
} capi_tagSvcParamNotify;
ADAS_ASSERT_SIZE(capi_tagSvcParamNotify, 1948);

/* ---- Version 1: indication 3 asks for it, request 116 answers, and so does answer 117 -------- */

/* The parameters as the first generation kept them. */
typedef struct CVemla_tagAlgoParamSets {
  uint16_t version;
  uint8_t uValid;
  uint8_t reserved[11];
  uint16_t uSize;
  tagAsiCVemla_WARNPARAM warn;
  tagAsiCVemla_ADASCAMPARAM adas_cam;
  tagAsiCVemla_WIDWDTMAP wid_map;
  tagAsiCVemla_BSDPARAM bsd[4]; /* rear, left rear, right rear, front */
  CVemla_tagAlgoParamExt ext;
  CVemla_AlgoInterRecord algo_inter;
  CVemla_AlgoCrcRecord algo_crc;
} CVemla_tagAlgoParamSets;
ADAS_ASSERT_SIZE(CVemla_tagAlgoParamSets, 640);

/* ---- Version 2: two packages that supplement version 1 --------------------------------------- */
/* Indication 135 asks for them, request 133 answers, and so does answer 134. A package is its head,
 * its data and a 32-bit zero. */

enum {
  ASI_PACKAGE_ALGO = 1,  /* the data is a CVemla_tagAlgoParamSetsV2 */
  ASI_PACKAGE_TRACK = 2, /* the data is the forward camera's settings file */
};

/* The head of a package; the data and the 32-bit zero follow. */
typedef struct CVemla_tagEepromDataPkg {
  char uHead[4]; /* ASI_EEPROM_MAGIC */
  uint8_t uType; /* ASI_PACKAGE_* */
  uint8_t uValid;
  uint8_t uVersion;
  uint8_t reserved[13];
  uint32_t uCrc32; /* over the data */
  uint32_t uDataSize;
} CVemla_tagEepromDataPkg;
ADAS_ASSERT_SIZE(CVemla_tagEepromDataPkg, 28);

/* What the second generation added: two blind-spot cameras and the overload region. */
typedef struct CVemla_tagAlgoParamSetsV2 {
  uint16_t version;
  uint8_t uValid;
  uint8_t reserved[11];
  uint16_t uSize;
  uint32_t uCrc32;              /* over everything behind it */
  tagAsiCVemla_BSDPARAM bsd[2]; /* left front, right front */
  CVemla_tagOverloadParm overload;
} CVemla_tagAlgoParamSetsV2;
ADAS_ASSERT_SIZE(CVemla_tagAlgoParamSetsV2, 240);
