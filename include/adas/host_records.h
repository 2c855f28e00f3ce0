/* The parameter records that the host sends, keeps in its EEPROM and reads back over the common
 * API (adas/common_api.h says which request carries which), the heads of the host's other
 * requests, and the records of the service's other answers and indications. They are little-endian
 * and have no gaps; every field is naturally aligned, so none needs packing. Bytes enter and leave
 * them by memcpy. Reserved bytes are kept and returned unchanged. The switch record of request 5 is
 * in adas/functions.h.
 *
 * Events: Dfw eye closing, Dya yawning, Ddw distraction, Dca phone call, Dsa smoking, Dcw camera
 * covered, Daa driver absent, Deba eyes masked, Fcw forward collision, Hwl headway, Ldw lane
 * departure. "DetTime" is how long a cause must last, "DuaTime" the interval between two warnings,
 * and "UpSpeed" the speed in km/h from which an event warns. A switch is on when it is not zero.
 * An "UpSpeed" above the vehicle's top speed, such as 255, switches its event off: it is kept as
 * it is, and the event never warns. The same holds for every other minimum speed of these records.
 * What a SET request refuses is answered -3 and changes nothing; the EEPROM image and the host's
 * own copy (196) keep to the same limits, and a record of theirs that a SET would refuse gives way
 * to the one in force before. */

#pragma once

#include <stdint.h>

#include "adas/export.h"

enum {
  /* What a record's validity byte holds when the record counts. */
  ASI_RECORD_VALID = 0x55,
  /* The image that pixel coordinates refer to unless a record names its own size. */
  ASI_REFERENCE_WIDTH = 1280,
  ASI_REFERENCE_HEIGHT = 720,
};

typedef struct CVemla_HostPoint {
  uint16_t x;
  uint16_t y;
} CVemla_HostPoint;
ADAS_ASSERT_SIZE(CVemla_HostPoint, 4);

typedef struct CVemla_HostRect {
  uint16_t x1;
  uint16_t y1;
  uint16_t x2;
  uint16_t y2;
} CVemla_HostRect;
ADAS_ASSERT_SIZE(CVemla_HostRect, 8);

/* ---- Warning settings ------------------------------------------------------------------------ */

/* Requests 110 and 111: the warnings of the driver camera and of the forward camera. Request 110
 * holds the record within limits that leave every warning alive, answers 0, and 111 reads back
 * what was kept: `u8FcwWarnThre` and `u8HmwNoticeThre` from 5 to 99 (0.5 s to 9.9 s; the forward
 * camera gives a target that is no danger 10 s, so no longer time can tell the two apart), the
 * forward camera's intervals (`u16FcwDuaTime`, `u16HwlDuaTime`, `u16LdwDuaTime`) of at least 10
 * (1 s), a detection time of 0 as 1 (the driver's absence when both of its bytes are 0), and a
 * distance code above 40 as 20. A driver-camera interval of 0 counts as 1 s. Under regional
 * standard 2 an event's detection time is also the time between two of its pre-alarms, which are
 * at least 1 s apart whatever it is, here and in the extended records. The minimum speeds are kept
 * as they are; one above the top speed switches its warning off. */
typedef struct tagAsiCVemla_WARNPARAM {
  uint8_t u8DfwEnable;
  uint8_t u8DfwDetTime;   /* 0.5 s */
  uint16_t u16DfwDuaTime; /* s */
  uint8_t u8DfwUpSpeed;
  uint8_t u8DyaEnable;
  uint16_t u16DyaDuaTime; /* s */
  uint8_t u8DyaDetTime;   /* 0.5 s */
  uint8_t u8DyaUpSpeed;
  uint8_t u8DdwEnable;
  uint8_t u8DdwDetTime;   /* 0.5 s */
  uint16_t u16DdwDuaTime; /* s */
  uint8_t u8DdwUpSpeed;
  uint8_t u8DcaEnable;
  uint16_t u16DcaDuaTime; /* s */
  uint8_t u8DcaDetTime;   /* 0.5 s */
  uint8_t u8DcaUpSpeed;
  uint8_t u8DsaEnable;
  uint8_t u8DsaDetTime;   /* 0.5 s */
  uint16_t u16DsaDuaTime; /* s */
  uint8_t u8DsaUpSpeed;
  uint8_t u8DcwEnable;
  uint8_t u8DcwDetTime; /* s */
  uint8_t u8DcwUpSpeed;
  uint16_t u16DcwDuaTime; /* s */
  uint8_t u8DaaEnable;
  uint8_t u8DaaDetTime;   /* s, low byte */
  uint16_t u16DaaDuaTime; /* s */
  uint8_t u8DaaUpSpeed;
  uint8_t u8FcwEnable;
  uint8_t u8FcwWarnThre; /* time to collision, 0.1 s */
  uint8_t u8FcwUpSpeed;
  uint16_t u16FcwDuaTime; /* 0.1 s */
  uint8_t u8HwlEnable;
  uint8_t u8HmwNoticeThre; /* headway, 0.1 s */
  uint16_t u16HwlDuaTime;  /* 0.1 s */
  uint8_t u8HwlUpSpeed;
  uint8_t u8LdwEnable;
  uint16_t u16LdwDuaTime;    /* 0.1 s */
  uint8_t u8LdwMinCorssTime; /* distance code: 0..20 as it is, 21..40 for -1..-20 */
  uint8_t u8LdwUpSpeed;
  uint8_t u8Reserved;
  uint8_t u8DaaDetTimeHigh;
  uint16_t u16AdasX; /* the forward camera's vanishing point, pixels: 322 to 959, 12 to 699 */
  uint16_t u16AdasY;
} tagAsiCVemla_WARNPARAM;
ADAS_ASSERT_SIZE(tagAsiCVemla_WARNPARAM, 56);

