/* The ids of the common API (CAPI_Request.capiId, docs/host-channel.md), with the direction and
 * the payload of each. Any 32-bit value may arrive from the host; one that is not listed here gets
 * no answer. A few ids travel both ways.
 *
 * "set R": a request of the host that carries the record R and is answered with a result.
 * "get R": a request without payload that is answered with a result and R.
 * "ind": an indication of the service, which the host does not answer.
 * Records are those of adas/host_records.h, adas/parameter_image.h, adas/face_records.h and
 * adas/functions.h. Words are little-endian u32. A request whose payload is shorter than its record
 * (or than the part that the record's own version defines) is answered -6 and changes nothing,
 * unless its line says otherwise. A "set R" without any payload is answered -3, no record; but 36
 * and 58 are answered 0, and 198 -1. */

#pragma once

#include <stdint.h>

#include "adas/export.h"

/* In C++ the ids are 32 bits wide, so that any value from the wire is an E_ASI_COMMON_API_ID. */
#ifdef __cplusplus
enum E_ASI_COMMON_API_ID : uint32_t {
#else
enum E_ASI_COMMON_API_ID {
#endif
  /* ---- Functions, device and vehicle ---- */
  ASI_CAPI_SET_INIT_ALGO = 5,       /* set CVemla_tagAlgoInitParam, as long as uVersion defines */
  ASI_CAPI_GET_INIT_ALGO = 11,      /* get CVemla_tagAlgoInitParam */
  ASI_CAPI_HEART_BEAT = 8,          /* get CVemla_HeartBeatInfo */
  ASI_CAPI_SET_DEVICE_PARAM = 9,    /* set CVemla_tagDeviceParam */
  ASI_CAPI_GET_DEVICE_PARAM = 10,   /* get CVemla_tagDeviceParam */
  ASI_CAPI_SET_ALGO_FEED_INFO = 58, /* set CVemla_CtrlAlgoFeed */
  ASI_CAPI_SET_UPGRADE_INFO = 129,  /* set CVemla_UpgradeInfoHead and the address */
  ASI_CAPI_CAN_DATA = 54,           /* request without answer: CVemla_CanDataHead, records */
  ASI_CAPI_SET_COMMON_DATA = 62,    /* request without answer: CVemla_CommonDataHead, items */
  ASI_CAPI_ALGO_ALARM_START_TIME = 36, /* set CVemla_tagAlgoAlarmStartTime; and ind of it */

  /* ---- Warning settings, stored in the parameter image ---- */
  ASI_CAPI_SET_WARN_PARAM = 110,  /* set tagAsiCVemla_WARNPARAM */
  ASI_CAPI_GET_WARN_PARAM = 111,  /* get tagAsiCVemla_WARNPARAM */
  ASI_CAPI_SET_PARAM_EXT = 108,   /* set CVemla_tagAlgoParamExt, as long as uVersion defines */
  ASI_CAPI_GET_PARAM_EXT = 109,   /* get CVemla_tagAlgoParamExt */
  ASI_CAPI_SET_PARAM_EXT2 = 98,   /* set CVemla_tagAlgoParamExt2, as long as uVersion defines */
  ASI_CAPI_GET_PARAM_EXT2 = 99,   /* get CVemla_tagAlgoParamExt2 */
  ASI_CAPI_SET_WARNSPEEDUP2 = 34, /* set CVemla_tagAlgoWranSpeedUp2 */
  ASI_CAPI_GET_WARNSPEEDUP2 = 33, /* get CVemla_tagAlgoWranSpeedUp2 */
  ASI_CAPI_SET_TRANSMSG = 96,     /* set CVemla_8103ParamExt */
  ASI_CAPI_GET_TRANSMSG = 97,     /* get CVemla_8103ParamExt */
  ASI_CAPI_ADAS_SET_WID_WDT_MAP = 114, /* answered -9 (-13 before the parameters are loaded): the
                                          map is not taken */
  ASI_CAPI_ADAS_GET_WID_WDT_MAP = 115, /* answered 0 without a record */
  ASI_CAPI_SET_INITPARAM = 196,        /* set capi_SendInitParamToSvc, as long as Ver defines */
  ASI_CAPI_GET_INITPARAM = 195,        /* get capi_SendInitParamToSvc */
  ASI_CAPI_RESTORE_ALGO_PARAM = 190,   /* set capi_tagRESETSVCPARAM: the factory's parameters */

