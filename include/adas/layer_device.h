/* Configuration, file, clock and device utilities of the algorithm layer. Any thread. A null
 * pointer is refused with -1 unless stated. */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "adas/export.h"
#include "adas/geometry.h"

ADAS_BEGIN_C

/* ---- Configuration ---- */

/** The content of "device_init.ini". It is stored and handed out; only `nCapturePic` has an
 * effect (docs/files.md). */
typedef struct _DeviceInit {
  int32_t nWorkMode; /**< 1 to 7, or 16. */
  int32_t nSensorType;
  /** Not 0: recorded video. Its frames are judged by the speeds that come with them, as a
   * camera's are. */
  int32_t nVideoSource;
  int32_t nAdasFunctionChannel;
  int32_t nDsmFunctionChannel;
  int32_t nRightBsdFunctionChannel;
  int32_t nLeftBsdFunctionChannel;
  int32_t nFrontBsdFunctionChannel;
  int32_t nBackBsdFunctionChannel;
  int32_t nOverboardFunctionChannel;
  int32_t nFaceCountFunctionChannel;
  int32_t nFrontBsdFisheyeFunctionChannel;
  int32_t nRightBsdFisheyeFunctionChannel;
  int32_t nRightBsdFrontFunctionChannel;
  int32_t nBeltFunctionChannel;
  int32_t nDmsBeltFunctionChannel;
  int32_t nPassengerFlowFunctionChannel;
  int32_t nHeadBlurFunctionChannel;
  int32_t nDataChannelNum; /**< At most 21. */
  int32_t nOpenAdasDataChannel;
  int32_t nOpenBsdDataChannel;
  int32_t nOpenDmsDataChannel;
  int32_t nOpenFrontBsdDataChannel;
  int32_t nCargoFunctionChannel;
  int32_t nDecodeType;
  int32_t nStartAlgProcess;
  int32_t nDetectThread;
  int32_t nDmsMode;
  int32_t nCapturePic;
  int32_t nAliveDetect;
  int32_t nPentouDetect;
  char szInPutAdasPicPath[32];
  char szInPutBsdPicPath[32];
  char szInPutDmsPicPath[32];
  char szInPutFrontBsdPicPath[32];
  char szVideoPath[32];
  char szWarnVideoPath[32];
  char szPicPath[32];
  char szTextPath[32];
  char szDataPath[32];
} _DeviceInit;
ADAS_ASSERT_SIZE(_DeviceInit, 412);

/** Loads "device_init.ini", resets all warning parameters, then applies "dsm.ini". Optional. */
ADAS_API int QmCommonInit(void);
ADAS_API int QmGetDeviceInitInfo(_DeviceInit* out);
/** Clears the device record; the argument is not read. */
ADAS_API int QmSetDeviceInitInfo(const _DeviceInit* unused);

/* ---- Texts of configuration files ---- */

/** True when `text` begins with the four lower-case letters "true"; false for null. Reads no
 * further than a terminator or the fourth byte, whichever comes first. */
ADAS_API bool TrueFalse2bool(const char* text);

/** Reads pair number `index` (from 0) of a list of points such as "(1,2)(3.5,4)" into `out`.
 * Each number is read as far as it is one, so "(abc,def)" gives (0, 0) and "(1x,2)" (1, 2).
 * Without such a pair, or when the text after its '(' holds no ',' with a ')' somewhere after
 * it, `out` is left as it was. -1 for a null argument, else 0. `text` ends in a terminator, and
 * may be of any length. */
ADAS_API int StrExtractPoint(const char* text, int index, _QM_FLOAT_POINT* out);

/* ---- Files and clock ---- */

/* Paths end in a terminator. The library sets them no limit of its own: a path that the file
 * system refuses (on Linux one of 4,096 bytes or more, or a name of more than 255) fails like a
 * missing folder. A save first writes the path plus ".tmp", which must meet those limits too. */

/** Replaces a file whole with the `length` bytes of `data`; after a failure the old content is
 * still there. 0, or 1 on failure, for a null path, a negative length or null data with a positive
 * length. */
ADAS_API int QmSaveFile(const char* path, const void* data, int length);
/** Bytes, or -1. */
ADAS_API int QmGetFileSize(const char* path);