/* The third, highest byte of each warning interval in seconds. */
typedef struct tagAsiCVemla_DuaHeightByte {
  uint8_t uValid;
  uint8_t uReserved;
  uint8_t u8Dfw;
  uint8_t u8Dya;
  uint8_t u8Ddw;
  uint8_t u8Dca;
  uint8_t u8Dsa;
  uint8_t u8Dcw;
  uint8_t u8Daa;
  uint8_t u8Deba;
  uint8_t u8Belt;
  uint8_t u8Phone;
  uint8_t u8Hand;
  uint8_t uSpare[15];
} tagAsiCVemla_DuaHeightByte;
ADAS_ASSERT_SIZE(tagAsiCVemla_DuaHeightByte, 28);

/* Requests 34 and 33: a second set of speeds per event; kept and returned, not applied. */
typedef struct CVemla_tagAlgoWranSpeedUp2 {
  uint8_t uVersion;
  uint8_t uValid;
  uint8_t u8SpeedLevel[46]; /* per event, km/h */
} CVemla_tagAlgoWranSpeedUp2;
ADAS_ASSERT_SIZE(CVemla_tagAlgoWranSpeedUp2, 48);

enum {
  ASI_EXT_VERSION_EVENTS = 17,
  ASI_EXT_VERSION_SIMILARITY = 18,
};

/* Requests 108 and 109: the warnings added after tagAsiCVemla_WARNPARAM. Times are seconds. "Ob" is
 * load above the cargo-box side, "Hand" hands off the wheel. */
typedef struct CVemla_tagAlgoParamExt {
  uint8_t uValid;
  uint8_t uSize;
  uint16_t uVersion;
  /* Head-turn thresholds in degrees. A value above 90 stands for value - 91 and also switches on
   * the detail log of the algorithm objects that watch it. Thresholds below 5 are worked with as 5
   * and those above 90 (from a value of 182 on) as 90: a head turned further leaves the picture. */
  uint8_t uDDWAngThldLeft;
  uint8_t uDDWAngThldRight;
  uint8_t uDDWAngThldUp;
  uint8_t uDDWAngThldDown;
  /* From ASI_EXT_VERSION_EVENTS on: */
  uint8_t u8ObEnable;
  uint8_t u8ObDetTime;
  uint16_t u16ObDuaTime;
  uint8_t u8ObUpSpeed;
  uint8_t u8BeltEnable;
  uint8_t u8BeltDetTime;
  uint8_t u8BeltUpSpeed;
  uint16_t u16BeltDuaTime;
  uint8_t u8PhoneEnable;
  uint8_t u8PhoneDetTime;
  uint16_t u16PhoneDuaTime;
  uint8_t u8PhoneUpSpeed;
  uint8_t u8HandEnable;
  uint8_t u8HandDetTime;
  uint8_t u8HandUpSpeed;
  uint16_t u16HandDuaTime;
  uint8_t u8DebaEnable;
  uint8_t u8DebaDetTime;
  uint16_t DebaDuaTime;
  uint8_t u8DebaUpSpeed;
  /* The blind-spot warning comes between the minimum and the maximum speed. Request 108 with the
   * warning on and a maximum of 0 or below the minimum, which no speed falls between, is refused.
   */
  uint8_t u8BsdEnable;
  uint8_t u8BsdMaxSpeed;
  uint8_t u8BsdMinSpeed;
  uint16_t u16BsdDuaTime;
  /* From ASI_EXT_VERSION_SIMILARITY on; percent: */
  uint8_t u8FaceSimUp;
  uint8_t u8FaceSimDown;
} CVemla_tagAlgoParamExt;
ADAS_ASSERT_SIZE(CVemla_tagAlgoParamExt, 40);