  /* ---- Forward and driver cameras ---- */
  ASI_CAPI_ADAS_SET_CAM_PARAM = 112, /* set tagAsiCVemla_ADASCAMPARAM */
  ASI_CAPI_ADAS_GET_CAM_PARAM = 113, /* get tagAsiCVemla_ADASCAMPARAM */
  ASI_CAPI_SET_CAMERA_INTER = 139,   /* set CVemla_CameraInter; see there what is refused */
  ASI_CAPI_SET_CTRL_PARAM = 137,     /* set CVemla_CtrlParam: what is reported for drawing */
  ASI_CAPI_GET_CTRL_PARAM = 138,     /* get CVemla_CtrlParam */
  ASI_CAPI_DSM_CALIB = 0,            /* request, payload not read: calibrate the driver camera */
  ASI_CAPI_GET_PARAM_INTER = 119,    /* get CVemla_AlgoInterRecord */
  ASI_CAPI_GET_INFO_COMM = 121,      /* get CVemla_AlgoCommInfo of the last estimate, and start
                                        a new one */
  ASI_CAPI_REQ_PHOTO = 198,          /* set CVemla_ReqPhotoParam; the picture follows as 197 */
  ASI_CAPI_PHOTO_IND = 197,          /* ind CVemla_PhotoInfoHead and its JPEG */
  ASI_CAPI_ADAS_START_IND = 55,      /* ind CVemla_AdasStartInfo */
  ASI_CAPI_DRIVER_CHANGE_IND = 215,  /* ind CVemla_DriverChangeHead and the two paths */

  /* ---- Blind spot ---- */
  ASI_CAPI_BSD_SET_CONFIG = 100,       /* set tagAsiCVemla_BSDCONF */
  ASI_CAPI_BSD_SET_DEMARCATE = 101,    /* set tagAsiCVemla_BSDDEMARCATE */
  ASI_CAPI_BSD_GET_PARAM = 104,        /* tagAsiCVemla_BSDDEVICEID; answer tagAsiCVemla_BSDPARAM */
  ASI_CAPI_BSD_GET_ALL_PARAM = 107,    /* get four tagAsiCVemla_BSDPARAM: rear, left rear, right
                                          rear, front */
  ASI_CAPI_BSD_SET_CAMERA_CALIB = 123, /* set CVemla_BSDCameraCalibParam */
  ASI_CAPI_BSD_GET_CAMERA_CALIB = 124, /* tagAsiCVemla_BSDDEVICEID; answer
                                          CVemla_BSDCameraCalibParam */
  ASI_CAPI_BSD_VERSION = 103,          /* get u32 6, then "V1.0.0" and its zero */
  ASI_CAPI_BSD_DEMARCATE_IND = 51,     /* ind tagAsiCVemla_BSDDEMARCATE */
  ASI_CAPI_BSD_RESULT_IND = 199,       /* ind tagAsiCVemla_BSDRESULT */

  /* ---- Load, cargo box, water tank, doors ---- */
  ASI_CAPI_SET_OVERLOAD_PARAM = 125,            /* set CVemla_tagOverloadParm */
  ASI_CAPI_GET_OVERLOAD_PARAM = 126,            /* get CVemla_tagOverloadParm */
  ASI_CAPI_SET_WATER_INJECTION_CALIBINFO = 217, /* set CVemla_tagWATERINJECEYIONParam */
  ASI_CAPI_GET_WATER_INJECTION_CALIBINFO = 216, /* get CVemla_tagWATERINJECEYIONParam */
  ASI_CAPI_SET_WATER_INJECTION_CONFINFO = 219,  /* set tagAsiCVemla_WATERINJECTIONCONF */
  ASI_CAPI_GET_WATER_INJECTION_CONFINFO = 218,  /* answered -3: the record is not kept */
  ASI_CAPI_CARGO_STATE_IND = 141,               /* ind CVemla_CargoStateInfo */
  ASI_CAPI_PASSENGER_COUNT_IND = 221,           /* ind CVemla_PassengerCountInfo */