/** Wall-clock time since 1970. */
ADAS_API uint64_t QmGetSystemTimeus(void);
ADAS_API double QmGetSystemfTimeMs(void);

/** Local time. */
typedef struct _QMTimeDate {
  uint8_t year; /**< Since 1900. */
  uint8_t month;
  uint8_t day;
  uint8_t weekday; /**< 0 is Sunday. */
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
} _QMTimeDate;
ADAS_ASSERT_SIZE(_QMTimeDate, 7);

ADAS_API int QmGetTimeDate(_QMTimeDate* out);
/** Sets the system clock. -1 for an impossible date, one after 2037, or a refusal. */
ADAS_API int QmSetTimeDate(const _QMTimeDate* time);

/* ---- Board ---- */

/** A sensor that cannot be read counts as 0. */
typedef struct _QMDeviceState {
  int32_t nTemperature; /**< Degrees Celsius. */
  int32_t nVccPll;      /**< mV */
  int32_t nVccCore;     /**< mV */
  int32_t nVccInput;    /**< mV, measured behind a 16:1 divider. */
} _QMDeviceState;
ADAS_ASSERT_SIZE(_QMDeviceState, 16);

ADAS_API int QmGetDeviceTempVccInfo(_QMDeviceState* out);

typedef struct _DevicePartInfo {
  uint8_t head[40];
  char szText[18][32]; /**< The first is the serial number. */
} _DevicePartInfo;
ADAS_ASSERT_SIZE(_DevicePartInfo, 616);

/** The record in memory. With a null `out` it copies nothing and answers 0. */
ADAS_API int QmGetDeveiceInfo(_DevicePartInfo* out);
ADAS_API int QmSetDeveiceInfo(const _DevicePartInfo* info);
/** The record in the device-information store, "/backup/device_info.bin". 0 or -1. */
ADAS_API int QmReadDataFromInfo(_DevicePartInfo* out);
/** Sets the serial number, cut to 31 characters, in both. 0 or -1. `serial` ends in a terminator,
 * at any length. */
ADAS_API int QmSetDevSn(const char* serial);

/* ---- Network ---- */

typedef struct _NetConf {
  char szIp[32];
  char szMask[32];
  char szGateway[32];
  char szMac[32]; /**< Six hexadecimal bytes separated by colons. */
} _NetConf;
ADAS_ASSERT_SIZE(_NetConf, 128);

enum {
  QM_NET_NULL_ARGUMENT = 2000,
  QM_NET_BAD_IP = 2001,
  QM_NET_BAD_GATEWAY = 2002,
  QM_NET_BAD_MASK = 2003,
  QM_NET_BAD_MAC = 2004
};

/** Reads "/backup/network/ifcfg-eth0", or takes the defaults without it. */
ADAS_API int LoadNetConf(void);
/** QM_NET_NULL_ARGUMENT for a null `out`. */
ADAS_API int QmGetNetConf(_NetConf* out);
/** Checks the record and writes the file. 0, a QM_NET_ code (QM_NET_NULL_ARGUMENT for null), or -1
 * when it cannot be stored. */
ADAS_API int QmSetNetConf(const _NetConf* conf);
/** Writes eth0's hardware address, a line feed and a zero into 19 bytes. 0; 2 or 3 on failure;
 * -1 for null. */
ADAS_API int GetMacAddress(char* out);

/* ---- Accepted, without effect on this hardware ---- */

ADAS_API int QmCommonUnInit(void);
ADAS_API int QmLoadDeviceInitConfbyCurrentFile(_DeviceInit* unused);
ADAS_API int QmSetDeviceInitInfoOnlySys(const _DeviceInit* unused);
ADAS_API int QmSetDeviceInitInfoOnlyFile(const _DeviceInit* unused);
ADAS_API int QmCanInit(void);
ADAS_API int QmCanUnInit(void);
ADAS_API int QmSendCanData(void);
ADAS_API int QmRecvCanData(void);
ADAS_API void QmSetRebootFlag(void);
ADAS_API int QmDevReboot(void);
ADAS_API void QmPrintVersion(void);
ADAS_API void WriteDdrVal(void);
ADAS_API void SetVideoEncoderReg(void);
ADAS_API void SetVideoDecoderReg(void);
ADAS_API void SetN4Reg(void);

ADAS_END_C