/* One event's settings in CVemla_tagAlgoParamExt2. The event warns between the minimum and the
 * maximum speed. */
typedef struct CVemla_Ext2Event {
  uint8_t u8Enable;
  uint8_t u8DetTime;   /* s unless noted */
  uint16_t u16DuaTime; /* s */
  uint8_t u8MaxSpeed;
  uint8_t u8MinSpeed;
} CVemla_Ext2Event;
ADAS_ASSERT_SIZE(CVemla_Ext2Event, 6);

enum {
  ASI_EXT2_VERSION_LEVELS = 1,
  ASI_EXT2_VERSION_BELT_MODE = 3,
  ASI_EXT2_VERSION_LANES = 4,
};

/* Requests 98 and 99: the warnings of further events, and the driver monitoring's levels. Request
 * 98 is refused when an event that the service reads (all but the unused groups 3, 7 and 8, and
 * the lanes groups before ASI_EXT2_VERSION_LANES) is switched on with a maximum speed of 0 or one
 * below its minimum, which no speed falls between. It holds the pedestrian warning time at 9 s and
 * the urban collision time at 99 (9.9 s), below the 10 s of a target that is no danger, and those
 * events' intervals of 0 at 1 s. */
typedef struct CVemla_tagAlgoParamExt2 {
  uint8_t uVersion;
  uint8_t uValid;
  CVemla_Ext2Event Pcw;   /* pedestrian collision; the time is the warning time */
  CVemla_Ext2Event Cross; /* cross-walk */
  CVemla_Ext2Event Unused3;
  CVemla_Ext2Event UrbanFcw;     /* the time is the warning time, 0.1 s */
  CVemla_Ext2Event Noalign;      /* driver not aligned to the camera */
  CVemla_Ext2Event ContinualLdw; /* from ASI_EXT2_VERSION_LANES on */
  CVemla_Ext2Event Unused7;
  CVemla_Ext2Event Unused8;
  CVemla_Ext2Event AdCamShi; /* forward camera covered; the time is the hold time */
  CVemla_Ext2Event Occupy;   /* fast lane occupied, from ASI_EXT2_VERSION_LANES on; counts 10 s */
  uint8_t u8DmsLevel[3];     /* from ASI_EXT2_VERSION_LEVELS on */
  uint8_t u8BeltMode;        /* from ASI_EXT2_VERSION_BELT_MODE on */
  /* Never taken from the host: */
  uint8_t u8Reserved;
  uint8_t u8OccupyTime2; /* 5 s */
} CVemla_tagAlgoParamExt2;
ADAS_ASSERT_SIZE(CVemla_tagAlgoParamExt2, 68);

enum {
  ASI_8103_WHOLE_BLOCK = 1,
  ASI_8103_BSD_ITEMS = 2,
};

/* Requests 96 and 97: parameters that the host passes on from its platform's message 0x8103. A
 * request of type ASI_8103_BSD_ITEMS is only as long as its items. Request 96 of another type, or
 * with a `uSize` that is no whole number of items, is refused. Each item is a demarcation that
 * request 101 would take; one that it would refuse is left out, and the request is answered 0. */
typedef struct CVemla_8103ParamExt {
  uint8_t uVersion;
  uint8_t uReserved[5];
  uint8_t uMSgType; /* ASI_8103_WHOLE_BLOCK or ASI_8103_BSD_ITEMS */
  uint8_t uSize;    /* the payload's length as the host claims it; may exceed uData */
  uint8_t uData[128];
} CVemla_8103ParamExt;
ADAS_ASSERT_SIZE(CVemla_8103ParamExt, 136);

/* Request 114: warning id to warning type; carried, never interpreted. */
typedef struct tagAsiCVemla_WIDWDTMAP {
  uint8_t uData[8];
} tagAsiCVemla_WIDWDTMAP;
ADAS_ASSERT_SIZE(tagAsiCVemla_WIDWDTMAP, 8);

/* Request and indication 36: when each alarm last sounded, in seconds of the terminal's calendar.
 */
typedef struct CVemla_tagAlgoAlarmStartTime {
  uint8_t uValid;
  uint8_t uReserved[3];
  uint32_t uDfw;
  uint32_t uDya;
  uint32_t uDdw;
  uint32_t uDca;
  uint32_t uDsa;
  uint32_t uDcw;
  uint32_t uDaa;
  uint32_t uDeba;
  uint32_t uBelt;
  uint32_t uPhone;
  uint32_t uHand;
  uint8_t uSpare[32];
} CVemla_tagAlgoAlarmStartTime;
ADAS_ASSERT_SIZE(CVemla_tagAlgoAlarmStartTime, 80);

/* ---- Forward and driver cameras -------------------------------------------------------------- */

