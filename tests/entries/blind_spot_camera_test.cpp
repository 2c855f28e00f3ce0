// What the single-camera blind-spot tracker refuses: missing records and maps of a size it cannot
// hold. Maps and outputs are exactly as large as the header says.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "adas/blind_spot_camera.h"
#include "tests/entries/refusal.h"

namespace entries {
namespace {

using qm::_DaxSegDataPointer;
using qm::_QM_PARAS;
using qm::kMaxDetections;
using namespace qm::trackers;

// The largest map that the tracker accepts. The tests go beyond each limit and also run at exactly
// this size.
constexpr int kMaxMapWidth = 1280;
constexpr int kMaxMapHeight = 720;

// Three equal quadrilaterals, each covering the whole 640 by 360 working image, so that no
// detection inside the image is lost for lying outside a region.
constexpr _QmBsdRegion kWholeImage = {{{{0, 0}, {640, 0}, {640, 360}, {0, 360}},
                                       {{0, 0}, {640, 0}, {640, 360}, {0, 360}},
                                       {{0, 0}, {640, 0}, {640, 360}, {0, 360}}}};

/// Every plane of the given size, each its own allocation of exactly width x height bytes.
struct Maps {
  Maps(int width, int height, uint8_t value) {
    // The width is widened before the multiplication, so the product is not computed in int.
    for (auto& plane : planes) plane.assign(static_cast<size_t>(width) * height, value);
  }
  // The pointers lead into `planes`, so the Maps object has to outlive every call that is given
  // them.
  _DaxSegDataPointer Pointers() {
    _DaxSegDataPointer maps{};
    for (int i = 0; i < _DaxSegDataPointer::kSlots; ++i) maps.pPlane[i] = planes[i].data();
    return maps;
  }
  std::array<std::vector<uint8_t>, _DaxSegDataPointer::kSlots> planes;
};

/// A frame's detections, spread over the working image and beyond it.
std::unique_ptr<_QM_PARAS> Detections(uint32_t index, int32_t count) {
  // All kMaxDetections records are filled whatever `count` says, so a test can give a count that
  // is too large or negative without changing the records.
  auto frame = std::make_unique<_QM_PARAS>();
  frame->nFrameIndex = index;
  frame->nObjectNum = count;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // The first nine boxes take their left edge from this list forwards and their top edge
  // backwards, which pairs unlike extremes: box 1 has left -1 and top infinity. At 1e9
  // neighbouring floats are 64 apart, so adding 30 changes nothing and that box has no width,
  // while an infinite edge stays infinite.
  const float edges[] = {-1e9f, -1, 0, 320, 639, 640, 1e9f, kInf, -kInf};
  for (int i = 0; i < kMaxDetections; ++i) {
    qm::_QM_ALGINPUTOBJECT& d = frame->mDetectArrObj[i];
    // Every third record is of class 16; the others run through classes 0 to 3.
    d.nClass = static_cast<int16_t>(i % 3 == 0 ? 16 : i % 4);
    d.fLeft = i < 9 ? edges[i] : static_cast<float>(8 * i % 600);
    d.fTop = i < 9 ? edges[8 - i] : static_cast<float>(4 * i % 300);
    d.fRight = d.fLeft + 30;
    d.fBottom = d.fTop + 50;
  }
  return frame;
}

/// Tracks two frames and checks the count that QmGetTrackObjInfo gives, stores and writes.
int64_t TrackTwice(QmMultBsdCameraInterFace& camera, const _QM_PARAS* frame0,
                   const _QM_PARAS* frame1, _DaxSegDataPointer* maps, const _QmBsdRegion* region) {
  // Sized to exactly the most objects the output may hold. The count starts at -1, so a tracker
  // with nothing to report still has to write a 0; if it returned 0 and left the count alone, the
  // two would differ and the answer would be -1. The second frame's answer is the one judged.
  std::vector<_QmMulCamObjInfo> objects(kMaxOutputObjects);
  int count = -1, returned = -1;
  for (const _QM_PARAS* frame : {frame0, frame1}) {
    camera.QmSetCameraDataInfo(frame, maps, region, 0);
    returned = camera.QmGetTrackObjInfo(objects.data(), &count);
  }
  return returned == count && count >= 0 && count <= kMaxOutputObjects ? count : -1;
}

TEST(BlindSpotCameraEntries, RefuseMapsItCannotHold) {
  // Each row is a label, a call and the answer expected from it. The calls run in ExpectRefusals,
  // after the loops have ended, which is why the configurations below are captured by value.
  std::vector<Refusal> rows;
  rows.push_back({"QmInitial(camera, NULL)",
                  [] {
                    QmMultBsdCameraInterFace camera;
                    return int64_t{camera.QmInitial(kFrontFisheyeCamera, nullptr)};
                  },
                  0});
  for (const bool of_width : {true, false}) {
    // One dimension at a time goes wrong while the other keeps its value from the whole-frame
    // configuration, so a refusal can be put down to that dimension.
    for (const int64_t bad : BadCounts(of_width ? kMaxMapWidth : kMaxMapHeight)) {
      _BSDConfig config = kWholeFrameBsdConfig;
      (of_width ? config.nSegWidth : config.nSegHeight) = static_cast<int32_t>(bad);
      rows.push_back({"QmInitial with maps " + std::to_string(config.nSegWidth) + " x " +
                          std::to_string(config.nSegHeight),
                      [config] {
                        QmMultBsdCameraInterFace camera;
                        // The sum keeps the outcomes apart: 0 is a refusal that holds nothing, 1
                        // an accepted start without a map, and 2 a refusal that still keeps one.
                        const int answer = camera.QmInitial(kRightFisheyeCamera, &config);
                        // Refused, it holds nothing.
                        return answer + (camera.QmGetSeg() == nullptr ? 0 : 2);
                      },
                      0});
    }
  }
  // NaN has a row of its own because every ordering comparison with it is false: a test for scale
  // <= 0 would let it through.
  for (const float scale : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()}) {
    for (const bool across : {true, false}) {
      _BSDConfig config = kWholeFrameBsdConfig;
      (across ? config.fScaleX : config.fScaleY) = scale;
      rows.push_back({std::string("QmInitial with a scale ") + (across ? "across " : "down ") +
                          std::to_string(scale),
                      [config] {
                        QmMultBsdCameraInterFace camera;
                        const int answer = camera.QmInitial(kRightFisheyeCamera, &config);
                        return answer + (camera.QmGetSeg() == nullptr ? 0 : 2);
                      },
                      0});
    }
  }
  ExpectRefusals(rows);
}

TEST(BlindSpotCameraEntries, CallsWithMissingRecordsDoNothing) {
  // `null` picks the record to leave out: 1 the frames, 2 the maps, 3 the region, and 0 none.
  // Everything else is the same in each case, so a difference in the answer comes from the missing
  // record.
  const auto tracked = [](int null) {
    QmMultBsdCameraInterFace camera;
    camera.QmInitial(kFrontFisheyeCamera, &kWholeFrameBsdConfig);
    Maps maps(160, 80, 1);
    _DaxSegDataPointer pointers = maps.Pointers();
    const auto frame0 = Detections(0, 10), frame1 = Detections(1, 10);
    return TrackTwice(camera, null == 1 ? nullptr : frame0.get(),
                      null == 1 ? nullptr : frame1.get(), null == 2 ? nullptr : &pointers,
                      null == 3 ? nullptr : &kWholeImage);
  };
  std::vector<Refusal> rows = {
      // With every record the same frames give objects, so that the rows below can fail.
      {"QmSetCameraDataInfo(frame, maps, region) tracks some",
       [=] { return int64_t{tracked(0) > 0}; }, 1},
      {"QmSetCameraDataInfo(NULL, maps, region)", [=] { return tracked(1); }, 0},
      {"QmSetCameraDataInfo(frame, NULL, region)", [=] { return tracked(2); }, 0},
      {"QmSetCameraDataInfo(frame, maps, NULL)", [=] { return tracked(3); }, 0},
      {"QmGetTrackObjInfo(NULL, &count)",
       [] {
         QmMultBsdCameraInterFace camera;
         camera.QmInitial(kFrontFisheyeCamera, &kWholeFrameBsdConfig);
         int count = -1;
         // The count has to keep its -1 when there is nowhere to put the objects. A changed count
         // adds 2 and fails the row.
         return camera.QmGetTrackObjInfo(nullptr, &count) + (count == -1 ? 0 : 2);
       },
       0},
      {"QmGetTrackObjInfo(objects, NULL)",
       [] {
         QmMultBsdCameraInterFace camera;
         camera.QmInitial(kFrontFisheyeCamera, &kWholeFrameBsdConfig);
         std::vector<_QmMulCamObjInfo> objects(kMaxOutputObjects);
         return int64_t{camera.QmGetTrackObjInfo(objects.data(), nullptr)};
       },
       0},
      {"QmGetCurbFitInfo(NULL)",
       [] {
         QmMultBsdCameraInterFace camera;
         camera.QmInitial(kFrontFisheyeCamera, &kWholeFrameBsdConfig);
         return int64_t{camera.QmGetCurbFitInfo(nullptr)};
       },
       0},
      {"QmInitialCamera(NULL)",
       [] {
         QmMultBsdCameraInterFace camera;
         // Called both before and after the start, as the tracker's state differs between the two.
         // The row has no result to compare; it shows that both calls return.
         camera.QmInitialCamera(nullptr);
         camera.QmInitial(kFrontFisheyeCamera, &kWholeFrameBsdConfig);
         camera.QmInitialCamera(nullptr);
         return 0;
       },
       0},
  };
  for (const int null : {0, 1}) {
    rows.push_back({"QmWorldToImg with argument " + std::to_string(null + 1) + " null",
                    [null] {
                      QmMultBsdCameraInterFace camera;
                      camera.QmInitial(kFrontFisheyeCamera, &kWholeFrameBsdConfig);
                      const float world[2] = {1000, 500};
                      // The -7s are marks. With the input missing, the output must still hold
                      // them; with the output missing, the array was never passed on, and the row
                      // shows that the call returns.
                      float image[2] = {-7, -7};
                      camera.QmWorldToImg(null == 0 ? nullptr : world, null == 1 ? nullptr : image);
                      return int64_t{image[0] == -7 && image[1] == -7 ? 0 : 1};
                    },
                    0});
  }
  // A release has to be harmless on a tracker that never started and on one already released.
  // Afterwards no map may be left to hand out.
  rows.push_back({"QmUnInitial before QmInitial and twice after it",
                  [] {
                    QmMultBsdCameraInterFace camera;
                    camera.QmUnInitial();
                    camera.QmInitial(kFrontFisheyeCamera, &kWholeFrameBsdConfig);
                    camera.QmUnInitial();
                    camera.QmUnInitial();
                    return int64_t{camera.QmGetSeg() == nullptr ? 0 : 1};
                  },
                  0});
  // Before QmInitial there is nothing to track.
  rows.push_back({"every call before QmInitial",
                  [] {
                    QmMultBsdCameraInterFace camera;
                    Maps maps(160, 80, 1);
                    _DaxSegDataPointer pointers = maps.Pointers();
                    const auto frame = Detections(0, 10);
                    __QM_NPU_CURB_POINT_INFO curbs;
                    const float world[2] = {1000, 500};
                    float image[2];
                    camera.QmWorldToImg(world, image);
                    // TrackTwice gives 0 here only if the tracker writes a count of 0 even though
                    // it was never started, since an untouched count would still be -1.
                    return TrackTwice(camera, frame.get(), frame.get(), &pointers, &kWholeImage) +
                           camera.QmGetCurbFitInfo(&curbs) + (camera.QmGetSeg() ? 2 : 0);
                  },
                  0});
  ExpectRefusals(rows);
}

// A detection count beyond the frame's 80 records is cut to them; any box, and maps of any size
// the tracker takes, stay within the maps and the 32 objects of the output.
TEST(BlindSpotCameraEntries, AnyDetectionsStayWithinMapsAndOutput) {
  struct Case {
    int width, height;
    int32_t detections;
    int camera;
  };
  // The first rows vary the map, from a single cell up to the largest size allowed. The others
  // keep it at 160 by 80 and vary the count, from one record too many to both ends of the int32_t
  // range.
  const Case cases[] = {
      {1, 1, kMaxDetections, kFrontFisheyeCamera},
      {2, 3, kMaxDetections, kRightFisheyeCamera},
      {13, 13, kMaxDetections, kLeftRearCamera},
      {kMaxMapWidth, kMaxMapHeight, kMaxDetections, kLeftFisheyeCamera},
      {160, 80, kMaxDetections + 1, kFrontFisheyeCamera},
      {160, 80, -1, kFrontFisheyeCamera},
      {160, 80, std::numeric_limits<int32_t>::max(), kRightFisheyeCamera},
      {160, 80, std::numeric_limits<int32_t>::min(), kLeftRearCamera},
  };
  std::vector<Refusal> rows;
  for (const Case& c : cases) {
    rows.push_back({"tracking " + std::to_string(c.detections) + " detections over maps " +
                        std::to_string(c.width) + " x " + std::to_string(c.height) + ", camera " +
                        std::to_string(c.camera),
                    [c] {
                      QmMultBsdCameraInterFace camera;
                      _BSDConfig config = kWholeFrameBsdConfig;
                      config.nSegWidth = c.width;
                      config.nSegHeight = c.height;
                      // A successful start answers 1. The -2 tells a configuration that was
                      // unexpectedly refused from a failure in tracking, which gives -1.
                      if (camera.QmInitial(c.camera, &config) != 1) return int64_t{-2};
                      // Filled with ones and of exactly the configured size, so a read past the
                      // last row or column leaves the allocation.
                      Maps maps(c.width, c.height, 1);
                      _DaxSegDataPointer pointers = maps.Pointers();
                      const auto frame0 = Detections(0, c.detections);
                      const auto frame1 = Detections(1, c.detections);
                      // How many objects come out is left open. A count outside 0 to
                      // kMaxOutputObjects, or one that differs from the returned value, arrives as
                      // -1 and becomes the row's answer.
                      const int64_t tracked =
                          TrackTwice(camera, frame0.get(), frame1.get(), &pointers, &kWholeImage);
                      auto curbs = std::make_unique<__QM_NPU_CURB_POINT_INFO>();
                      const int chains = camera.QmGetCurbFitInfo(curbs.get());
                      return tracked >= 0 && chains >= 0 && chains <= 4 ? 0 : tracked;
                    },
                    0});
  }
  ExpectRefusals(rows);
}

}  // namespace
}  // namespace entries
