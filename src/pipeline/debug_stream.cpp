/*
 * Turns the results of the stages into the fixed-size records of the debug stream. Most converters
 * follow one pattern: leave the output alone when a needed pointer is null, cut the count to the
 * record's capacity, then copy item by item, doubling coordinates from working-image to camera
 * pixels where the record wants those. The crop, input and map sizes come from one lookup by
 * channel type, which the buffer record and the segmentation summary share. Segmentation maps are
 * packed as runs of set cells, plane after plane, into one array of the caller's. Nothing is kept
 * between calls.
 */
#include "adas/debug_stream.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "adas/layer_device.h"
#include "src/common/camera_crops.h"
#include "src/common/geometry_types.h"
#include "src/common/numeric_cast.h"
#include "src/common/print.h"
#include "src/common/text.h"
#include "src/common/tsr_codes.h"
#include "src/pipeline/channel_table.h"

namespace qm::pipeline {
namespace {

// Compared with `nChannelKind` of a frame, so the values matter. `kOther` must stay last: the
// header code uses it as the upper bound for kinds.
enum ChannelKind { kForward, kBlindSpot, kDriver, kOther };

// Network outputs are a quarter of the input's size.
constexpr int kMapStride = 4;

// The product is formed in float before it is narrowed: an `int16_t` edge of 20000 becomes 40000,
// which no longer fits 16 bits, and `SaturateCast` decides what is stored.
template <typename Int, typename Number>
Int InCameraPixels(Number working) {
  return SaturateCast<Int>(static_cast<float>(working) * kWorkingToCamera);
}

// The order is top, left, right, bottom, as in the stream's box. All four share one type, so the
// compiler does not notice a swap.
template <typename Number>
StreamBox BoxInCameraPixels(Number top, Number left, Number right, Number bottom) {
  return {InCameraPixels<int16_t>(top), InCameraPixels<int16_t>(left),
          InCameraPixels<int16_t>(right), InCameraPixels<int16_t>(bottom)};
}

StreamBox BoxOf(const _AD_OBJECT_DETECT& object) {
  return BoxInCameraPixels(object.nTop, object.nLeft, object.nRight, object.nBottom);
}

// An empty list needs no items, so it may come without them.
template <typename Item>
bool CanRead(int count, const Item* items) {
  return items != nullptr || count <= 0;
}

// With a null list, or a positive count without items, the list keeps its old content, count
// included. Otherwise the count is set, and slots beyond it are not cleared.
template <typename Item, typename List, typename Convert>
void FillList(int count, const Item* items, List* list, Convert convert) {
  if (list == nullptr || !CanRead(count, items)) return;
  // A negative count becomes 0, and items beyond the capacity are dropped from the end.
  list->nCount = std::clamp(count, 0, List::kCapacity);
  if (list->nCount > 0) std::transform(items, items + list->nCount, list->tSlot, convert);
}

// `crop` is in camera pixels; `input` is the size to which that part is scaled for the network.
struct View {
  _QM_RECT crop;
  StreamSize input;
};

// Takes a plain int, so that callers can pass an unchecked type; one without a case, such as the
// driver's belt camera, gives no view. `input` can differ from the ring's slot size in the channel
// table: fisheye slots are 1280 x 720, but their input is 640 x 320.
std::optional<View> ViewOf(int channel_type) {
  _QM_RECT crop = {0, 0, kCameraWidth, kCameraHeight};
  switch (channel_type) {
    case DATA_CHANNEL_TYPE_ADAS:
    case DATA_CHANNEL_TYPE_FACE_COUNT:
    case DATA_CHANNEL_TYPE_FACE_COUNT_EXT:
      return View{crop, {1024, 512}};
    // These two are paired because the channel table gives both the window `kRightOfFlank`; the
    // next pair shares `kLeftOfFlank`. Moving a channel to another window there means moving its
    // case here.
    case DATA_CHANNEL_TYPE_BSD_RIGHT_REAR:
    case DATA_CHANNEL_TYPE_BSD_LEFT_FRONT:
      QmGetBsdCropPos(&crop.x, &crop.y, &crop.width, &crop.height);
      return View{crop, {512, 320}};
    case DATA_CHANNEL_TYPE_BSD_RIGHT_FRONT:
    case DATA_CHANNEL_TYPE_BSD_LEFT_REAR:
      QmGetRightFrontBackBsdCropPos(&crop.x, &crop.y, &crop.width, &crop.height);
      return View{crop, {512, 320}};
    case DATA_CHANNEL_TYPE_DSM:
      // The size depends on the driver mode, while the position is asked for in either mode. The
      // size must be set here, since the next call fills in only x and y.
      crop = QmGetDsmMode() == 0 ? _QM_RECT{0, 0, kDsmCropWidth, kDsmCropHeight}
                                 : _QM_RECT{0, 0, 768, 512};
      QmGetDsmCropPos(&crop.x, &crop.y);
      return View{crop, {768, 512}};
    case DATA_CHANNEL_TYPE_FISHEYE_FRONT:
    case DATA_CHANNEL_TYPE_FISHEYE_RIGHT:
    case DATA_CHANNEL_TYPE_FISHEYE_LEFT:
    case DATA_CHANNEL_TYPE_FISHEYE_REAR:
    case DATA_CHANNEL_TYPE_HEAD_BLUR:
      return View{crop, {640, 320}};
    case DATA_CHANNEL_TYPE_BELT:
      return View{crop, {384, 256}};
    case DATA_CHANNEL_TYPE_OVERBOARD:
      // The same strip as the intake's `kBoxSide` rectangle, written out a second time; the two
      // must change together.
      return View{{400, 0, 480, 720}, {256, 384}};
    case DATA_CHANNEL_TYPE_CARGO:
      return View{crop, {160, 96}};
    case DATA_CHANNEL_TYPE_WATER:
      return View{crop, {320, 192}};
    case DATA_CHANNEL_TYPE_PASSENGER_FRONT:
    case DATA_CHANNEL_TYPE_PASSENGER_REAR:
      return View{crop, {400, 224}};
    default:
      return std::nullopt;
  }
}

// An input of 1024 x 512 gives a map of 256 x 128. The division drops any remainder, and a size of
// 0 stays 0.
StreamSize MapSize(StreamSize input) {
  return {static_cast<uint16_t>(input.width / kMapStride),
          static_cast<uint16_t>(input.height / kMapStride)};
}

struct PlaneName {
  uint8_t code;
  const char* name;
};

// Replaces the whole list, so an empty one sets the count to 0. The list must not be longer than
// `tPlane`. Its order is the order of the planes in the map buffer, because the encoder pairs
// entry i with map i.
void NamePlanes(std::initializer_list<PlaneName> planes, Seg_Summary_Info_1k5* summary) {
  summary->nPlaneCount = 0;
  for (const PlaneName& plane : planes) {
    // Clearing the entry first also sets its run count to 0 before the encoder fills it in.
    Seg_Summary_Info_1k5::Plane& entry = summary->tPlane[summary->nPlaneCount++] = {};
    entry.nClassCode = plane.code;
    CopyText(plane.name, entry.szName, sizeof entry.szName);
  }
}

void DescribePlanes(int channel_type, Seg_Summary_Info_1k5* summary) {
  // Guards the cast below; a number outside the range leaves the summary as the caller made it.
  if (channel_type < 0 || channel_type >= DATA_CHANNEL_TYPE_COUNT) return;
  const auto type = static_cast<_DATA_CHANNEL_TYPE_>(channel_type);
  if (type == DATA_CHANNEL_TYPE_ADAS || type == DATA_CHANNEL_TYPE_WATER || IsBlindSpot(type)) {
    // The view is used without a test because `ViewOf` has a case for each type let in here. A
    // type added to this condition or to `IsBlindSpot` needs one too. Other types keep the
    // caller's map size.
    summary->map = MapSize(ViewOf(type)->input);
  }

  // For these types the caller's plane list stays in place, whereas the remaining types have
  // theirs emptied below.
  const bool unknown_to_stream =
      type == DATA_CHANNEL_TYPE_BELT || type == DATA_CHANNEL_TYPE_CARGO ||
      type == DATA_CHANNEL_TYPE_OVERBOARD || type == DATA_CHANNEL_TYPE_DSM_BELT;
  if (type == DATA_CHANNEL_TYPE_ADAS) {
    // Position, not code, selects the map: curb has code 3 but is plane 0. At 256 x 128 cells a
    // plane, lane starts at cell 32,768 and freespace at 65,536.
    NamePlanes({{3, "curb"},
                {1, "lane"},
                {2, "freespace"},
                {4, "zebracross"},
                {12, "whiteline"},
                {13, "yellowline"}},
               summary);
  } else if (IsFisheye(type)) {
    NamePlanes(
        {{0, "empty"}, {7, "bike"}, {5, "people"}, {2, "freespace"}, {3, "curb"}, {6, "car"}},
        summary);
  } else if (!unknown_to_stream) {
    NamePlanes({}, summary);
  }
}

}  // namespace

// `version` must have room for four bytes.
void GetPlatformStructVersion(uint8_t* version) {
  constexpr uint8_t kVersion[] = {3, 0, 1, 6};
  if (version == nullptr) return;
  std::memcpy(version, kVersion, sizeof kVersion);
}

// Goes by `length` alone and does not stop at a terminating zero. A length of 0 or less changes
// nothing.
void BigChar2Small(char* text, int length) {
  if (text == nullptr) return;
  for (int i = 0; i < length; ++i) text[i] = AsciiLower(text[i]);
}

void FillNetSendContentInfoOnlyPic(Net_Send_to_QmPlayer_Content_Info_1k_* header,
                                   const _DataFrameInfo& frame) {
  constexpr uint8_t kMagic[] = {0xCD, 0xAB, 0xBA, 0xDC};
  if (header == nullptr) return;
  _DeviceInit device;
  QmGetDeviceInitInfo(&device);
  // The cast to unsigned turns a negative kind into a huge number, so one comparison folds both
  // ends: -1 and 7 both become `kOther`. That way exactly one of the four kind flags below is set.
  const uint32_t kind = std::min<uint32_t>(static_cast<uint32_t>(frame.nChannelKind), kOther);

  *header = {};
  std::memcpy(header->magic, kMagic, sizeof kMagic);
  GetPlatformStructVersion(header->version);
  header->nFrameIndex[0] = header->nFrameIndex[1] = frame.nFrameIndex;
  header->bHasPicture = 1;
  header->llTimeStamp = frame.llTimeStamp;
  header->nWorkMode = device.nWorkMode;
  header->nUserValue = frame.nUserValue;
  header->nChannelKind = static_cast<uint8_t>(kind);
  header->nDataChannels = DATA_CHANNEL_COUNT;
  header->bForward = kind == kForward;
  header->bBlindSpot = kind == kBlindSpot;
  header->bDriver = kind == kDriver;
  header->bOther = kind == kOther;
}

void FillNetSendContentInfo(Net_Send_to_QmPlayer_Content_Info_1k_* header,
                            const _DataFrameInfo& frame) {
  if (header == nullptr) return;
  // Must come before the marks below, since it clears the whole header.
  FillNetSendContentInfoOnlyPic(header, frame);
  header->bHasContent = 1;
  // The numbers are indices into `bPresent`, which therefore needs at least 136 entries for the
  // highest one used, 135.
  const auto announce = [header](std::initializer_list<int> records) {
    for (const int record : records) header->bPresent[record] = 1;
  };
  const int kind = frame.nChannelKind;
  announce({0, 1, 13, 20, 21, 22});
  if (kind == kForward) announce({2, 25, 128, 129});
  if (kind == kBlindSpot || kind == kOther) announce({12, 26, 134, 135});
  if (kind == kDriver) announce({2, 27});
}

// A type without a view leaves the crop and input fields as the caller set them; the rest is still
// written.
void FillBufInfo(Buf_Info_64_* info, int value1, int value2, int channel_type) {
  // Keeps the low 16 bits without a range check: 70000 is stored as 4464, and -1 as 65535.
  const auto word = [](int value) { return static_cast<uint16_t>(value); };
  if (info == nullptr) return;
  info->bValid = 1;
  info->source = {kCameraWidth, kCameraHeight};
  if (const std::optional<View> view = ViewOf(channel_type)) {
    info->crop = {word(view->crop.width), word(view->crop.height)};
    info->nCropX = word(view->crop.x);
    info->nCropY = word(view->crop.y);
    info->input = view->input;
  }
  // Must follow the view, whose input size it divides: the belt's 384 x 256 gives 96 x 64. Without
  // a view it works from the input size already in the record.
  info->map = MapSize(info->input);
  info->nValue[0] = word(value1);
  info->nValue[1] = word(value2);
}

void ConvertDetectObjToPlantObj(int count, const _QM_ALGINPUTOBJECT* objects,
                                Detect_Info_30k_* out) {
  FillList(count, objects, out, [](const _QM_ALGINPUTOBJECT& object) {
    DetectSlot slot{};
    slot.nType = object.nReserved;
    slot.nClass = object.nClass;
    slot.nLastWord = object.nLastWord;
    slot.box = BoxInCameraPixels(object.fTop, object.fLeft, object.fRight, object.fBottom);
    slot.fScore = object.fWeight;
    // The edges go out a second time as floats, which keep the fraction that the integer box
    // cannot hold.
    slot.fTop = object.fTop * kWorkingToCamera;
    slot.fLeft = object.fLeft * kWorkingToCamera;
    slot.fRight = object.fRight * kWorkingToCamera;
    slot.fBottom = object.fBottom * kWorkingToCamera;
    return slot;
  });
}

void ConvertTrackObjToPlantObj(int count, const _AD_OBJECT_DETECT* objects, Track_Info_20k_* out) {
  // The object is taken by value, so the scaling below works on a copy and the caller's tracks
  // stay in working pixels.
  FillList(count, objects, out, [](_AD_OBJECT_DETECT object) {
    for (int16_t* edge : {&object.nTop, &object.nLeft, &object.nRight, &object.nBottom}) {
      *edge = InCameraPixels<int16_t>(*edge);
    }
    object.nAngle = 0;  // The stream has no place for these three.
    object.bUnstable = 0;
    object.fLength = 0;
    return TrackSlot{object, {}};
  });
}

// Keeps only speed signs and packs them without gaps: if the second and fourth of five signs are
// speed signs, they land in slots 0 and 1. The capacity limits the signs kept, not those looked
// at.
void ConvertTsrObjToPlantObj(int count, const _AD_OBJECT_DETECT* objects, Tsr_Info_1k* out) {
  constexpr int kFirstReplayCode = 94;
  if (out == nullptr || !CanRead(count, objects)) return;
  int kept = 0;
  for (int i = 0; i < count && kept < Tsr_Info_1k::kCapacity; ++i) {
    const _AD_OBJECT_DETECT& sign = objects[i];
    if (!IsSpeedSignCode(sign.nClass)) continue;
    // Shifts the layer's codes to the replay's range: the first speed sign becomes 94, the third
    // 96.
    const auto code = static_cast<int16_t>(sign.nClass - kFirstSpeedSignCode + kFirstReplayCode);
    out->nCode[kept] = code;
    // `nCode` and `tSign` run in parallel, so the index moves on only after both are written.
    out->tSign[kept++] = {BoxOf(sign), code, 100, {}};
    QM_DEBUG("nSliVelo=%d,nTop=%d,nLeft=%d,nRight=%d,nBottom=%d\n", code, sign.nTop, sign.nLeft,
             sign.nRight, sign.nBottom);
  }
  out->nCount = out->nSignCount = kept;
  out->nEndMark = 0;
}

// Unlike the boxes, the points are copied unscaled, in whatever coordinates the caller has them.
void ConvertDetectToPlantFaceLandMarks(int count, const _QM_POINT* points,
                                       _QmArmFaceLandMarksInfo* out) {
  if (out == nullptr || !CanRead(count, points)) return;
  out->nCount = std::clamp<int>(count, 0, QM_FACE_LANDMARKS);
  if (out->nCount > 0) std::copy_n(points, out->nCount, out->tPoint);
}

void ConvertBlindRegionObjToPlantObj(int count, const _QmBlindRegionObj* objects,
                                     BlindRegionObj_Info_20k_* out) {
  FillList(count, objects, out, [](_QmBlindRegionObj object) {
    // Goes over all the reference blocks without asking which are in use; a block of zeros stays
    // zero.
    for (_QmBlindRefBlock& box : object.tRef) {
      box = {InCameraPixels<int32_t>(box.x),        InCameraPixels<int32_t>(box.y),
             InCameraPixels<int32_t>(box.nCenterX), InCameraPixels<int32_t>(box.nBottomY),
             InCameraPixels<int16_t>(box.nWidth),   InCameraPixels<int16_t>(box.nHeight)};
    }
    return object;
  });
}

// Copies raw bytes, so it rests on the member order and padding of `__QM_ROAD_INFO`. Each length
// comes from the destination, and a change to either struct changes what is read.
void ConvertAlg2ndRoadToPlantRoad(const __QM_ROAD_INFO& road, __ARM_SECOND_ROAD_INFO_4k* out) {
  if (out == nullptr) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&road);
  for (int i = 0; i < kLaneSlots; ++i) {
    std::memcpy(out->line[i].leading_words, &road.line[i], sizeof out->line[i].leading_words);
  }
  // Starts right behind the line array, which holds only while `line` is the first member of the
  // road record.
  std::memcpy(out->distance_words, bytes + sizeof road.line, sizeof out->distance_words);
  std::memcpy(out->rotation, bytes + offsetof(__QM_ROAD_INFO, rotation), sizeof out->rotation);
  // Begins at `nPointX` and runs for the size of `points`, so the members that follow it must keep
  // their order.
  std::memcpy(out->points, bytes + offsetof(__QM_ROAD_INFO, nPointX), sizeof out->points);
}