/* Requests 112 and 113: how the forward camera is installed; cm. Request 112 holds the left
 * distance at most the width, the wheel base from 5 to 65,530, and the rear value at least wheel
 * base + 5. It then refuses a camera below 50 cm, a vehicle narrower than 100 cm, shorter than
 * 1 m or longer than 60 m (a rear value below 80 or above 4,800, the length being rear value x
 * 12.5 mm), or a front distance beyond that length: the limits of `QmIsForwardInstallation`
 * (adas/layer_calibration.h), which the forward camera's calibration refuses beyond. A camera
 * higher than the byte's 2.55 m is sent as 255 (docs/host-channel.md). */
typedef struct tagAsiCVemla_ADASCAMPARAM {
  uint8_t High;
  uint8_t FDistance;    /* from the vehicle's front */
  uint8_t LeftDistance; /* from the vehicle's left side */
  uint8_t CarWidth;
  uint16_t WheelBase;
  uint16_t BWheelBase; /* from the rear axle to the vehicle's front */
} tagAsiCVemla_ADASCAMPARAM;
ADAS_ASSERT_SIZE(tagAsiCVemla_ADASCAMPARAM, 8);

enum { ASI_FORWARD_CAMERA_TYPE = 1 };

/* Request 139: the forward camera's lens. Taken only with uValid 0x55 and the forward camera's
 * type; another record is answered 0 and changes nothing. A lens outside the limits of
 * adas/layer_calibration.h (a focus of 100 to 100,000, a pitch above 0, and 370 to 4,900 pixels
 * of focal length, uFocus x 1000 / uCamDx) is answered -3 and leaves the lens in force. */
typedef struct CVemla_CameraInter {
  uint8_t uTarget;
  uint8_t uSrc;
  uint8_t uReserved[2];
  uint8_t uValid;
  uint8_t uCamType; /* ASI_FORWARD_CAMERA_TYPE */
  uint8_t uSpare[2];
  uint32_t uFocus; /* 0.001 mm */
  uint32_t uCamDx; /* pixel size, 0.000001 mm */
} CVemla_CameraInter;
ADAS_ASSERT_SIZE(CVemla_CameraInter, 16);

/* Progress of the forward or the driver camera's calibration. */
enum ASI_CalibStatus {
  ASI_CALIB_PENDING = 0,
  ASI_CALIB_DONE = 1,
  ASI_CALIB_SELF_LEARNED = 2, /* the forward camera has found its vanishing point while driving */
  ASI_CALIB_AUTOMATIC = 3,
  ASI_CALIB_FAILED = 4,
};

enum { ASI_ALGO_INTER_MARKER = 0x00015055 };

/* Answer 119: the driver camera's calibration as the host keeps it; degrees. A yaw or pitch that is
 * no finite number or beyond 80 degrees, from the image or from a calibration, is not taken: the
 * calibration before stays. So it does for such a roll in the image, which no calibration
 * measures. */
typedef struct CVemla_AlgoInterRecord {
  uint32_t uMarker; /* ASI_ALGO_INTER_MARKER */
  float fYaw;
  float fPitch;
  float fRoll;
  uint8_t uCalibStatus; /* an ASI_CalibStatus */
  uint8_t uReserved[63];
} CVemla_AlgoInterRecord;
ADAS_ASSERT_SIZE(CVemla_AlgoInterRecord, 80);

/* Request 198. */
typedef struct CVemla_ReqPhotoParam {
  uint8_t uReserved[2];
  uint8_t uTime; /* how long to look for the most frontal picture, s */
  uint8_t uSpare[13];
} CVemla_ReqPhotoParam;
ADAS_ASSERT_SIZE(CVemla_ReqPhotoParam, 16);

/* ---- Blind spot ------------------------------------------------------------------------------ */

/* Where a blind-spot camera sits: the order of the image's per-camera records. */
enum e_QM_BSD_DEVICE_INSTALL {
  ASI_BSD_RIGHT_FRONT = 0,
  ASI_BSD_LEFT_FRONT = 1,
  ASI_BSD_RIGHT_REAR = 2,
  ASI_BSD_LEFT_REAR = 3,
  ASI_BSD_FRONT = 4,
  ASI_BSD_REAR = 5,
  ASI_BSD_POSITION_COUNT = 6,
};

/* Requests 104 and 124: how the host names a blind-spot camera. */
typedef struct tagAsiCVemla_BSDDEVICEID {
  uint8_t Deviceid; /* 1 rear, 2 left, 3 right, 4 front */
  uint8_t Dettype;  /* on the left and right: 1 the rear camera, anything else the front one */
} tagAsiCVemla_BSDDEVICEID;
ADAS_ASSERT_SIZE(tagAsiCVemla_BSDDEVICEID, 2);

