// Loading and releasing, and what is left when the engine or the pool fails.

#include <gtest/gtest.h>

#include "platform/testing.h"
#include "src/detect/channel_profile.h"
#include "tests/detect/detector_rig.h"
#include "tests/detect/hand_layers.h"

namespace qm::detect {
namespace {

namespace faults = zq::platform::testing;
using faults::Call;

// Takes ids until GetCnnNetID gives a negative one, so the count is the number that were free. The
// taken ids go back through ClearCnnNetID before the comparison, or the next network in this
// process would find none. It therefore belongs only where no network is loaded.
testing::AssertionResult NothingIsHeld() {
  int free_ids = 0;
  while (GetCnnNetID() >= 0) ++free_ids;
  ClearCnnNetID(kCnnNetSlots);
  return testing::AssertionResult(free_ids == kCnnNetSlots && faults::LiveBlocks() == 0 &&
                                  faults::OpenNetworks() == 0)
         << free_ids << " free ids, " << faults::LiveBlocks() << " blocks, "
         << faults::OpenNetworks() << " open networks";
}

// Moves the failure one call further on each pass, from the first call of a kind to the
// twenty-fifth. A load that makes no more than `after` such calls succeeds and is released
// normally, so both ways out have to end with nothing held.
TEST(Network, UndoesALoadThatFailsAtAnyStep) {
  const HandNetwork model("any", {ClassValues({1})});
  for (const Call call : {Call::kGetBlock, Call::kBlockAddress, Call::kMap, Call::kNetSet,
                          Call::kNetGet, Call::kNetOpen, Call::kNetStart}) {
    int failed_loads = 0;
    for (int after = 0; after < 25; ++after) {
      QmObjectDetectBase network;
      network.QmSetModelPathName(model.path());
      faults::Fail(call, after);
      const bool failed = network.QmObjectDetectInit() != 0;
      // A load that succeeded has not met its failure yet. Left in place, it could strike the
      // release or the next pass.
      faults::ClearFailures();
      if (!failed) network.QmObjectDetectUnInit();
      failed_loads += failed;
      ASSERT_TRUE(NothingIsHeld()) << "call " << static_cast<int>(call) << " after " << after;
    }
    // Without this, a kind of call that the load never makes would pass the loop without one
    // failure tried.
    EXPECT_GT(failed_loads, 0) << static_cast<int>(call);
  }
}

// Indices 0 to 15 take the sixteen ids and index 16 is refused. Releasing network 3 frees one id,
// which network 16 then takes. If network 3 still remembered that id, its second release would
// close network 16 and leave 15 open.
TEST(Network, TheSeventeenthFailsUntilAnIdIsFree) {
  const HandNetwork model("any", {ClassValues({1})});
  {
    // The array lives in its own block so that its destructors have run before NothingIsHeld
    // counts.
    std::array<QmObjectDetectBase, 17> networks;
    for (size_t i = 0; i < networks.size(); ++i) {
      networks[i].QmSetModelPathName(model.path());
      EXPECT_EQ(networks[i].QmObjectDetectInit(), i < 16 ? 0 : -1) << i;
    }
    networks[3].QmObjectDetectUnInit();
    EXPECT_EQ(networks[16].QmObjectDetectInit(), 0);
    networks[3].QmObjectDetectUnInit();  // Must not close the id's new owner.
    EXPECT_EQ(faults::OpenNetworks(), 16);
  }
  EXPECT_TRUE(NothingIsHeld());
}

// The first layer sets all four bytes and the second rewrites the first two, where -0.5 counts as
// set and -1 as clear. The third has five values for a map of four bytes and must be passed over.
// The initial 9s show that every byte was written.
TEST(Network, LeavesTheLastMaskThatFits) {
  const HandNetwork model("masks", {ClassValues({4, 4, 4, 4}), ClassValues({-0.5, -1}),
                                    ClassValues({-4, -4, -4, -4, -4})});
  QmObjectDetectBase network;
  network.QmSetModelPathName(model.path());
  ASSERT_EQ(network.QmObjectDetectInit(), 0);
  HostFrame frame(64, 64);
  std::vector<uint8_t> map(4, 9);
  network.QmGetSegResult(network.Run(*frame.get()), map.data(), map.size());
  EXPECT_EQ(map, (std::vector<uint8_t>{1, 0, 1, 1}));
}

TEST(Detector, WithoutModelFilesEveryTypeStartsFindsNothingAndReleasesAll) {
  DetectorRig rig;
  for (int number = 0; number < DATA_CHANNEL_TYPE_COUNT; ++number) {
    SCOPED_TRACE(number);
    const auto type = static_cast<_DATA_CHANNEL_TYPE_>(number);
    ASSERT_EQ(rig.Init(type), 0);
    {
      ImageSize size = FindChannelProfile(type)->main_size;
      if (type == DATA_CHANNEL_TYPE_DSM) size = {768, 512};
      HostFrame frame(size.width, size.height);
      // Only the low 32 bits of the count reach nFrameIndex: 0x100000007 is reported as 7.
      frame->count = 0x100000007;
      EXPECT_EQ(rig.Process(frame.get()), 0);
      EXPECT_EQ(rig.data->tOutInfo.nFrameIndex, 7u);
      for (int i = 0; i < kMaxDetections; ++i) ASSERT_TRUE(HasEdges(rig.object(i), {})) << i;

      rig.detector.QmObjectDetectProcessUnInit();
      rig.detector.QmObjectDetectProcessUnInit();
      // The one block left is the host frame's own, which goes when this scope ends. The second
      // release before it must change nothing.
      EXPECT_EQ(faults::LiveBlocks(), 1);
      EXPECT_EQ(rig.Process(frame.get()), 0);
      EXPECT_EQ(rig.data->tOutInfo.nFrameIndex, 0u) << "a released detector writes nothing";
    }
    EXPECT_TRUE(NothingIsHeld());
  }
}

TEST(Detector, DoesNotStartWithoutEveryOneOfItsBlocks) {
  const HandNetwork model("any", {ClassValues({1})});
  DetectorRig rig;
  rig.detector.QmSetModelPathName(model.path());
  rig.detector.QmSetDsmCallDetectModelPathName(model.path());
  for (const auto type : {DATA_CHANNEL_TYPE_ADAS, DATA_CHANNEL_TYPE_DSM, DATA_CHANNEL_TYPE_BELT,
                          DATA_CHANNEL_TYPE_WATER}) {
    ASSERT_EQ(rig.Init(type), 0);
    // A start asks for at least as many blocks as it ends up holding, so every `after` below this
    // count makes one request fail. The first failing start also finds the detector running, and
    // must give up what the earlier start held.
    const int blocks = faults::LiveBlocks();
    for (int after = 0; after < blocks; ++after) {
      faults::Fail(Call::kGetBlock, after);
      EXPECT_EQ(rig.Init(type), -1) << type << " after " << after;
      EXPECT_TRUE(NothingIsHeld()) << type << " after " << after;
    }
  }
}

// The main model loads and the second one does not, so the start has to close a network that is
// already open.
TEST(Detector, DoesNotStartWithAModelThatTheEngineRefuses) {
  ASSERT_TRUE(zq::platform::ReplaceFile("/tmp/broken.model", "no such network\n"));
  const HandNetwork model("any", {ClassValues({1})});
  DetectorRig rig;
  rig.detector.QmSetModelPathName(model.path());
  rig.detector.QmSetTsrModelPathName("/tmp/broken.model");
  EXPECT_EQ(rig.Init(DATA_CHANNEL_TYPE_ADAS), -1);
  EXPECT_TRUE(NothingIsHeld());
}

TEST(Detector, AFailedRunShowsNeitherObjectsNorLanesOfTheFrameBefore) {
  BoxLayers net = BoxLayers::Forward().Put({20, 20, 1});
  Set(net.layers.back(), 1, 0, 0, 4);
  const HandNetwork model("forward", net.layers);
  DetectorRig rig;
  rig.detector.QmSetModelPathName(model.path());
  ASSERT_EQ(rig.Init(DATA_CHANNEL_TYPE_ADAS), 0);
  HostFrame frame(1024, 512);

  // Each round begins with a good run, so that there is an object and a lane cell that the failed
  // run could leave behind.
  for (const Call call : {Call::kNetSet, Call::kNetProc, Call::kNetGet}) {
    rig.Process(frame.get());
    EXPECT_EQ(rig.objects(), 1);
    // Plane 1 begins 256 * 128 = 32768 cells in, so this is its cell (0, 0), the one set to 4
    // above.
    EXPECT_EQ(rig.data->SegData[256 * 128], 1);
    // Fifteen get calls succeed before the failing one, so that run breaks off with part of its
    // output already fetched.
    faults::Fail(call, call == Call::kNetGet ? 15 : 0);
    rig.Process(frame.get());
    EXPECT_EQ(rig.objects(), 0);
    EXPECT_EQ(rig.data->SegData[256 * 128], 0);
  }
}

TEST(Detector, AFailedRunShowsNoHeadsOfTheFrameBefore) {
  Layer mask = MakeLayer("head_seg", 1, 160, 320, -4);
  Set(mask, 0, 100, 50, 4);
  const HandNetwork model("heads", {mask});
  DetectorRig rig;
  rig.detector.QmSetModelPathName(model.path());
  ASSERT_EQ(rig.Init(DATA_CHANNEL_TYPE_HEAD_BLUR), 0);
  HostFrame frame(640, 320);

  for (const Call call : {Call::kNetSet, Call::kNetProc, Call::kNetGet}) {
    rig.Process(frame.get());
    // Cell (100, 50) of a mask 320 cells wide, the only one set in the layer.
    EXPECT_EQ(rig.data->SegData[50 * 320 + 100], 1);
    faults::Fail(call);
    rig.Process(frame.get());
    EXPECT_EQ(rig.data->SegData[50 * 320 + 100], 0) << static_cast<int>(call);
  }
}

TEST(Detector, KeepsItsBlindSpotSettingsOverARestart) {
  // A model without the car plane, and a score that only the lowered threshold lets through.
  const HandNetwork model("fisheye", BoxLayers::Plain(640, 320, 2, 2).Put({9, 9, 1, 0.375}).layers);
  DetectorRig rig;
  rig.detector.QmSetModelPathName(model.path());
  ASSERT_EQ(rig.Init(DATA_CHANNEL_TYPE_FISHEYE_LEFT), 0);
  HostFrame frame(640, 320);

  // Both settings are stored at once but read at a start: the running detector still drops the
  // score of 0.375, and the restarted one, with 0.3 as its threshold, lets it through. The release
  // in between must not reset them.
  rig.detector.SetBsdCarDetect(false);
  rig.detector.SetFishBsdConfValue(0.3f);
  rig.Process(frame.get());
  EXPECT_EQ(rig.objects(), 0) << "not before the next start";

  rig.detector.QmObjectDetectProcessUnInit();
  ASSERT_EQ(rig.Init(DATA_CHANNEL_TYPE_FISHEYE_LEFT), 0);
  rig.Process(frame.get());
  ASSERT_EQ(rig.objects(), 1);
  EXPECT_EQ(rig.object(0).nClass, 6);
}

}  // namespace
}  // namespace qm::detect
