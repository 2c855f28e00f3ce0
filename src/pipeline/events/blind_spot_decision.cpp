/*
 * Warns of tracked objects whose foot point lies in one of up to three areas. The areas come from
 * a region file or directly as corners and are kept in the object; each frame gets a copy, and the
 * search reads that copy. The innermost occupied area sets the warning level, while a separate
 * comparison of nearness picks the target. Corners must therefore be set before the first frame
 * that is to give a warning.
 */
#include "src/pipeline/events/blind_spot_decision.h"

#include <algorithm>

#include "src/common/print.h"
#include "src/pipeline/channel_table.h"
#include "src/pipeline/events/areas.h"
#include "src/pipeline/region_file.h"

namespace qm::pipeline {
namespace {

// Areas are numbered from 1, the innermost.
constexpr int kNoArea = 4;

int AreaOf(_QM_FLOAT_POINT foot, const AlarmCtlArea& areas, bool fisheye) {
  // Areas are tried from the inside out, so a point that lies in several of them counts for the
  // innermost. An area that is not marked valid is passed over.
  const auto contains = fisheye ? PolygonContains : QuadrilateralContains;
  if (areas.bFirstValid && contains(areas.tFirstAlarmPoint, foot)) return 1;
  if (areas.bSecondValid && contains(areas.tSecondAlarmPoint, foot)) return 2;
  if (areas.bThirdValid && contains(areas.tThirdAlarmPoint, foot)) return 3;
  return kNoArea;
}

// Larger is nearer to the vehicle, which lies along one edge of each camera's image.
float Nearness(_DATA_CHANNEL_TYPE_ type, _QM_FLOAT_POINT foot) {
  if (IsFisheye(type)) return foot.y;
  const bool vehicle_on_left =
      type == DATA_CHANNEL_TYPE_BSD_RIGHT_REAR || type == DATA_CHANNEL_TYPE_BSD_LEFT_FRONT;
  // Negated so that a smaller x counts as nearer: -100 is larger than -300, so the foot at 100
  // wins.
  return vehicle_on_left ? -foot.x : foot.x;
}

// An outer area never overrides the level of an inner one.
void UpdateBlindWarnObjInfo(const _QmBlindRegionObj& object, int area, int innermost_so_far,
                            out_info* frame) {
  frame->tWarnEvent.nTargetType = object.nClass + 1;
  if (area >= innermost_so_far) return;
  Raise(frame, kWarnInArea);
  // Must follow Raise, which sets the level to kAlarmLevel. Area 2 gives 3 + 2 - 1 = 4.
  frame->tWarnEvent.nWarnLevel = kAlarmLevel + area - 1;
}

void QmNearRegionWarn(_DATA_CHANNEL_TYPE_ type, out_info* frame) {
  int innermost = kNoArea;
  _QmBlindRegionObj* chosen = nullptr;
  float chosen_nearness = 0;

  for (int i = 0; i < frame->nBlindObjNum; ++i) {
    _QmBlindRegionObj& object = frame->tBlindObj[i];
    const _QmBlindRefBlock& block = object.tRef[CameraSlot(type)];
    const _QM_FLOAT_POINT foot = {static_cast<float>(block.nCenterX),
                                  static_cast<float>(block.nBottomY)};
    const int area = AreaOf(foot, frame->tAlarmArea, IsFisheye(type));
    if (area == kNoArea) continue;

    object.fRegionLevel = static_cast<float>(area);
    UpdateBlindWarnObjInfo(object, area, innermost, frame);
    // Objects farther out than the innermost area found so far can no longer become the target.
    // One in the same area still can, if it is at least as near.
    if (area > innermost) continue;
    innermost = area;
    // Level and target are settled separately. If an object in area 2 with nearness 400 is
    // followed by one in area 1 with nearness 300, the level becomes 3 but the first object stays
    // the target.
    if (chosen == nullptr || Nearness(type, foot) >= chosen_nearness) {
      chosen = &object;
      chosen_nearness = Nearness(type, foot);
    }
  }
  if (chosen == nullptr) return;

  chosen->bSelected = 1;
  frame->tWarnEvent.nTargetIndex = chosen->nId;
}

}  // namespace

int BlindSpotDecision::QmSetBsdWarnRegionConfPathName(const char* region_path,
                                                      const char* muck_path,
                                                      _DATA_CHANNEL_TYPE_ type) {
  if (region_path == nullptr || muck_path == nullptr) return -1;
  QM_PRINT("pBsdWarnRegionConfPathName=%s\n", region_path);
  QM_PRINT("pBsdWarnConfPathName=%s\n", muck_path);
  const ImgCalibPt corners = LoadImgPointConf(region_path).value_or(ImgCalibPt{});
  QmSetBsdWarnMuckIni(LoadMuckIni(muck_path));
  // Cleared before the corners are judged, so that refused ones never leave the previous areas in
  // force. A file that gives no full set skips the test below and is turned down by
  // QmSetBsdWarnAreaPoints; the areas then stay empty and the result is still 0.
  QmSetBsdWarnAreaPointsClear();
  if (corners.nPtNum == kMaxImgCalibPoints &&
      (!AreEntryCorners(corners) || !HoldsAnObject(type, corners))) {
    QM_PRINT("%s: no object can stand in the region\n", region_path);
    return 0;
  }
  QmSetBsdWarnAreaPoints(corners);
  return 0;
}

int BlindSpotDecision::QmSetBsdWarnAreaPoints(const ImgCalibPt& corners) {
  QM_PRINT("pImgPoint->nPtNum=%d\n", corners.nPtNum);
  if (corners.nPtNum != kMaxImgCalibPoints) return -1;

  AlarmCtlArea& areas = m_tAlarmCtlArea;
  areas.bFirstValid = areas.bSecondValid = areas.bThirdValid = 1;
  std::copy_n(corners.tPoint, kAlarmAreaCorners, areas.tFirstAlarmPoint);
  std::copy_n(corners.tPoint + kAlarmAreaCorners, kAlarmAreaCorners, areas.tSecondAlarmPoint);
  std::copy_n(corners.tPoint + 2 * kAlarmAreaCorners, kAlarmAreaCorners, areas.tThirdAlarmPoint);
  for (const _QM_FLOAT_POINT& corner : areas.tThirdAlarmPoint) {
    QM_PRINT("tThirdAlarmPoint[i].x=%f,tThirdAlarmPoint[i].y=%f\n", corner.x, corner.y);
  }
  return 0;
}

void BlindSpotDecision::QmBsdWarnEventDetect(_DATA_CHANNEL_TYPE_ type,
                                             const _QmEventWarnParamConfig& params,
                                             out_info* frame) {
  m_tMuckIni.bFreeSpaceLimitEnable = params.bBsdFreeSpaceLimit;
  // The search reads the areas from the frame, so they go in first. The event is emptied before
  // ClearEvents, because the other way round would wipe the frame index that ClearEvents writes.
  frame->tAlarmArea = m_tAlarmCtlArea;
  frame->tWarnEvent = {};
  ClearEvents(frame);
  QmNearRegionWarn(type, frame);
}

}  // namespace qm::pipeline