/* Request 100: one setting for all blind-spot cameras, kept in the image with each. A threshold
 * that is no finite number is refused. */
typedef struct tagAsiCVemla_BSDCONF {
  uint32_t USustainTime;
  float FThreash;
  uint32_t USuppress;
} tagAsiCVemla_BSDCONF;
ADAS_ASSERT_SIZE(tagAsiCVemla_BSDCONF, 12);

/* An edge of a watched band, from (X1, Y1) to (X2, Y2). */
typedef struct CVemla_BsdLine {
  uint32_t X1;
  uint32_t Y1;
  uint32_t X2;
  uint32_t Y2;
} CVemla_BsdLine;
ADAS_ASSERT_SIZE(CVemla_BsdLine, 16);

/* The vehicle's edge B and the outer edges of three bands, O1 nearest and O3 farthest. */
typedef struct CVemla_BsdBands {
  CVemla_BsdLine B;
  CVemla_BsdLine O3;
  CVemla_BsdLine O2;
  CVemla_BsdLine O1;
} CVemla_BsdBands;
ADAS_ASSERT_SIZE(CVemla_BsdBands, 64);

/* Three warning zones, each a line of five points, nearest first. */
typedef struct CVemla_BsdPolylines {
  CVemla_HostPoint Point[3][5];
  uint32_t Reserved;
} CVemla_BsdPolylines;
ADAS_ASSERT_SIZE(CVemla_BsdPolylines, 64);

enum { ASI_BSD_POLYLINE_VERSION = 16 };

/* Request 101 and indication 51: one camera's warning zones. A point's x and y are multiplied by
 * Width / 1280 and Height / 720 to give pixels of the 1280 x 720 frame; a size of 0 is taken as
 * 1280 x 720. Request 101 checks the zones in those pixels, so a size that scales every point to
 * the corner or out of the frame (1 x 1, 0xFFFFFFFF) is refused, and so are zones in which the
 * camera could find no object (`QmIsWarnRegion`, adas/layer.h), such as edges on one row. */
typedef struct tagAsiCVemla_BSDDEMARCATE {
  uint8_t Deviceid;
  uint8_t Dettype;
  uint8_t Version;
  uint8_t Reserved;
  uint32_t Width;
  uint32_t Height;
  uint32_t Collision;
  union {
    CVemla_BsdBands Bands;         /* below ASI_BSD_POLYLINE_VERSION */
    CVemla_BsdPolylines Polylines; /* from it on */
  };
} tagAsiCVemla_BSDDEMARCATE;
ADAS_ASSERT_SIZE(tagAsiCVemla_BSDDEMARCATE, 80);

/* Answers 104 and, four after each other, 107. */
typedef struct tagAsiCVemla_BSDPARAM {
  tagAsiCVemla_BSDCONF Conf;
  tagAsiCVemla_BSDDEMARCATE Demarcate;
} tagAsiCVemla_BSDPARAM;
ADAS_ASSERT_SIZE(tagAsiCVemla_BSDPARAM, 92);

/* Requests 123 and 124: how a blind-spot camera is installed and from what distances it warns.
 * Request 123 refuses a valid record that no camera on a road vehicle has, or whose bands no point
 * can fall in: a height outside 100 mm to 5 m, a focal length outside 0.5 mm to 100 mm, a pixel
 * size outside 0.5 um to 50 um, band edges that do not move outwards (0 < first < second < third),
 * or a length ahead of 0. */
typedef struct CVemla_BSDCameraCalibParam {
  uint8_t uValid;
  uint8_t Deviceid;
  uint8_t Dettype;
  uint8_t uCamType;
  uint16_t uCameraHeight; /* mm */
  uint16_t uReserved;
  uint32_t uFocus;    /* 0.001 mm */
  uint32_t uCameraDx; /* pixel size, 0.0000001 mm */
  uint16_t uPitch;    /* thousandths */
  uint16_t uYaw;      /* thousandths */
  uint16_t uBsdX;
  uint16_t uBsdY;
  uint16_t uDistance[6]; /* first, second, third, front, left, right; mm */
  uint8_t uWarnVel[3];
  uint8_t uSpeedThreshold[2];
  uint8_t uSpare[7];
} CVemla_BSDCameraCalibParam;
ADAS_ASSERT_SIZE(CVemla_BSDCameraCalibParam, 48);

/* Indication 199: a blind-spot camera's newest target. */
typedef struct tagAsiCVemla_BSDRESULT {
  uint8_t alarm_type; /* the camera's position, in the host's numbering */
  uint8_t level;      /* 1 with a target, 0 without */
  uint8_t fixed[2];   /* 2 and 17 */
  uint16_t box_kind;  /* 5 with a box */
  uint16_t left;
  uint16_t top;
  uint16_t right;
  uint16_t bottom;
  uint8_t reserved[20];
  uint8_t is_fisheye;
  uint8_t spare;
} tagAsiCVemla_BSDRESULT;
ADAS_ASSERT_SIZE(tagAsiCVemla_BSDRESULT, 36);

