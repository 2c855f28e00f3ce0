/*
 * Turns one frame's raw detections, or its head map, into two lists: corner boxes in tObject and
 * foot-point blocks in tBlindObj. Both entry points first set the two counts to 0 and then append,
 * so nothing carries over from an earlier frame. A block is copied from a finished box, so the
 * box's id, class and corners must be final before the copy.
 */
#include "src/pipeline/track/object_lists.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "src/common/geometry_types.h"
#include "src/common/numeric_cast.h"

namespace qm::pipeline {
namespace {

_AD_OBJECT_DETECT& AddObject(out_info* frame, int16_t object_class, float left, float top,
                             float right, float bottom) {
  // Clearing the slot drops what an earlier frame left there, so a field that the caller does not
  // set reads its default.
  _AD_OBJECT_DETECT& object = frame->tObject[frame->nObjectNum++] = {};
  object.nClass = object_class;
  object.nLeft = SaturateCast<int16_t>(left);
  object.nTop = SaturateCast<int16_t>(top);
  object.nRight = SaturateCast<int16_t>(right);
  object.nBottom = SaturateCast<int16_t>(bottom);
  return object;
}

_QmBlindRefBlock& AddRegionObject(out_info* frame, const _AD_OBJECT_DETECT& object) {
  _QmBlindRegionObj& twin = frame->tBlindObj[frame->nBlindObjNum++] = {};
  twin.nId = object.nId;
  twin.nClass = object.nClass;
  // The reference point is the middle of the bottom edge. Both edges belong to the box, hence the
  // + 1: left 100 and right 199 give centre 149 and width 100.
  return twin.tRef[0] = {object.nLeft,
                         object.nTop,
                         (object.nLeft + object.nRight) / 2,
                         object.nBottom,
                         static_cast<int16_t>(object.nRight - object.nLeft + 1),
                         static_cast<int16_t>(object.nBottom - object.nTop + 1)};
}

bool KeepsScore(_DATA_CHANNEL_TYPE_ type) {
  return type == DATA_CHANNEL_TYPE_OVERBOARD || type == DATA_CHANNEL_TYPE_FACE_COUNT ||
         type == DATA_CHANNEL_TYPE_FACE_COUNT_EXT;
}

bool RectComp(const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); }

bool isInside(const cv::Rect& inner, const cv::Rect& outer) { return (inner & outer) == inner; }

// Largest first.
std::vector<cv::Rect> FindBlobs(const cv::Mat& map) {
  // CHAIN_APPROX_NONE keeps each border pixel, so this limits the outline's length, not the area:
  // a filled 11 x 11 square has 40 and stays, a 10 x 10 one has 36 and goes.
  constexpr size_t kMinOutlinePixels = 40;
  std::vector<std::vector<cv::Point>> outlines;
  cv::findContours(map, outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  std::vector<cv::Rect> blobs;
  for (const auto& outline : outlines) {
    if (outline.size() >= kMinOutlinePixels) blobs.push_back(cv::boundingRect(outline));
  }
  std::stable_sort(blobs.begin(), blobs.end(), RectComp);
  return blobs;
}

}  // namespace

void ListDetections(_DATA_CHANNEL_TYPE_ type, out_info* frame) {
  // The driver's higher classes are measurements without a box.
  constexpr int kFirstDriverMeasurement = 6;
  const bool driver = type == DATA_CHANNEL_TYPE_DSM;
  frame->nObjectNum = frame->nBlindObjNum = 0;

  for (int i = 0; i < frame->tOutInfo.nObjectNum; ++i) {
    const _QM_ALGINPUTOBJECT& in = frame->tOutInfo.mDetectArrObj[i];
    if (driver && in.nClass >= kFirstDriverMeasurement) continue;
    _AD_OBJECT_DETECT& object =
        AddObject(frame, in.nClass, in.fLeft, in.fTop, in.fRight, in.fBottom);
    object.nId = static_cast<int32_t>(in.nLastWord);
    if (KeepsScore(type)) object.fScore = in.fWeight;

    if (type == DATA_CHANNEL_TYPE_WATER) {
      // The id is the place in this frame's input, so it does not follow an object from frame to
      // frame.
      object.nClass = 1;
      object.nId = i + 1;
      AddRegionObject(frame, object);
    } else if (!driver) {
      _QmBlindRefBlock& block = AddRegionObject(frame, object);
      // Replaces the size that came from the int16 corners by one from the unrounded edges.
      block.nWidth = SaturateCast<int16_t>(in.fRight - in.fLeft + 1);
      block.nHeight = SaturateCast<int16_t>(in.fBottom - in.fTop + 1);
    }
  }
}

void QmGetHeadBlurSegData(DetectData* frame) {
  constexpr int kMapWidth = 320;
  constexpr int kMapHeight = 160;
  constexpr float kScaleX = float{kWorkingWidth} / kMapWidth;
  constexpr float kScaleY = float{kWorkingHeight} / kMapHeight;
  frame->nObjectNum = frame->nBlindObjNum = 0;

  const auto blobs = FindBlobs(cv::Mat(kMapHeight, kMapWidth, CV_8UC1, frame->SegData));
  for (auto blob = blobs.begin(); blob != blobs.end() && frame->nObjectNum < kMaxListObjects;
       ++blob) {
    const auto holds_blob = [&](const cv::Rect& larger) { return isInside(*blob, larger); };
    // The order of FindBlobs puts any box that could hold this one before it. Of two equal boxes
    // the first stays.
    if (std::any_of(blobs.begin(), blob, holds_blob)) continue;

    const cv::Rect2f box = *blob;
    const float left = box.x * kScaleX;
    const float top = std::trunc(box.y * kScaleY);
    _AD_OBJECT_DETECT& head =
        AddObject(frame, 1, left, top, left + box.width * kScaleX, top + box.height * kScaleY);
    head.fScore = 1;
    AddRegionObject(frame, head);
  }
}

}  // namespace qm::pipeline