void ConvertAlgFreespaceregionToPlantFreespaceregion(const QmFreeSpaceReg_& regions,
                                                     FreeSpaceRegionInfo_2k* out) {
  if (out == nullptr) return;
  out->nCount = std::clamp(regions.nCount, 0, kMaxFreeSpaceRegions);
  for (int i = 0; i < out->nCount; ++i) {
    // The rectangle is copied unscaled, and the kind is narrowed to 8 bits.
    out->tRegion[i] = {regions.tRegion[i].rect, static_cast<uint8_t>(regions.tRegion[i].nKind), {}};
  }
}

void ConvertAlarmCtlAreaToPlantObj(const AlarmCtlArea& areas, AlarmCtlArea_128* out) {
  if (out == nullptr) return;
  out->bFirstValid = areas.bFirstValid;
  out->bSecondValid = areas.bSecondValid;
  out->bThirdValid = areas.bThirdValid;
  std::memcpy(out->tFirst, areas.tFirstAlarmPoint, sizeof out->tFirst);
  std::memcpy(out->tSecond, areas.tSecondAlarmPoint, sizeof out->tSecond);
  std::memcpy(out->tThird, areas.tThirdAlarmPoint, sizeof out->tThird);
}

// Writes one entry of column, row and length for each unbroken stretch of cells equal to 1; other
// values count as background. A row 3 holding 0 1 1 0 1 gives {1, 3, 2} and {4, 3, 1}. Returns the
// number of runs written, 0 for unusable arguments.
int enCodeSegMapEx(const uint8_t* map, int width, int height, QmArmEncodePoint* runs,
                   int capacity) {
  // A run keeps its column, row and length in 16 bits.
  constexpr int kMostCells = UINT16_MAX;
  if (map == nullptr || runs == nullptr || width < 1 || width > kMostCells || height < 1 ||
      height > kMostCells) {
    return 0;
  }
  int count = 0;
  // Goes from the bottom row up, so when the capacity runs out it is the top of the picture that
  // is lost.
  for (int row = height - 1; row >= 0; --row) {
    // Widened before multiplying: 65535 x 65535 cells would overflow an int.
    const uint8_t* const begin = map + static_cast<size_t>(row) * static_cast<size_t>(width);
    const uint8_t* const end = begin + width;
    for (const uint8_t* first = std::find(begin, end, 1); first != end && count < capacity;) {
      const uint8_t* const past = std::find_if(first, end, [](uint8_t cell) { return cell != 1; });
      runs[count++] = {static_cast<uint16_t>(first - begin), static_cast<uint16_t>(row),
                       static_cast<uint16_t>(past - first)};
      first = std::find(past, end, 1);
    }
  }
  return count;
}