/* ---- Load, water tank and doors -------------------------------------------------------------- */

/* Requests 125 and 126: the cargo box's side, four points of a Width x Hight image, above which
 * load warns. The points are taken as pixels of the 1280 x 720 picture as they stand. Request 125
 * is refused when the overboard camera would find no whole pixel of its half-size picture between
 * them (`QmIsOverBoardWarnRegion`, adas/layer.h). */
typedef struct CVemla_tagOverloadParm {
  uint16_t Width;
  uint16_t Hight;
  CVemla_HostPoint Point[4];
  uint8_t uValid;
  uint8_t uReserved[15];
} CVemla_tagOverloadParm;
ADAS_ASSERT_SIZE(CVemla_tagOverloadParm, 36);

enum {
  ASI_DOOR_COUNT = 2, /* 0 the front door, 1 the rear door */
  ASI_REGION_KIND_PASSENGER = 17,
  ASI_REGION_KIND_PEDESTRIAN = 18,
};

/* Requests 217 and 216: two rectangles, whose meaning follows uKind: water injection unless it is
 * ASI_REGION_KIND_PASSENGER or ASI_REGION_KIND_PEDESTRIAN, which are per door. */
typedef struct CVemla_tagWATERINJECEYIONParam {
  uint8_t uVersion;
  uint8_t uValid;
  uint8_t uKind;
  uint8_t uReserved;
  uint16_t uWidth;
  uint16_t uHeight;
  CVemla_HostRect Rect[ASI_DOOR_COUNT];
} CVemla_tagWATERINJECEYIONParam;
ADAS_ASSERT_SIZE(CVemla_tagWATERINJECEYIONParam, 24);

/* Request 219: the water tank's warning. */
typedef struct tagAsiCVemla_WATERINJECTIONCONF {
  uint8_t nVer;
  uint8_t nValid;
  uint8_t u8WaterInjectionEnable;
  uint8_t u8WaterInjectionSpeedUp;
  uint16_t u16WaterInjectionDuaTime;
  uint8_t u8WaterInjectionSpeedDown;
  uint8_t u8WaterInjectionTime;
} tagAsiCVemla_WATERINJECTIONCONF;
ADAS_ASSERT_SIZE(tagAsiCVemla_WATERINJECTIONCONF, 8);

/* ---- Device and control ---------------------------------------------------------------------- */

/* Requests 9 and 10: the terminal's identity. */
typedef struct CVemla_tagDeviceParam {
  uint8_t uVersion;
  uint8_t uReserved[7];
  char TermNo[304]; /* the terminal number, then data that is only carried; may lack its zero */
} CVemla_tagDeviceParam;
ADAS_ASSERT_SIZE(CVemla_tagDeviceParam, 312);

/* Requests 137 and 138: per function the water-mask (overlay) type; 0 is none. */
typedef struct CVemla_CtrlParam {
  uint8_t uTarget;
  uint8_t uSrc;
  uint16_t uLength;
  uint8_t uAdas;
  uint8_t uDms;
  uint8_t uBsd;
  uint8_t uWrd;
  uint8_t uOb;
  uint8_t uCag;
  uint8_t uReserved[22];
} CVemla_CtrlParam;
ADAS_ASSERT_SIZE(CVemla_CtrlParam, 32);

/* The speeds in km/h between which a function is given frames. */
typedef struct CVemla_FeedWindow {
  uint8_t uHead;
  uint8_t uEnable;
  uint8_t uLowSpeed;
  uint8_t uHighSpeed;
  uint8_t uReserved[20];
} CVemla_FeedWindow;
ADAS_ASSERT_SIZE(CVemla_FeedWindow, 24);

/* Request 58: per function, the speeds between which it is given frames. It is refused (-3) when
 * the record is valid and a window that is on has a highest speed below its lowest. A window of 0
 * to 0 gives its function frames only while the vehicle stands, which silences every warning of
 * it that a speed gates; a window whose lowest speed is above the top speed switches the function
 * off. */
typedef struct CVemla_CtrlAlgoFeed {
  uint8_t uVersion;
  uint8_t uValid;
  uint8_t uReserved[18];
  CVemla_FeedWindow Adas;
  CVemla_FeedWindow Dsm;
  CVemla_FeedWindow Bsd;
  CVemla_FeedWindow Hod;
  CVemla_FeedWindow Ob;
  CVemla_FeedWindow Fusion;
  CVemla_FeedWindow CarGo;
} CVemla_CtrlAlgoFeed;
ADAS_ASSERT_SIZE(CVemla_CtrlAlgoFeed, 188);

