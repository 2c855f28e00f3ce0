// What the debug stream's converters do with arguments that they cannot use: a missing record, or
// a missing list with items to read, leaves everything alone, an empty list need not be there, and
// a count is cut to what the record holds. The answers read back are the counts that the records
// were given.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "adas/debug_stream.h"
#include "tests/entries/refusal.h"

namespace entries {
namespace {

using namespace qm::pipeline;  // NOLINT(google-build-using-namespace): the stream's own names.

// SignCount gives this class to every object it passes, so the count it reads back depends on the
// number of objects and not on what they are.
constexpr int kSpeedSign = 1014;

// The expected answer for a row, worked out apart from the converter: a negative count becomes 0,
// a count within the record stays, and a larger one becomes the capacity. With room for 10 items,
// -1 gives 0, 7 gives 7 and 11 gives 10. The clamp runs in 64 bits, so the expected value is never
// narrowed.
template <typename Record>
int64_t Cut(int64_t count) {
  return std::clamp<int64_t>(count, 0, Record::kCapacity);
}

/// Each converter is given one item more than its record holds, and reports the count it wrote.
template <typename Record, typename Item, typename Convert>
int64_t ListCount(int64_t count, Convert convert) {
  // The extra item makes a count of kCapacity + 1 readable from the list, so such a row tests the
  // cut to the record and not a read past the source. For larger counts the converter has to cut
  // before it reads, because the list ends here.
  const auto items = Heap<Item>(Record::kCapacity + 1);
  const auto record = Heap<Record>();
  // Item has to be named by the caller, since it appears in no parameter; Convert is deduced from
  // the function passed in.
  convert(static_cast<int>(count), items.get(), record.get());
  return record[0].nCount;
}

// Must differ from 0 and from the 3 that the rows pass as a count. Then 5 read back means that the
// record was left alone, 0 that an empty list was written, and 3 that the count was stored without
// any items.
constexpr int kEarlierCount = 5;

/// The count in a record that held an earlier frame's list, after a list without items.
template <typename Record, typename Item, typename Convert>
int64_t CountAfterNoItems(int count, Convert convert) {
  const auto record = Heap<Record>();
  // Plants the earlier count before the call; without it, a record left alone could not be told
  // from one written as empty.
  record[0].nCount = kEarlierCount;
  convert(count, static_cast<const Item*>(nullptr), record.get());
  return record[0].nCount;
}

// ListCount does not fit here because the objects need a class before the converter can find signs
// among them.
int64_t SignCount(int64_t count) {
  const auto signs = Heap<qm::_AD_OBJECT_DETECT>(Tsr_Info_1k::kCapacity + 1);
  // The bound is inclusive because the buffer holds kCapacity + 1 objects, so the extra one is a
  // sign too. An extra object without the class might be passed over, and a missing cut would then
  // go unnoticed.
  for (int i = 0; i <= Tsr_Info_1k::kCapacity; ++i) signs[i].nClass = kSpeedSign;
  const auto record = Heap<Tsr_Info_1k>();
  ConvertTsrObjToPlantObj(static_cast<int>(count), signs.get(), record.get());
  return record[0].nCount;
}

// Sized by QM_FACE_LANDMARKS and not by a capacity of the record, so the rows that call this clamp
// to the same constant instead of using Cut.
int64_t LandmarkCount(int64_t count) {
  const auto points = Heap<_QM_POINT>(QM_FACE_LANDMARKS + 1);
  const auto record = Heap<_QmArmFaceLandMarksInfo>();
  ConvertDetectToPlantFaceLandMarks(static_cast<int>(count), points.get(), record.get());
  return record[0].nCount;
}

int64_t RegionCount(int64_t count) {
  const auto regions = Heap<QmFreeSpaceReg_>();
  // Here the count travels inside the source structure and not as an argument, so the bad value is
  // planted there before the conversion.
  regions[0].nCount = static_cast<int32_t>(count);
  const auto record = Heap<FreeSpaceRegionInfo_2k>();
  ConvertAlgFreespaceregionToPlantFreespaceregion(regions[0], record.get());
  return record[0].nCount;
}

/// A 4 x 2 map with the stretches (0, 1, 2) and (3, 1, 1) in its bottom row.
std::unique_ptr<uint8_t[]> TwoRuns() {
  auto map = Heap<uint8_t>(8);
  // Cells lie row by row, so the bottom row of a map 4 wide starts at index 4. Cells 4 and 5 make
  // the stretch at column 0, row 1, length 2; cell 6 stays clear and parts it from cell 7, which
  // is column 3, row 1, length 1. This relies on Heap handing out zeroed cells.
  map[4] = map[5] = map[7] = 1;
  return map;
}

int64_t Encode(int width, int height, int capacity) {
  // The room is at least one run even for a negative capacity, which would otherwise turn into a
  // huge allocation size, while the encoder still gets the capacity as given. Both temporary
  // buffers live until the call has returned. The map always has 8 cells, so a width and height
  // beyond 4 x 2 must not be passed.
  return enCodeSegMapEx(TwoRuns().get(), width, height,
                        Heap<QmArmEncodePoint>(std::max(capacity, 1)).get(), capacity);
}

/// One row of set cells, one cell wider than a run's 16-bit column and length can tell.
int64_t EncodeTooWide() {
  // 65536 cells: as a 16-bit length this would wrap to 0.
  constexpr int kWidth = UINT16_MAX + 1;
  const auto map = Heap<uint8_t>(kWidth);
  // With every cell set the row is one single stretch, and the room passed below is one run. An
  // answer of 0 therefore comes from the width and not from a lack of cells or of room.
  std::fill_n(map.get(), kWidth, 1);
  return enCodeSegMapEx(map.get(), kWidth, 1, Heap<QmArmEncodePoint>(1).get(), 1);
}

// One byte per cell, 196608 bytes in all.
constexpr int kForwardMapBytes = 6 * 256 * 128;

/// The forward camera's six planes of 256 x 128 cells, every cell set, into room for one run.
int64_t ForwardRunBytes(int capacity) {
  const auto maps = Heap<uint8_t>(kForwardMapBytes);
  // Every cell is set so that there is a run to write from the first cell on; an answer of 0 bytes
  // can then only come from the capacity.
  std::fill_n(maps.get(), kForwardMapBytes, 1);
  const auto summary = Heap<Seg_Summary_Info_1k5>();
  // The buffer holds one run whatever the capacity says, so callers must pass 1 or less.
  ConvertDetectSegToPlantSeg(maps.get(), summary.get(), Heap<QmArmEncodePoint>(1).get(), capacity,
                             DATA_CHANNEL_TYPE_ADAS);
  return summary[0].nRunBytes;
}

/// The forward camera's summary without maps: its planes are named, and none has a run.
int64_t ForwardPlanesWithoutMaps() {
  const auto summary = Heap<Seg_Summary_Info_1k5>();
  // A stale run count in the first plane shows whether the summary is really rewritten when there
  // are no maps.
  summary[0].tPlane[0].nRunCount = kEarlierCount;
  ConvertDetectSegToPlantSeg(nullptr, summary.get(), nullptr, 8, DATA_CHANNEL_TYPE_ADAS);
  // Folds three checks into one answer: the plane count is reported only if the stale 5 was
  // cleared and no run bytes are claimed. Otherwise the answer is -1, which cannot be mistaken for
  // the expected 6.
  return summary[0].tPlane[0].nRunCount == 0 && summary[0].nRunBytes == 0 ? summary[0].nPlaneCount
                                                                          : -1;
}

TEST(DebugStreamEntries, LeaveAloneWhatIsMissingAndCutCounts) {
  const qm::_DataFrameInfo frame{};
  // These helpers build a new object at each call, so no row sees what another has written. The
  // temporary lasts to the end of the full expression, which keeps a pointer or reference taken
  // from it valid during the converter's call.
  const auto road = [] { return Heap<qm::__QM_ROAD_INFO>(); };
  const auto areas = [] { return Heap<qm::AlarmCtlArea>(); };
  const auto summary = [] { return Heap<Seg_Summary_Info_1k5>(); };
  const auto runs = [] { return Heap<QmArmEncodePoint>(8); };
  std::vector<Refusal> rows = {
      {"GetPlatformStructVersion(nullptr)",
       [=] {
         // With no output to read back, the row answers a fixed 0: it shows that the call returns.
         GetPlatformStructVersion(nullptr);
         return int64_t{0};
       },
       0},
      {"BigChar2Small(nullptr, 4)",
       [=] {
         BigChar2Small(nullptr, 4);
         return int64_t{0};
       },
       0},
      {"BigChar2Small(Heap<char>(1).get(), -1)",
       [=] {
         // The pointer is valid here, so only the negative length can stop the conversion.
         BigChar2Small(Heap<char>(1).get(), -1);
         return int64_t{0};
       },
       0},
      {"FillNetSendContentInfoOnlyPic(nullptr, frame)",
       [=] {
         FillNetSendContentInfoOnlyPic(nullptr, frame);
         return int64_t{0};
       },
       0},
      {"FillNetSendContentInfo(nullptr, frame)",
       [=] {
         FillNetSendContentInfo(nullptr, frame);
         return int64_t{0};
       },
       0},
      {"FillBufInfo(nullptr, 1, 2, DATA_CHANNEL_TYPE_ADAS)",
       [=] {
         FillBufInfo(nullptr, 1, 2, DATA_CHANNEL_TYPE_ADAS);
         return int64_t{0};
       },
       0},
      {"FillBufInfo(Heap<Buf_Info_64_>().get(), 1, 2, -1)",
       [=] {
         // The buffer is present and the channel is not a usable one; the row asks only that the
         // call returns.
         FillBufInfo(Heap<Buf_Info_64_>().get(), 1, 2, -1);
         return int64_t{0};
       },
       0},
      {"ConvertDetectObjToPlantObj(3, Heap<qm::_QM_ALGINPUTOBJECT>(3).get(), nullptr)",
       [=] {
         // The list really holds the three items announced, which leaves the record as the one
         // thing missing.
         ConvertDetectObjToPlantObj(3, Heap<qm::_QM_ALGINPUTOBJECT>(3).get(), nullptr);
         return int64_t{0};
       },
       0},
      {"ConvertTrackObjToPlantObj(3, Heap<qm::_AD_OBJECT_DETECT>(3).get(), nullptr)",
       [=] {
         ConvertTrackObjToPlantObj(3, Heap<qm::_AD_OBJECT_DETECT>(3).get(), nullptr);
         return int64_t{0};
       },
       0},
      {"ConvertTsrObjToPlantObj(3, Heap<qm::_AD_OBJECT_DETECT>(3).get(), nullptr)",
       [=] {
         ConvertTsrObjToPlantObj(3, Heap<qm::_AD_OBJECT_DETECT>(3).get(), nullptr);
         return int64_t{0};
       },
       0},
      {"ConvertDetectToPlantFaceLandMarks(3, Heap<_QM_POINT>(3).get(), nullptr)",
       [=] {
         ConvertDetectToPlantFaceLandMarks(3, Heap<_QM_POINT>(3).get(), nullptr);
         return int64_t{0};
       },
       0},
      {"ConvertBlindRegionObjToPlantObj(3, Heap<qm::_QmBlindRegionObj>(3).get(), nullptr)",
       [=] {
         ConvertBlindRegionObjToPlantObj(3, Heap<qm::_QmBlindRegionObj>(3).get(), nullptr);
         return int64_t{0};
       },
       0},
      // A null list with items to read leaves the record alone; an empty one is written.
      {"CountAfterNoItems<Detect_Info_30k_, qm::_QM_ALGINPUTOBJECT>(3, ConvertDetectObjToPlantObj)",
       [=] {
         return static_cast<int64_t>(CountAfterNoItems<Detect_Info_30k_, qm::_QM_ALGINPUTOBJECT>(
             3, ConvertDetectObjToPlantObj));
       },
       kEarlierCount},
      {"CountAfterNoItems<Detect_Info_30k_, qm::_QM_ALGINPUTOBJECT>(0, ConvertDetectObjToPlantObj)",
       [=] {
         return static_cast<int64_t>(CountAfterNoItems<Detect_Info_30k_, qm::_QM_ALGINPUTOBJECT>(
             0, ConvertDetectObjToPlantObj));
       },
       0},
      {"CountAfterNoItems<Track_Info_20k_, qm::_AD_OBJECT_DETECT>(3, ConvertTrackObjToPlantObj)",
       [=] {
         return static_cast<int64_t>(CountAfterNoItems<Track_Info_20k_, qm::_AD_OBJECT_DETECT>(
             3, ConvertTrackObjToPlantObj));
       },
       kEarlierCount},
      {"CountAfterNoItems<Track_Info_20k_, qm::_AD_OBJECT_DETECT>(-1, ConvertTrackObjToPlantObj)",
       [=] {
         // A negative count stands for an empty list, so the missing list does not matter and the
         // record is written with 0.
         return static_cast<int64_t>(CountAfterNoItems<Track_Info_20k_, qm::_AD_OBJECT_DETECT>(
             -1, ConvertTrackObjToPlantObj));
       },
       0},
      {"CountAfterNoItems<Tsr_Info_1k, qm::_AD_OBJECT_DETECT>(3, ConvertTsrObjToPlantObj)",
       [=] {
         return static_cast<int64_t>(
             CountAfterNoItems<Tsr_Info_1k, qm::_AD_OBJECT_DETECT>(3, ConvertTsrObjToPlantObj));
       },
       kEarlierCount},
      {"CountAfterNoItems<Tsr_Info_1k, qm::_AD_OBJECT_DETECT>(0, ConvertTsrObjToPlantObj)",
       [=] {
         return static_cast<int64_t>(
             CountAfterNoItems<Tsr_Info_1k, qm::_AD_OBJECT_DETECT>(0, ConvertTsrObjToPlantObj));
       },
       0},
      {"CountAfterNoItems<_QmArmFaceLandMarksInfo, _QM_POINT>(3, "
       "ConvertDetectToPlantFaceLandMarks)",
       [=] {
         return static_cast<int64_t>(CountAfterNoItems<_QmArmFaceLandMarksInfo, _QM_POINT>(
             3, ConvertDetectToPlantFaceLandMarks));
       },
       kEarlierCount},
      {"CountAfterNoItems<_QmArmFaceLandMarksInfo, _QM_POINT>(0, "
       "ConvertDetectToPlantFaceLandMarks)",
       [=] {
         return static_cast<int64_t>(CountAfterNoItems<_QmArmFaceLandMarksInfo, _QM_POINT>(
             0, ConvertDetectToPlantFaceLandMarks));
       },
       0},
      {"CountAfterNoItems<BlindRegionObj_Info_20k_, qm::_QmBlindRegionObj>(3, "
       "ConvertBlindRegionObjToPlantObj)",
       [=] {
         return static_cast<int64_t>(
             CountAfterNoItems<BlindRegionObj_Info_20k_, qm::_QmBlindRegionObj>(
                 3, ConvertBlindRegionObjToPlantObj));
       },
       kEarlierCount},
      {"CountAfterNoItems<BlindRegionObj_Info_20k_, qm::_QmBlindRegionObj>(INT_MIN, "
       "ConvertBlindRegionObjToPlantObj)",
       [=] {
         // INT_MIN has no positive counterpart in an int, so code that negated the count would
         // overflow; it must end as 0 like any other negative count.
         return static_cast<int64_t>(
             CountAfterNoItems<BlindRegionObj_Info_20k_, qm::_QmBlindRegionObj>(
                 INT_MIN, ConvertBlindRegionObjToPlantObj));
       },
       0},
      {"ConvertAlg2ndRoadToPlantRoad(road()[0], nullptr)",
       [=] {
         ConvertAlg2ndRoadToPlantRoad(road()[0], nullptr);
         return int64_t{0};
       },
       0},
      {"ConvertAlgFreespaceregionToPlantFreespaceregion(Heap<QmFreeSpaceReg_>()[0], nullptr)",
       [=] {
         ConvertAlgFreespaceregionToPlantFreespaceregion(Heap<QmFreeSpaceReg_>()[0], nullptr);
         return int64_t{0};
       },
       0},
      {"ConvertAlarmCtlAreaToPlantObj(areas()[0], nullptr)",
       [=] {
         ConvertAlarmCtlAreaToPlantObj(areas()[0], nullptr);
         return int64_t{0};
       },
       0},

      {"enCodeSegMapEx(nullptr, 4, 2, runs().get(), 8)",
       [=] { return static_cast<int64_t>(enCodeSegMapEx(nullptr, 4, 2, runs().get(), 8)); }, 0},
      {"enCodeSegMapEx(TwoRuns().get(), 4, 2, nullptr, 8)",
       [=] { return static_cast<int64_t>(enCodeSegMapEx(TwoRuns().get(), 4, 2, nullptr, 8)); }, 0},
      {"Encode(-1, 2, 8)", [=] { return static_cast<int64_t>(Encode(-1, 2, 8)); }, 0},
      {"Encode(4, -1, 8)", [=] { return static_cast<int64_t>(Encode(4, -1, 8)); }, 0},
      {"Encode(INT_MIN, INT_MIN, 8)",
       [=] { return static_cast<int64_t>(Encode(INT_MIN, INT_MIN, 8)); }, 0},
      {"Encode(4, 2, -1)", [=] { return static_cast<int64_t>(Encode(4, 2, -1)); }, 0},
      // Stops when the runs are full.
      {"Encode(4, 2, 2)", [=] { return static_cast<int64_t>(Encode(4, 2, 2)); }, 2},
      {"Encode(4, 2, 1)", [=] { return static_cast<int64_t>(Encode(4, 2, 1)); }, 1},
      // Columns and lengths are 16-bit.
      {"EncodeTooWide()", [=] { return static_cast<int64_t>(EncodeTooWide()); }, 0},

      {"ConvertDetectSegToPlantSeg(nullptr, summary().get(), runs().get(), 8, "
       "DATA_CHANNEL_TYPE_ADAS)",
       [=] {
         // Shows only that the call returns; ForwardPlanesWithoutMaps checks what the summary then
         // holds.
         ConvertDetectSegToPlantSeg(nullptr, summary().get(), runs().get(), 8,
                                    DATA_CHANNEL_TYPE_ADAS);
         return int64_t{0};
       },
       0},
      {"ConvertDetectSegToPlantSeg(Heap<uint8_t>(kForwardMapBytes).get(), nullptr, runs().get(), "
       "8, DATA_CHANNEL_TYPE_ADAS)",
       [=] {
         // The maps have their full size, so reading them would be in order and only the summary
         // is missing.
         ConvertDetectSegToPlantSeg(Heap<uint8_t>(kForwardMapBytes).get(), nullptr, runs().get(), 8,
                                    DATA_CHANNEL_TYPE_ADAS);
         return int64_t{0};
       },
       0},
      {"ConvertDetectSegToPlantSeg(Heap<uint8_t>(kForwardMapBytes).get(), summary().get(), "
       "nullptr, 8, DATA_CHANNEL_TYPE_ADAS)",
       [=] {
         // The capacity promises 8 runs although there is no buffer for them, so the capacity
         // alone must not decide whether runs are written.
         ConvertDetectSegToPlantSeg(Heap<uint8_t>(kForwardMapBytes).get(), summary().get(), nullptr,
                                    8, DATA_CHANNEL_TYPE_ADAS);
         return int64_t{0};
       },
       0},
      {"ForwardPlanesWithoutMaps()",
       [=] { return static_cast<int64_t>(ForwardPlanesWithoutMaps()); }, 6},
      {"ForwardRunBytes(0)", [=] { return static_cast<int64_t>(ForwardRunBytes(0)); }, 0},
      {"ForwardRunBytes(-1)", [=] { return static_cast<int64_t>(ForwardRunBytes(-1)); }, 0},
      {"ForwardRunBytes(INT_MIN)", [=] { return static_cast<int64_t>(ForwardRunBytes(INT_MIN)); },
       0},
      // One run of 6 bytes fills the room.
      {"ForwardRunBytes(1)", [=] { return static_cast<int64_t>(ForwardRunBytes(1)); }, 6},
  };
  // Each row captures its own n by value, because the rows outlive the loop and are handed over
  // together at the end. The expected count comes from Cut: 0 below zero, the capacity above it.
  for (const int64_t n : BadCounts(Detect_Info_30k_::kCapacity)) {
    rows.push_back(
        {"ListCount<Detect_Info_30k_, qm::_QM_ALGINPUTOBJECT>(n, ConvertDetectObjToPlantObj) with "
         "n = " +
             std::to_string(n),
         [=] {
           return static_cast<int64_t>(
               ListCount<Detect_Info_30k_, qm::_QM_ALGINPUTOBJECT>(n, ConvertDetectObjToPlantObj));
         },
         Cut<Detect_Info_30k_>(n)});
  }
  for (const int64_t n : BadCounts(Track_Info_20k_::kCapacity)) {
    rows.push_back(
        {"ListCount<Track_Info_20k_, qm::_AD_OBJECT_DETECT>(n, ConvertTrackObjToPlantObj) with n "
         "= " +
             std::to_string(n),
         [=] {
           return static_cast<int64_t>(
               ListCount<Track_Info_20k_, qm::_AD_OBJECT_DETECT>(n, ConvertTrackObjToPlantObj));
         },
         Cut<Track_Info_20k_>(n)});
  }
  for (const int64_t n : BadCounts(BlindRegionObj_Info_20k_::kCapacity)) {
    rows.push_back(
        {"ListCount<BlindRegionObj_Info_20k_, qm::_QmBlindRegionObj>(n, "
         "ConvertBlindRegionObjToPlantObj) with n = " +
             std::to_string(n),
         [=] {
           return static_cast<int64_t>(ListCount<BlindRegionObj_Info_20k_, qm::_QmBlindRegionObj>(
               n, ConvertBlindRegionObjToPlantObj));
         },
         Cut<BlindRegionObj_Info_20k_>(n)});
  }
  for (const int64_t n : BadCounts(QM_FACE_LANDMARKS)) {
    rows.push_back({"LandmarkCount(n) with n = " + std::to_string(n),
                    [=] { return static_cast<int64_t>(LandmarkCount(n)); },
                    std::clamp<int64_t>(n, 0, QM_FACE_LANDMARKS)});
  }
  for (const int64_t n : BadCounts(qm::pipeline::kMaxFreeSpaceRegions)) {
    rows.push_back({"RegionCount(n) with n = " + std::to_string(n),
                    [=] { return static_cast<int64_t>(RegionCount(n)); },
                    std::clamp<int64_t>(n, 0, kMaxFreeSpaceRegions)});
  }
  // The signs are looked for among `count` objects, so a count must not exceed them.
  for (const int64_t n : {int64_t{0}, int64_t{-1}, int64_t{INT_MIN}, int64_t{11}}) {
    // Cut covers both outcomes for 11: the capacity if the record holds fewer signs, else 11
    // itself. The objects in SignCount number kCapacity + 1, so a larger count here or a smaller
    // capacity needs a look at that buffer as well.
    rows.push_back({"SignCount(n) with n = " + std::to_string(n),
                    [=] { return static_cast<int64_t>(SignCount(n)); }, Cut<Tsr_Info_1k>(n)});
  }
  ExpectRefusals(rows);
}

}  // namespace
}  // namespace entries