  /* ---- The parameter image (adas/parameter_image.h) ---- */
  ASI_CAPI_SVC_REQUST_READ_EEP_V3 = 142,  /* ind u8 0: send the image. The request that answers
                                             it carries the image and gets no answer */
  ASI_CAPI_SVC_REQUST_WRITE_EEP_V3 = 143, /* ind: the ASI_EEPROM_SIZE bytes to store. The host
                                             may confirm with a request: 0, or -13 before the
                                             parameters are loaded */
  ASI_CAPI_PARAM_CHANGE_IND = 192,        /* ind capi_tagSvcParamNotify */
  ASI_CAPI_SYNC_EEPROM_V1_IND = 3,        /* ind u16 0: send the version-1 record (116) */
  ASI_CAPI_SET_ALGO_PARAM = 116,          /* set CVemla_tagAlgoParamSets; a short one is taken
                                             with zeros for what it lacks, and answered -6 */
  ASI_CAPI_GET_ALGO_PARAM = 117,          /* get CVemla_tagAlgoParamSets */
  ASI_CAPI_SYNC_EEPROM_V2_IND = 135,      /* ind: a package without data (its head and u32 0)
                                             whose uType names the one to send (133) */
  ASI_CAPI_SET_EEPROM_PARAM_V2 = 133,     /* set a version-2 package; a short one as 116 */
  ASI_CAPI_GET_EEPROM_PARAM_V2 = 134,     /* the start of a CVemla_tagEepromDataPkg up to uType;
                                             answer the package of that type. No answer for
                                             other letters or types, nor for type 2 while the
                                             service has no settings file */
  ASI_CAPI_ID_SYNC_PARAM = 2,             /* answered 0; ind: u8 application, u8 kind of
                                             parameter; with 0x80 added to the application, also
                                             u8 target, u8 0 */

  /* ---- The face database (adas/face_records.h) ---- */
  ASI_CAPI_FID_ADD_RECORD = 200,           /* set fid_IMGSDATA and the pictures */
  ASI_CAPI_FID_DELETE_RECORD = 201,        /* set the driver's id, u32 */
  ASI_CAPI_FID_UPDATE_RECORD = 202,        /* set fid_IMGSDATA and the pictures */
  ASI_CAPI_FID_LIST_RECORD = 203,          /* get u32 count, then a fid_RECORDENTRY each */
  ASI_CAPI_FID_LIST_FEATURE = 204,         /* u32 driver id; answer fid_FEATURELIST, cut short */
  ASI_CAPI_FID_QUERY_INFO = 205,           /* u32 driver id; answer fid_DRIVERINFO */
  ASI_CAPI_FID_LIST_PIC = 206,             /* u32 driver id; answer fid_PICLIST */
  ASI_CAPI_FID_FETCH_PIC = 207,            /* fid_FETCHREQUEST; answer fid_FETCHREPLY */
  ASI_CAPI_FID_CHANGE_PIC = 208,           /* set fid_DBPIC and the picture */
  ASI_CAPI_FID_SET_MODE = 211,             /* set fid_CVemla_tagRECOGMODE */
  ASI_CAPI_FID_RESET_RECORD = 212,         /* request without payload: removes every driver */
  ASI_CAPI_FID_GET_PROTOCOL_VERSION = 213, /* get u32 14, then "ZQ-FID-V1.0.0" and its zero */
  ASI_CAPI_FID_RECOG_CMD = 214,            /* request without payload: identify the driver now */
  ASI_CAPI_FID_RECOG_IND = 209,            /* ind FidRecogResult and its JPEG, with API id 209 */
  ASI_CAPI_FID_RECOG_IND_ACK = 210,        /* the host's acknowledgement, answered 0 */

  /* ---- Diagnostics ---- */
  ASI_CAPI_GET_DEBUG_INFO = 194, /* request without answer: capi_GetVaritateDbgInfo */
  ASI_CAPI_DEBUG_INFO_IND = 193, /* ind: a report of 976 bytes, for the maker's tools */
  ASI_CAPI_COMMON_INFO_IND = 61, /* ind CVemla_CommonInfoHead, CVemla_CommonInfoItem, value */
  ASI_CAPI_ID_SELF_LOOP = 298,   /* any payload; answer 12 fixed bytes, to test the channel */

  /* ---- Taken and not acted upon ---- */
  ASI_CAPI_SET_AVIN_CHANNEL = 105, /* answered 0 */
  ASI_CAPI_GET_AVIN_CHANNEL = 106, /* no answer */
  ASI_CAPI_REQ_QRSTRING = 49,      /* no answer */
  ASI_CAPI_GET_SVC_VERSION = 118,  /* no answer */
};

/* The host application behind a request: the top byte of the header's requestSeq. Every value
 * other than 0 counts as APP_ID_VA. */
#ifdef __cplusplus
enum E_ASI_APP_ID : uint8_t {
#else
enum E_ASI_APP_ID {
#endif
  APP_ID_MA = 0,
  APP_ID_VA = 1,
};