/* Each version of the initialisation parameters adds the record it is named for. */
enum {
  ASI_INIT_VERSION_EXT2 = 0x22,
  ASI_INIT_VERSION_SPEED2 = 0x23,
  ASI_INIT_VERSION_DUA_HIGH = 0x24,
  ASI_INIT_VERSION_WATER_CONF = 0x25,
};

/* Requests 196 and 195: the host's own copy of the main parameters, sent at every start. Only as
 * many bytes as Ver defines are read. */
typedef struct capi_SendInitParamToSvc {
  uint8_t Ver;
  uint8_t Reserved[3];
  uint16_t CliSeq;
  uint16_t SyncSeq; /* rises with every change on the host; 0 when it keeps none */
  uint8_t Mask[32]; /* one bit per changed byte of the records below, lowest bit first */
  tagAsiCVemla_WARNPARAM Warn;
  tagAsiCVemla_ADASCAMPARAM AdasCam;
  CVemla_tagAlgoParamExt Ext;
  CVemla_tagAlgoParamExt2 Ext2;              /* from ASI_INIT_VERSION_EXT2 on */
  CVemla_tagAlgoWranSpeedUp2 Speed2;         /* from ASI_INIT_VERSION_SPEED2 on */
  tagAsiCVemla_DuaHeightByte DuaHigh;        /* from ASI_INIT_VERSION_DUA_HIGH on */
  tagAsiCVemla_WATERINJECTIONCONF WaterConf; /* from ASI_INIT_VERSION_WATER_CONF on */
} capi_SendInitParamToSvc;
ADAS_ASSERT_SIZE(capi_SendInitParamToSvc, 296);

/* Request 190: its start; the rest is not read. */
typedef struct capi_tagRESETSVCPARAM {
  uint8_t uTarget;
  uint8_t uSrc;
} capi_tagRESETSVCPARAM;
ADAS_ASSERT_SIZE(capi_tagRESETSVCPARAM, 2);

/* ---- Heads of other requests ----------------------------------------------------------------- */

/* Request 129: the version, then the address of the upgrade, which ends at a zero byte or with the
 * payload. */
typedef struct CVemla_UpgradeInfoHead {
  uint8_t uVersion;
  uint8_t uReserved[3];
} CVemla_UpgradeInfoHead;
ADAS_ASSERT_SIZE(CVemla_UpgradeInfoHead, 4);

/* Request 54: the radar's records follow. */
typedef struct CVemla_CanDataHead {
  uint32_t reserved;
  uint32_t length; /* of the records that follow, as the host claims it */
} CVemla_CanDataHead;
ADAS_ASSERT_SIZE(CVemla_CanDataHead, 8);

/* Request 62: the items follow. */
typedef struct CVemla_CommonDataHead {
  uint8_t reserved;
  uint8_t item_count;
  uint8_t spare[2];
} CVemla_CommonDataHead;
ADAS_ASSERT_SIZE(CVemla_CommonDataHead, 4);

/* Request 194: asks for debug reports (indication 193). */
typedef struct capi_GetVaritateDbgInfo {
  uint32_t uTag; /* comes back in every report that the request causes */
  uint32_t uReserved;
  uint32_t uType;
  uint32_t nParam1;
  uint32_t nParam2;
  uint32_t nParam3;
} capi_GetVaritateDbgInfo;
ADAS_ASSERT_SIZE(capi_GetVaritateDbgInfo, 24);

/* ---- Answers and indications that the service builds ----------------------------------------- */

/* Answer 8: the service is alive. */
typedef struct CVemla_HeartBeatInfo {
  uint16_t uVersion; /* 1 */
  uint8_t uValid;    /* ASI_RECORD_VALID */
  uint8_t uSize;     /* 32, the record's */
  uint32_t uReserved;
  uint64_t uTickMs;       /* the service's monotonic clock */
  uint64_t uHeartBeatCnt; /* the heartbeats answered since the start, this one included */
  uint64_t uSpare;
} CVemla_HeartBeatInfo;
ADAS_ASSERT_SIZE(CVemla_HeartBeatInfo, 32);

/* Answer 121: how squarely the driver's head faced the camera when it was last estimated. Angles
 * are tenths of a degree plus 900. Each request 121 starts an estimate, which is kept for a while
 * and then cleared. Without one, and when it found no face, uQuality and all from uCenterX on are
 * 0, and the angles 900. */