// The maps must lie back to back, one for each named plane, and all of the summary's map size; no
// buffer length is passed to check this.
void ConvertDetectSegToPlantSeg(const uint8_t* maps, Seg_Summary_Info_1k5* summary,
                                QmArmEncodePoint* runs, int capacity, int channel_type) {
  if (summary == nullptr) return;
  // Must come first, as it sets the map size and plane list that the loop reads. Where it leaves
  // them alone, the caller's own values are used.
  DescribePlanes(channel_type, summary);
  summary->nPlaneCount = std::min<uint16_t>(summary->nPlaneCount, Seg_Summary_Info_1k5::kCapacity);
  const auto [width, height] = summary->map;
  // Without the maps or the runs nothing is encoded, as without room.
  const int room = maps != nullptr && runs != nullptr ? std::max(capacity, 0) : 0;
  int total = 0;
  for (int i = 0; i < summary->nPlaneCount; ++i) {
    const size_t plane_cells = size_t{width} * height;
    // The planes share one run array in order. With room for 100, a first plane of 70 runs leaves
    // 30 for the second, and once those are used later planes get 0. The cap at `UINT16_MAX` keeps
    // each count within its 16-bit field.
    const int count = total < room
                          ? enCodeSegMapEx(maps + i * plane_cells, width, height, runs + total,
                                           std::min(room - total, UINT16_MAX))
                          : 0;
    summary->tPlane[i].nRunCount = static_cast<uint16_t>(count);
    total += count;
  }
  // Counts bytes, not runs. `sizeof` does not evaluate its operand, so a null `runs` does no harm
  // here.
  summary->nRunBytes = static_cast<uint32_t>(total * sizeof *runs);
}

}  // namespace qm::pipeline
