/*
 * Follows the detections of one camera from frame to frame and reports the objects they form.
 * DaxSetCameraData stores a frame, and qmMainProc then compares its detections with the predicted
 * boxes, starts or refreshes objects, updates their histories and boxes, drops lost ones and picks
 * the main one. The steps work on shared state, chiefly `stFrame`, `edges_` and `stObjs`, so each
 * relies on those before it. New objects are appended and removal keeps the order, so `stObjs`
 * stays oldest first, which the choice of the main object and the output depend on.
 */
#include "src/trackers/blind_spot/alone_camera.h"

#include <algorithm>

#include "src/common/geometry_types.h"
#include "src/trackers/blind_spot/free_space.h"
#include "src/trackers/blind_spot/map_coordinates.h"

namespace qm::trackers {
namespace {

/// What is known of a range of detection classes.
struct ClassTraits {
  int32_t first_class;
  int32_t last_class;
  TrackType type;
  float width_m;
  float height_m;
  bool followed;  ///< false: every detection is a new object
};

constexpr ClassTraits kOtherClasses = {0, 0, kTrackOrdinary, 0.0f, 0.0f, true};
constexpr ClassTraits kClasses[] = {
    {0, 0, kTrackOrdinary, 0.5f, 1.7f, true},     //
    {1, 1, kTrackOrdinary, 1.8f, 1.7f, true},     //
    {2, 3, kTrackOrdinary, 2.5f, 3.5f, true},     //
    {10, 10, kTrackInImage, 0.0f, 0.0f, true},    //
    {14, 15, kTrackOrdinary, 0.0f, 0.0f, false},  //
    {16, 16, kTrackNarrow, 0.5f, 0.0f, true},     //
    {100, 199, kTrackInImage, 0.0f, 0.0f, true},  //
    {200, 299, kTrackNarrow, 0.5f, 0.0f, true},
};

// The ranges include both ends and do not overlap, so their order in the table does not matter.
// Class 3 falls in {2, 3} and gets 2.5 by 3.5 m; class 5 falls in none and is followed without a
// usual size.
const ClassTraits& TraitsOf(int32_t detection_class) {
  for (const ClassTraits& traits : kClasses) {
    if (detection_class >= traits.first_class && detection_class <= traits.last_class) {
      return traits;
    }
  }
  return kOtherClasses;
}

/// A fisheye leans upright things outwards, so the foot is on the box's side toward the middle.
float LeaningFootX(const _QM_RECT& box) {
  // With x 100 and width 50, a box in the left half gets its foot at 100 + 50 * 0.8 = 140, and one
  // in the right half at 110.
  const double share = FootOf(box).x <= kWorkingWidth / 2 ? 0.8 : 0.2;
  return static_cast<float>(box.x + box.width * share);
}

_QM_RECT InsideImage(const _QM_RECT& box) {
  return {std::max(box.x, 0), std::max(box.y, 0),
          std::max(std::min(box.width, kWorkingWidth - 1 - box.x), 0),
          std::max(std::min(box.height, kWorkingHeight - 1 - box.y), 0)};
}

/// The corners may turn either way; the edge belongs to the quadrilateral.
bool isPointInRect_worldcoord(const _QM_FLOAT_POINT (&corners)[4], _QM_POINT point) {
  const auto x = static_cast<float>(point.x), y = static_cast<float>(point.y);
  bool left_of_all = true, right_of_all = true;
  for (int i = 0; i < 4; ++i) {
    const _QM_FLOAT_POINT from = corners[i], to = corners[(i + 1) % 4];
    // The cross product of the edge and the vector from its start to the point; its sign tells the
    // side and zero lies on the edge's line. For the edge (0,0) to (10,0) and the point (5,2) it
    // is 10 * 2 - 0 * 5 = 20. One sign for all four edges means inside only if the quadrilateral
    // is convex.
    const float side = (to.x - from.x) * (y - from.y) - (to.y - from.y) * (x - from.x);
    left_of_all = left_of_all && side >= 0;
    right_of_all = right_of_all && side <= 0;
  }
  return left_of_all || right_of_all;
}

int32_t ZoneOf(const _QmBsdRegion& region, _QM_POINT foot) {
  // The first hit wins, so a foot where zones 0 and 1 overlap counts as zone 0.
  for (int32_t zone = 0; zone < kWarningZones; ++zone) {
    if (isPointInRect_worldcoord(region.tZone[zone], foot)) return zone;
  }
  return kNoZone;
}

}  // namespace

// The reset also sets the id counter back, so ids start at 1 again, and it replaces both vectors,
// so the reserves have to come after it.
void AloneCamera::QmInitial(int32_t camera_id, const _BSDConfig& config) {
  *this = {};
  nCameraId = camera_id;
  stConfig = config;
  stObjs.reserve(kMaxObjects);
  edges_.reserve(kMaxEdges);
}

void AloneCamera::DaxSetCameraData(const _QM_PARAS& frame, const _DaxSegDataPointer& maps,
                                   const _QmBsdRegion& region, int32_t out_camera_id) {
  stFrame = frame;
  // This count bounds the loops over `mDetectArrObj`, so a negative or too large one must not get
  // through.
  stFrame.nObjectNum = std::clamp(frame.nObjectNum, 0, kMaxDetections);
  stSeg = maps;
  stRegion = region;
  nOutCameraId = out_camera_id;
}

// Run once per stored frame: a second run would add another history entry to the objects for the
// same frame.
int AloneCamera::qmMainProc(_QmMulCamObjInfo* out) {
  trackingSingleCamerasbus();
  return mulBusSetGroupInfoQuorvale(out);
}

std::array<_QmMulCamObjInfo, kMaxOutputObjects>& AloneCamera::DaxGetBusFusionResult() {
  static std::array<_QmMulCamObjInfo, kMaxOutputObjects> fused{};
  return fused;
}

// Matching must precede StartUnmatchedObjects, which asks each edge whether it was matched. Both
// ways of observing an object must precede mulUpdateObjs_origin, which tells a match by
// `nLastFrame`. Lost objects go before QmGetMainObj, so none of them can be chosen.
void AloneCamera::trackingSingleCamerasbus() {
  qmFindEdges_origin();
  qmFindMatchPairs_korvel_0(edges_);
  StartUnmatchedObjects();
  MulRefreshOrigin();
  mulUpdateObjs_origin();
  mulFilterObjs_origin();
  QmGetMainObj();
}

void AloneCamera::qmFindEdges_origin() {
  edges_.clear();
  for (int32_t i = 0; i < stFrame.nObjectNum; ++i) {
    _QM_ALGINPUTOBJECT& detection = stFrame.mDetectArrObj[i];
    const ClassTraits& traits = TraitsOf(detection.nClass);
    detection.nSkip = 0;
    // Set before the `followed` test because Observe copies it into the object's type, also for
    // detections that get no edge.
    detection.nReserved = traits.type;
    if (!traits.followed) continue;
    const _QM_RECT box = BoxOf(detection);
    for (const _QM_BASE_OBJ& object : stObjs) {
      const float distance = mulDistance_korvel(box, object.stPredBox);
      // A negative distance means that the two cannot be a pair. Edges beyond kMaxEdges are
      // dropped, and a detection left without a matched edge starts a new object.
      if (distance >= 0 && edges_.size() < kMaxEdges) edges_.push_back({i, object.nId, distance});
    }
  }
}

void AloneCamera::StartUnmatchedObjects() {
  // Lost objects are removed only later in the frame, so they still take up places here. When the
  // list is full, the remaining unmatched detections are passed over for this frame.
  for (int32_t i = 0; i < stFrame.nObjectNum && stObjs.size() < kMaxObjects; ++i) {
    const auto continues = [i](const _QM_MATCH_EDGE& e) { return e.matched() && e.detection == i; };
    if (std::none_of(edges_.begin(), edges_.end(), continues)) {
      mulGenNewBaseObj_origin(stFrame.mDetectArrObj[i]);
    }
  }
}

void AloneCamera::mulGenNewBaseObj_origin(const _QM_ALGINPUTOBJECT& detection) {
  const ClassTraits& traits = TraitsOf(detection.nClass);
  const _QM_RECT box = BoxOf(detection);
  _QM_BASE_OBJ& object = stObjs.emplace_back();
  object.nId = static_cast<int32_t>(++llIdCounter);
  object.nCamId = nCameraId;
  object.stPredBox = box;
  object.fDefWidth = traits.width_m;
  object.fDefHeight = traits.height_m;
  if (traits.type == kTrackInImage) {
    object.stPos = {static_cast<float>(box.x + 0.5 * box.width), static_cast<float>(FootOf(box).y)};
  } else {
    // On a fisheye, Observe below replaces this position with the ground point of the foot's cell;
    // on the other two cameras it stays.
    object.stPos = GroundMetres(
        {ToCoordinate((detection.fLeft + detection.fRight) / 2), ToCoordinate(detection.fBottom)});
  }
  Observe(detection, object);
}

void AloneCamera::MulRefreshOrigin() {
  // Edges name an object by its id, not by its place in `stObjs`, hence the inner search. New
  // objects have already been observed when they were made.
  for (const _QM_MATCH_EDGE& edge : edges_) {
    if (!edge.matched()) continue;
    for (_QM_BASE_OBJ& object : stObjs) {
      if (object.nId == edge.object) Observe(stFrame.mDetectArrObj[edge.detection], object);
    }
  }
}

void AloneCamera::Observe(const _QM_ALGINPUTOBJECT& detection, _QM_BASE_OBJ& object) const {
  object.nLastFrame = stFrame.nFrameIndex;
  object.nClass = detection.nClass;
  object.nType = detection.nReserved;
  object.stBox = BoxOf(detection);
  DaxFindSegBottomNoCalibSelf(object);
}

void AloneCamera::mulUpdateObjs_origin() {
  for (_QM_BASE_OBJ& object : stObjs) {
    const bool matched = object.nLastFrame == stFrame.nFrameIndex;
    // The history takes the box as detected, before fitting and clipping change it, so later fits
    // do not learn from their own output.
    AppendToHistory(object, matched);
    FitBoxes(object, matched);
    // Observe did not run for this object in this frame, so its foot cell is taken anew from the
    // box that FitBoxes left.
    if (!matched) SetFootCell(LeaningFootX(object.stBox), object);
    object.stBox = InsideImage(object.stBox);
    KeepFootInsideMaps(object);
    VoteFreeSpace(object, QmIfInFreespace(object, nCameraId, stSeg, stConfig));
  }
}

void AloneCamera::mulFilterObjs_origin() {
  constexpr int32_t kEstablishedAfterFrames = 3;
  constexpr uint32_t kMissesOfNew = 1, kMissesOfEstablished = 4;
  // `nHistNum` counts missed frames too, and the gap is in frame indices. An object born in frame
  // 10 and not seen again has three entries by frame 12 and goes in frame 15, where the gap 5
  // exceeds 4. If the index jumps from 10 to 12 it has two entries and goes at once, as 2 exceeds
  // 1.
  const auto is_lost = [&](const _QM_BASE_OBJ& object) {
    const bool established = object.nHistNum >= kEstablishedAfterFrames;
    return stFrame.nFrameIndex - object.nLastFrame >
           (established ? kMissesOfEstablished : kMissesOfNew);
  };
  stObjs.erase(std::remove_if(stObjs.begin(), stObjs.end(), is_lost), stObjs.end());
}

/// The main object is in the most urgent occupied zone: the previous one if it is, else the oldest.
void AloneCamera::QmGetMainObj() {
  _QM_BASE_OBJ* chosen = nullptr;
  for (_QM_BASE_OBJ& object : stObjs) {
    object.nZone = ZoneOf(stRegion, FootOf(object.stBox));
    if (object.nZone == kNoZone) continue;
    // `bMainObj` still holds the previous frame's choice here, so the flags may be rewritten only
    // after this loop. If no object is in a zone, `chosen` stays null and the last loop clears
    // them all.
    const bool better = chosen == nullptr || object.nZone < chosen->nZone ||
                        (object.nZone == chosen->nZone && object.bMainObj);
    if (better) chosen = &object;
  }
  for (_QM_BASE_OBJ& object : stObjs) object.bMainObj = &object == chosen;
}

int AloneCamera::mulBusSetGroupInfoQuorvale(_QmMulCamObjInfo* out) const {
  constexpr int32_t kFramesBeforeOutput = 2;
  int count = 0;
  for (const _QM_BASE_OBJ& object : stObjs) {
    // Objects gain an entry in every frame and the oldest come first, so whatever follows a too
    // young object is too young as well and the loop can stop.
    if (count == kMaxOutputObjects || object.nHistNum < kFramesBeforeOutput) break;
    const _QM_POINT foot = IsFisheye() ? FootCellInImage(object) : FootOf(object.stBox);
    _QmMulCamObjInfo& info = out[count++];
    info.nId = object.nId;
    info.nClass = object.nClass;
    info.bMainObj = object.bMainObj;
    info.bFreeSpace = object.bFreeSpace;
    info.x = object.stBox.x;
    info.y = object.stBox.y;
    info.nFootX = foot.x;
    info.nFootY = foot.y;
    info.nWidth = static_cast<int16_t>(object.stBox.width);
    info.nHeight = static_cast<int16_t>(object.stBox.height);
  }
  return count;
}

void AloneCamera::DaxFindSegBottomNoCalibSelf(_QM_BASE_OBJ& object) const {
  if (IsFisheye()) {
    SetFootCell(LeaningFootX(object.stBox), object);
    // The position comes from the cell, not from the exact x, so it moves in whole cells. The cell
    // is brought inside the map margin only later, in mulUpdateObjs_origin.
    object.stPos = GroundMetres(FootCellInImage(object));
  } else {
    SetFootCell(static_cast<float>(FootOf(object.stBox).x), object);
    KeepFootInsideMaps(object);
  }
}

void AloneCamera::DaxCalObjsBottom_origin(_QM_BASE_OBJ& object) const {
  const _QM_POINT foot = FootOf(object.stBox);
  SetFootCell(static_cast<float>(foot.x), object);
  // Here the position comes from the pixel itself, and the cell is not kept off the map's border.
  object.stPos = GroundMetres(foot);
}

void AloneCamera::SetFootCell(float x, _QM_BASE_OBJ& object) const {
  object.nSegCol = QmRtToSegmentCoordXSecond(stConfig, x);
  object.nSegRow = QmRtToSegmentCoordYSecond(stConfig, static_cast<float>(FootOf(object.stBox).y));
}

void AloneCamera::KeepFootInsideMaps(_QM_BASE_OBJ& object) const {
  constexpr int32_t kMargin = 6;  // cells: room for the windows examined around the foot
  // In a map 160 cells wide, column 158 becomes 154 and column 3 becomes 6. The limits cross in a
  // map under 12 cells, where std::clamp would be undefined; with min applied last, the upper
  // limit wins.
  object.nSegCol = std::min(std::max(object.nSegCol, kMargin), stConfig.nSegWidth - kMargin);
  object.nSegRow = std::min(std::max(object.nSegRow, kMargin), stConfig.nSegHeight - kMargin);
}

_QM_POINT AloneCamera::FootCellInImage(const _QM_BASE_OBJ& object) const {
  return {QmSegmentToRtCoordXSecond(stConfig, object.nSegCol),
          QmSegmentToRtCoordYSecond(stConfig, object.nSegRow)};
}

_QM_FLOAT_POINT AloneCamera::GroundMetres(_QM_POINT working_pixel) const {
  // An integer taken from the widths and used for both axes, so the two frames must have the same
  // proportions and a whole ratio.
  constexpr int32_t kScale = kCameraWidth / kWorkingWidth;
  constexpr float kMetresPerMm = 0.001f;
  const _QM_FLOAT_POINT mm =
      model_.DaxGetWorldPointForTJP({kScale * working_pixel.x, kScale * working_pixel.y});
  return {mm.x * kMetresPerMm, mm.y * kMetresPerMm};
}

bool AloneCamera::IsFisheye() const {
  return nCameraId != kLeftRearCamera && nCameraId != kLeftFrontCamera;
}

}  // namespace qm::trackers