typedef struct CVemla_AlgoCommInfo {
  uint8_t uVersion; /* 2 */
  uint8_t uReserved[3];
  uint16_t uYaw;
  uint16_t uPitch;
  uint16_t uRoll; /* not measured: 900 */
  uint16_t uSpare;
  uint16_t uCenterX; /* the face's centre, pixels of an image of uWidth x uHeight */
  uint16_t uCenterY;
  uint16_t uWidth;  /* ASI_REFERENCE_WIDTH */
  uint16_t uHeight; /* ASI_REFERENCE_HEIGHT */
  uint8_t uQuality; /* higher for a face more frontal and nearer the centre */
  uint8_t uUnused[23];
} CVemla_AlgoCommInfo;
ADAS_ASSERT_SIZE(CVemla_AlgoCommInfo, 44);

/* Indication 55: the forward function has started. The bytes are fixed: ASI_ADAS_START_DATA and
 * zeros. */
#define ASI_ADAS_START_DATA \
  { 0x02, 0x0A, 0x06, 0x00, 0x00, 0x0B, 0x06 }
typedef struct CVemla_AdasStartInfo {
  uint16_t uReserved[2];
  uint32_t uLength; /* of uData, 32 */
  uint8_t uData[32];
} CVemla_AdasStartInfo;
ADAS_ASSERT_SIZE(CVemla_AdasStartInfo, 40);

enum {
  ASI_COMMON_INFO_ITEM = 1,        /* CVemla_CommonInfoHead::uType: one item follows */
  ASI_INFO_PASSENGER_FRAMES = 4,   /* u8: frames a second the door cameras should deliver */
  ASI_INFO_DMS_STATE = 5,          /* u8: 4 when the driver monitoring has started */
  ASI_INFO_FORWARD_DISTANCE = 6,   /* u16: the forward target's distance by the camera, m */
  ASI_INFO_RADAR_DISTANCE = 19,    /* u16: the same by the radar, m */
  ASI_INFO_BLIND_SPOT_FRAMES = 21, /* u8: frames a second the blind-spot cameras should deliver */
};

/* Indication 61: this head, one item head, then the item's value. A u8 value is followed by three
 * zero bytes. */
typedef struct CVemla_CommonInfoHead {
  uint8_t uVersion; /* 1 */
  uint8_t uType;    /* ASI_COMMON_INFO_ITEM */
  uint8_t uReserved[2];
} CVemla_CommonInfoHead;
ADAS_ASSERT_SIZE(CVemla_CommonInfoHead, 4);

typedef struct CVemla_CommonInfoItem {
  uint16_t uItem;   /* ASI_INFO_* */
  uint16_t uLength; /* of the value, 1 or 2 */
} CVemla_CommonInfoItem;
ADAS_ASSERT_SIZE(CVemla_CommonInfoItem, 4);

/* Indication 141: the cargo box's state changed. Each value is the low byte of what the cargo
 * camera reports. */
typedef struct CVemla_CargoStateInfo {
  uint8_t uFixed[2]; /* 0, 1 */
  uint8_t uLoad;
  uint8_t uLid;
  uint8_t uLift;
  uint8_t uCargoType;
  uint8_t uReserved[12];
} CVemla_CargoStateInfo;
ADAS_ASSERT_SIZE(CVemla_CargoStateInfo, 18);

/* Indication 197, the answer to request 198: this head, then uJpegSize bytes of JPEG, the most
 * frontal picture of the driver found in the time asked for. */
typedef struct CVemla_PhotoInfoHead {
  uint8_t uFixed[3]; /* 1, 1, 1 */
  uint8_t uHasFace;  /* 1 when the picture shows a face, else 0 */
  uint32_t uJpegSize;
} CVemla_PhotoInfoHead;
ADAS_ASSERT_SIZE(CVemla_PhotoInfoHead, 8);

/* Indication 215: another driver has taken the seat. This head, then the paths, without
 * terminators, of a JPEG of the previous driver and one of the new driver. */
typedef struct CVemla_DriverChangeHead {
  uint8_t uFixed[2];     /* 0, 1 */
  uint8_t uPictureCount; /* 2 */
  uint8_t uReserved[5];
  uint32_t uPathLength[2]; /* the previous driver's, the new driver's */
} CVemla_DriverChangeHead;
ADAS_ASSERT_SIZE(CVemla_DriverChangeHead, 16);

typedef struct CVemla_DoorCounts {
  uint16_t uBoarded;
  uint16_t uAlighted;
} CVemla_DoorCounts;
ADAS_ASSERT_SIZE(CVemla_DoorCounts, 4);

/* Indication 221: the passengers counted at each door; sent after a change, at most once in
 * 0.9 s. */
typedef struct CVemla_PassengerCountInfo {
  uint16_t uReserved[2];
  CVemla_DoorCounts Doors[ASI_DOOR_COUNT]; /* front, rear */
} CVemla_PassengerCountInfo;
ADAS_ASSERT_SIZE(CVemla_PassengerCountInfo, 12);
