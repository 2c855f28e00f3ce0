#include <gmock/gmock.h>

#include <cstring>
#include <memory>
#include <numeric>

#include "adas/debug_stream.h"
#include "src/common/detect_data.h"

namespace qm::pipeline {
namespace {

using testing::ElementsAre;

// The replay tool reads by byte position, so the tests do too.
template <typename Value, typename Record>
std::vector<Value> At(const Record& record, size_t offset, size_t count = 1) {
  std::vector<Value> values(count);
  std::memcpy(values.data(), reinterpret_cast<const uint8_t*>(&record) + offset,
              count * sizeof(Value));
  return values;
}

TEST(DebugStream, WritesTheHeaders) {
  _DataFrameInfo frame{};
  frame.nChannelKind = 1;
  frame.nFrameIndex = 77;
  frame.llTimeStamp = 1ull << 40;
  Net_Send_to_QmPlayer_Content_Info_1k_ header;
  FillNetSendContentInfo(&header, frame);
  EXPECT_THAT(At<uint32_t>(header, 0, 6), ElementsAre(0xDCBAABCD, 0x06010003, 0, 77, 77, 0x0101));
  EXPECT_THAT(At<uint64_t>(header, 24), ElementsAre(1ull << 40));
  EXPECT_THAT(At<uint8_t>(header, 44, 5), ElementsAre(1, 0, 0, 0, 21));
  std::vector<int> flags;
  for (int at = 49; at < 1024; ++at) {
    if (At<uint8_t>(header, at)[0] != 0) flags.push_back(at);
  }
  EXPECT_THAT(flags, ElementsAre(154, 256, 257, 268, 269, 276, 277, 278, 282, 390, 391));

  Buf_Info_64_ info{};
  FillBufInfo(&info, 8, 9, DATA_CHANNEL_TYPE_BSD_RIGHT_REAR);
  EXPECT_THAT(At<uint16_t>(info, 2, 13),
              ElementsAre(1, 1280, 720, 1024, 640, 256, 80, 512, 320, 128, 80, 8, 9));
}

TEST(DebugStream, DoublesBoxesAndStopsAtTheCapacity) {
  std::vector<_QM_ALGINPUTOBJECT> detections(200);
  detections[1] = {0, 4, 10.75f, 20, 30, 40, 0.5f, 0, {}, 0, {}, 0};
  const auto detected = std::make_unique<Detect_Info_30k_>();
  ConvertDetectObjToPlantObj(200, detections.data(), detected.get());
  EXPECT_THAT(At<int32_t>(*detected, 4), ElementsAre(119));
  EXPECT_THAT(At<int16_t>(*detected, 8 + 256, 8), ElementsAre(0, 4, 0, 0, 21, 40, 60, 80));
  EXPECT_THAT(At<float>(*detected, 8 + 256 + 168), ElementsAre(21.5f));

  std::vector<_AD_OBJECT_DETECT> objects(200);
  for (_AD_OBJECT_DETECT& object : objects) {
    object.nClass = 1029;
    object.nRight = 15;
    object.fLateral = 2;
  }
  objects[0].nClass = 1014;
  objects[1].nClass = 7;
  const auto tracked = std::make_unique<Track_Info_20k_>();
  ConvertTrackObjToPlantObj(200, objects.data(), tracked.get());
  EXPECT_THAT(At<int32_t>(*tracked, 4), ElementsAre(79));
  EXPECT_THAT(At<int16_t>(*tracked, 8 + 78 * 256 + 12), ElementsAre(30));
  EXPECT_THAT(At<float>(*tracked, 8 + 36), ElementsAre(2));

  Tsr_Info_1k signs{};
  ConvertTsrObjToPlantObj(200, objects.data(), &signs);
  EXPECT_THAT(At<int32_t>(signs, 0, 3), ElementsAre(10, 94, 109));
  EXPECT_THAT(At<int16_t>(signs, 44, 8), ElementsAre(10, 0, 0, 0, 30, 0, 94, 100));

  std::vector<_QmBlindRegionObj> beside(200);
  beside[0].tRef[7] = {1, 2, 3, 4, 5, 6};
  const auto regions = std::make_unique<BlindRegionObj_Info_20k_>();
  ConvertBlindRegionObjToPlantObj(200, beside.data(), regions.get());
  EXPECT_THAT(At<int32_t>(*regions, 4), ElementsAre(96));
  EXPECT_THAT(At<int32_t>(*regions, 8 + 192, 5), ElementsAre(2, 4, 6, 8, 12 << 16 | 10));
}

TEST(DebugStream, MovesThePiecesOfTheRoadRecord) {
  uint32_t words[1024];
  std::iota(std::begin(words), std::end(words), 0);
  __QM_ROAD_INFO road;
  std::memcpy(&road, words, sizeof road);
  __ARM_SECOND_ROAD_INFO_4k out{};
  ConvertAlg2ndRoadToPlantRoad(road, &out);
  EXPECT_THAT(At<uint32_t>(out, 4 * 116, 2), ElementsAre(116, 0));
  EXPECT_THAT(At<uint32_t>(out, 4 * 137, 2), ElementsAre(137, 0));
  EXPECT_THAT(At<uint32_t>(out, 1120, 2), ElementsAre(648 / 4, 1024 / 4));
  EXPECT_THAT(At<uint32_t>(out, 3680, 2), ElementsAre(3580 / 4, 0));
}

TEST(DebugStream, EncodesPlanesBottomUpUntilTheRunsAreUsedUp) {
  std::vector<uint8_t> maps(kSegDataBytes);
  for (const int cell :
       {127 * 256 + 254, 127 * 256 + 255, 3, kSegPlaneBytes + 9, kSegPlaneBytes + 11}) {
    maps[cell] = 1;
  }
  maps[4] = 2;
  Seg_Summary_Info_1k5 summary{};
  QmArmEncodePoint runs[3];
  ConvertDetectSegToPlantSeg(maps.data(), &summary, runs, 3, DATA_CHANNEL_TYPE_ADAS);
  EXPECT_THAT(At<uint16_t>(runs, 0, 9), ElementsAre(254, 127, 2, 3, 0, 1, 9, 0, 1));
  EXPECT_THAT(At<uint16_t>(summary, 6, 4), ElementsAre(256, 128, 6, 2));
  EXPECT_THAT(At<uint8_t>(summary, 52, 7), ElementsAre(1, 0, 'l', 'a', 'n', 'e', 0));
  EXPECT_THAT(At<uint32_t>(summary, 1292), ElementsAre(18));

  ConvertDetectSegToPlantSeg(maps.data(), &summary, runs, 3, DATA_CHANNEL_TYPE_BSD_RIGHT_REAR);
  EXPECT_THAT(At<uint16_t>(summary, 6, 3), ElementsAre(128, 80, 0));
  EXPECT_THAT(At<uint32_t>(summary, 1292), ElementsAre(0));
}

}  // namespace
}  // namespace qm::pipeline
