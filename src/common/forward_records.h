// What the warning decisions leave in a frame's record.

#pragma once

#include <cstddef>
#include <cstdint>

#include "adas/frame_records.h"

namespace qm {

/// Bits of _WARN_EVENT_INFO_::nEventFlags. The result record numbers its events differently.
enum WarnFlag : uint32_t {
  kWarnLdwLeft = 0x1,
  kWarnLdwRight = 0x2,
  kWarnFcw = 0x4,
  kWarnPcw = 0x8,
  kWarnHmw = 0x10,
  kWarnUfcw = 0x20,
  kWarnCrosswalk = 0x800,
  kWarnInArea = 0x1000,  // blind spot, overboard load, empty tank
  kWarnCrosswalkPerson = 0x2000,
  kWarnSmoke = 0x4000,
  kWarnCall = 0x8000,
  kWarnPhoneInHand = 0x10000,
  kWarnYawn = 0x20000,
  kWarnNoAlignment = 0x40000,
  kWarnCameraShield = 0x80000,
  kWarnIdentity = 0x100000,
  kWarnAbsent = 0x200000,
  kWarnEyesMasked = 0x400000,
  kWarnMouthMasked = 0x800000,
  kWarnEyeClosing = 0x1000000,
  kWarnHeadLeft = 0x2000000,
  kWarnHeadRight = 0x4000000,
  kWarnHeadUp = 0x8000000,
  kWarnHeadDown = 0x10000000,
  kWarnSeatBelt = 0x40000000,
  kWarnHandsOff = 0x80000000,
};

/// The decision on one frame, for every kind of channel.
struct _WARN_EVENT_INFO_ {
  int32_t nFrameIndex;
  int32_t reserved1;
  int32_t bFcwDone;
  int32_t bPcwDone;
  int32_t reserved4;
  int32_t bHmwDone;
  int32_t reserved6[6];
  int32_t nTargetIndex;  // forward, overboard: index of the object; blind spot: its id
  int32_t nTargetType;   // forward: its nType; blind spot: its class + 1
  uint32_t nEventFlags;  // WarnFlag bits
  int32_t nWarnLevel;
  float fTargetDistance;
  float fTargetRelSpeed;
  int32_t nFcwTtc;  // these three in ms; 10000 for none
  int32_t nPcwTtc;
  int32_t nHmwHeadway;
  int32_t reserved21[6];
  int32_t bSolidLine;
  float fEyeScore;
  float fYawnScore;
  float fLeftWheelDist;  // from the vehicle's side to the line, m
  float fRightWheelDist;
  int32_t reserved32[16];
};
static_assert(sizeof(_WARN_EVENT_INFO_) == 192);
static_assert(offsetof(_WARN_EVENT_INFO_, fLeftWheelDist) == 120);

/// Which forward functions ran on a frame, and on what.
struct _QmWarnInfo_ {
  int8_t bValid;
  int8_t bLdwRun;
  int8_t bLaneFound[2];
  int8_t nLdwSide;  // 0 none, 1 left, 2 right
  int8_t reserved5[6];
  int8_t bFcwOnOut;
  int16_t nFcwCarTarget;
  int8_t reserved14[4];
  int8_t bPcwOnOut;
  int8_t bPcwInBand;
  int8_t reserved20[5];
  int8_t bHmwOnOut;
  int8_t reserved26[230];
};
static_assert(sizeof(_QmWarnInfo_) == 256);

}  // namespace qm
