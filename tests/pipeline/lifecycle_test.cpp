/*
 * Starts, stops and feeds channels in good and bad conditions and checks what the layer delivers,
 * refuses, logs and still holds. The Lifecycle tests count pool blocks, open networks and worker
 * threads around starts and stops; the Intake tests follow frames into the first network and
 * through the queue. Failures are armed through `probe`, and hooks set in `in_callback_` run on
 * the workers. Results are read once the workers are settled or stopped.
 */
#include <atomic>
#include <cstdlib>
#include <future>
#include <opencv2/imgproc.hpp>
#include <set>
#include <thread>
#include <utility>

#include "platform/testing.h"
#include "sim/scene/device_files.h"
#include "sim/scene/scripted_networks.h"
#include "tests/pipeline/layer_rig.h"

namespace {

namespace probe = zq::platform::testing;

constexpr int kAllChannels = (1 << DATA_CHANNEL_COUNT) - 1 - (1 << DATA_CHANNEL_SURROUND);

// The callback runs on a worker, so one of these dies with each worker that has delivered.
struct WorkerMark {
  WorkerMark() { ++alive; }
  ~WorkerMark() { --alive; }
  static inline std::atomic<int> alive{0};
};

class Lifecycle : public LayerRig {
 protected:
  // All channels together ask for 28 networks, and the engine has 16 ids.
  void LeaveOutSecondaryModels() {
    // An empty path leaves the model out. Start() hands `config_` to the layer, so this has to run
    // before it.
    for (const QmPathSlot slot :
         {QM_PATH_TSR_MODEL, QM_PATH_FACE_LANDMARKS_MODEL, QM_PATH_EYE_LANDMARKS_MODEL,
          QM_PATH_FACE_VERIFICATION_MODEL, QM_PATH_DSM_SMOKE_MODEL, QM_PATH_DSM_CALL_MODEL,
          QM_PATH_DSM_BELT_MODEL, QM_PATH_PHONE_MODEL, QM_PATH_WHEEL_MODEL, QM_PATH_BELT_MODEL,
          QM_PATH_WATER_MODEL, QM_PATH_HEAD_BLUR_MODEL}) {
      config_.szPathName[slot][0] = '\0';
    }
  }

  static void ExpectNothingHeld() {
    // Holds when the channels are stopped and no test has a frame of its own alive; the block left
    // belongs to `frame_`.
    EXPECT_EQ(probe::LiveBlocks(), 1) << "only the rig's frame";
    EXPECT_EQ(probe::OpenNetworks(), 0);
  }
};

TEST_F(Lifecycle, AllTwentyChannelsRunStopAndRunAgain) {
  LeaveOutSecondaryModels();
  // A thread_local is built on a thread's first callback and destroyed when that thread ends, so
  // `alive` is the number of delivering workers that still exist.
  in_callback_ = [] { thread_local const WorkerMark mark; };
  for (int round = 0; round < 2; ++round) {
    delivered_.clear();
    ASSERT_EQ(Start(kAllChannels), 0);
    const int blocks = probe::LiveBlocks();
    ASSERT_EQ(Start(kAllChannels), 0);
    EXPECT_EQ(probe::LiveBlocks(), blocks) << "a second start leaves running channels alone";

    for (int channel = 0; channel < DATA_CHANNEL_COUNT; ++channel) {
      if (channel != DATA_CHANNEL_SURROUND) {
        EXPECT_EQ(Offer(channel, 0), 0);
      }
    }
    Settle();
    std::set<int> answered;
    for (const Delivered& call : delivered_) answered.insert(call.channel);
    EXPECT_EQ(answered.size(), 20u);
    // One mark per channel: no two channels share a worker.
    EXPECT_EQ(WorkerMark::alive, 20);

    for (int channel = 0; channel < DATA_CHANNEL_COUNT; ++channel) {
      EXPECT_EQ(QmObjectEventDetectChannelUnInit(channel), 0);
    }
    ExpectNothingHeld();
    // Zero right after the stops, without a wait, means that a stop returns after its worker has
    // ended.
    EXPECT_EQ(WorkerMark::alive, 0);
    EXPECT_EQ(Offer(DATA_CHANNEL_ADAS, 1), -1);
    QmObjectEventDetectUnInit();
  }
}

TEST_F(Lifecycle, AStartThatFailsAnywhereLeavesNothingOnceStoppedAndCanBeRetried) {
  constexpr int kFlags = Flag(DATA_CHANNEL_DSM) | Flag(DATA_CHANNEL_FISHEYE_FRONT) |
                         Flag(DATA_CHANNEL_CARGO) | Flag(DATA_CHANNEL_FISHEYE_LEFT);
  for (const auto call : {probe::Call::kGetBlock, probe::Call::kNetOpen}) {
    int good_calls = 0;
    for (;; ++good_calls) {
      // Lets `good_calls` calls through and fails the next: 0 hits the first call, 1 the second,
      // and so on until a start no longer reaches the failing one.
      probe::Fail(call, good_calls);
      const int result = Start(kFlags);
      probe::ClearFailures();
      if (result == 0) break;
      // The channels that could start run and take their frames; the others refuse them.
      const int running = QmGetRunningChannels();
      EXPECT_NE(running, kFlags);
      for (const int channel : {DATA_CHANNEL_DSM, DATA_CHANNEL_FISHEYE_FRONT, DATA_CHANNEL_CARGO,
                                DATA_CHANNEL_FISHEYE_LEFT}) {
        EXPECT_EQ(Offer(channel, 0), (running & Flag(channel)) != 0 ? 0 : -1) << channel;
      }
      Settle();
      // The channels are stopped but the layer is not closed, so the next pass retries on what the
      // failed start left.
      for (int channel = 0; channel < DATA_CHANNEL_COUNT; ++channel) {
        QmObjectEventDetectChannelUnInit(channel);
      }
      ExpectNothingHeld();
    }
    // Guards the sweep itself: at least 9 passes, with 0 to 8 good calls, must have failed before
    // a start succeeded.
    EXPECT_GE(good_calls, 9);
    EXPECT_EQ(Offer(DATA_CHANNEL_FISHEYE_LEFT, 0), 0);
    StopAll();
  }
}

// Forward, driver and cargo started in one call with a forward settings file that the layer
// refuses (a camera 3.2 m high, on a double-deck bus): the driver and cargo channels run and take
// their frames; the call says -1 and which run, and starts the forward one once its file is sound.
// (A failure of any other channel's start is swept in the test above.)
TEST_F(Lifecycle, AChannelThatCannotStartCostsOnlyItself) {
  constexpr int kFlags =
      Flag(DATA_CHANNEL_ADAS) | Flag(DATA_CHANNEL_DSM) | Flag(DATA_CHANNEL_CARGO);
  const std::string settings_file = config_.szPathName[QM_PATH_ADAS_SETTINGS];
  _QM_SETTINGS settings = sim::FactorySettings(scene_.rig);
  settings.fCameraHeight = 3200;
  sim::WriteDeviceFile(settings_file, {reinterpret_cast<const char*>(&settings), sizeof settings});
  EXPECT_EQ(Start(kFlags), -1);
  EXPECT_EQ(QmGetRunningChannels(), kFlags & ~Flag(DATA_CHANNEL_ADAS));
  for (const int channel : {DATA_CHANNEL_ADAS, DATA_CHANNEL_DSM, DATA_CHANNEL_CARGO}) {
    EXPECT_EQ(Offer(channel, 0), channel == DATA_CHANNEL_ADAS ? -1 : 0) << channel;
  }
  Settle();
  sim::WriteFactorySettings(settings_file, scene_.rig);
  // The same flags are passed again: the driver and cargo channels still run and are left alone,
  // and the forward one joins them.
  EXPECT_EQ(Start(kFlags), 0) << "the one that failed starts when tried again";
  EXPECT_EQ(QmGetRunningChannels(), kFlags);
  StopAll();
}

TEST_F(Lifecycle, TellsAStoppedChannelFromOneThatFailedToStart) {
  constexpr int kChannel = DATA_CHANNEL_CARGO;
  // Captures stdout around a single Offer(), so the pair holds its return value and exactly what
  // it printed.
  const auto refusal = [this] {
    testing::internal::CaptureStdout();
    const int result = Offer(kChannel, 0);
    return std::pair(result, testing::internal::GetCapturedStdout());
  };
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  StopAll();
  EXPECT_EQ(refusal(), std::pair(-1, std::string("g_bEndObjectEventDetect == NULL\n")));

  // The channel was stopped just before, so the different text below shows that the later event,
  // the failed start, decides the message.
  probe::Fail(probe::Call::kGetBlock, 0);
  EXPECT_EQ(Start(Flag(kChannel)), -1);
  probe::ClearFailures();
  EXPECT_EQ(refusal(), std::pair(-1, std::string("g_bInitSdk == NULL\n")));
}

TEST_F(Lifecycle, EachChannelLogsItsWorkerBeforeItsStages) {
  testing::internal::CaptureStdout();
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS) | Flag(DATA_CHANNEL_BSD_RIGHT_REAR)), 0);
  const std::string log = testing::internal::GetCapturedStdout();
  // The lines of channel 0 stand before those of channel 1, so the list also requires one channel
  // to be set up before the next.
  const char* const kInOrder[] = {
      "nDataChannel=0,nDetectSkipNum=1,nTrackSkipNum=1\n",
      "g_nStartChannel[0]=1,g_nStartChannel[1]=1,g_nStartChannel[2]=0,g_nStartChannel[3]=0\n",
      "nDataChannel=0,nDataChannelType=0\n",
      "QmCalibrationInit ok\n",
      "before QmLoadSettings\n",
      "nDataChannel=1,nDetectSkipNum=1,nTrackSkipNum=1\n",
      "nDataChannel=1,nDataChannelType=1\n",
      "pthread_create BsdDetectProcessThread ok\n",
      "nBsdDetectCropX=",
      "QmObjectEventDetectInit ok\n",
  };
  size_t at = 0;
  for (const char* text : kInOrder) {
    // Searching on from the last match accepts other output in between but fails when two lines
    // change places.
    const size_t found = log.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << " after " << log.substr(0, at);
    at = found;
  }
}

TEST_F(Lifecycle, ASharedDetectorServesItsLastUser) {
  scene_.figures = {{sim::Camera::kFisheyeLeft}};
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_FISHEYE_FRONT) | Flag(DATA_CHANNEL_FISHEYE_LEFT)), 0);
  EXPECT_EQ(probe::OpenNetworks(), 1);

  EXPECT_EQ(Offer(DATA_CHANNEL_FISHEYE_LEFT, 0), 0);
  // There is no Settle() before this stop: the left channel may still be working on its frame when
  // the other user of the detector goes.
  EXPECT_EQ(QmObjectEventDetectChannelUnInit(DATA_CHANNEL_FISHEYE_FRONT), 0);
  Play(DATA_CHANNEL_FISHEYE_LEFT, 0.04, 0.4);
  EXPECT_EQ(Last().nObjectNumber, 1);
  QmObjectEventDetectChannelUnInit(DATA_CHANNEL_FISHEYE_LEFT);
  ExpectNothingHeld();
}

TEST_F(Lifecycle, StartsAndStopsWhileAnotherThreadFeeds) {
  constexpr int kChannel = DATA_CHANNEL_PASSENGER_REAR;
  std::atomic<int> accepted{0};
  std::atomic<bool> done{false};
  // Offer() is called on this thread alone, so `frame_` has one user. A frame refused between
  // rounds is expected and merely not counted.
  std::thread feeder([&] {
    while (!done) {
      accepted += Offer(kChannel, 0) == 0;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (int round = 0; round < 10; ++round) {
    EXPECT_EQ(Start(Flag(kChannel)), 0);
    // Three more accepted frames show that the channel is up in this round, so StopAll() meets a
    // running feed.
    for (const int before = accepted; accepted < before + 3;) std::this_thread::yield();
    StopAll();
  }
  done = true;
  feeder.join();
  ExpectNothingHeld();
}

// A host that hands each capture over from two threads: the intake keeps the two apart, which the
// thread sanitizer sees.
TEST_F(Lifecycle, TwoHostThreadsFeedOneCamera) {
  constexpr int kChannel = DATA_CHANNEL_PASSENGER_REAR;
  constexpr int kCaptures = 200;
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  std::atomic<int> refused{0};
  const auto feed = [&refused] {
    // Each thread has a frame of its own, as `frame_` serves one thread. Both give capture n the
    // same count and stamp.
    zq::platform::PoolFrame frame(sim::kFrameWidth, sim::kFrameHeight);
    const _CarInfoInput car{50, {}};
    for (int capture = 1; capture <= kCaptures; ++capture) {
      frame->count = static_cast<uint64_t>(capture);
      frame->timestamp = SceneStampUs(capture * kFrameS);
      refused += QmObjectEventDetect(kChannel, frame.get(), &car) != 0;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  };
  std::thread first(feed), second(feed);
  first.join();
  second.join();
  Settle();
  EXPECT_EQ(refused, 0);
  // How many results come depends on timing, so the test asks for at least one.
  EXPECT_FALSE(delivered_.empty());
}

TEST_F(Lifecycle, ACallbackCannotStopItsOwnChannel) {
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_CARGO)), 0);
  int result = 0;
  // A stop waits for the channel's worker, which here would be waiting for itself, so the call has
  // to be refused. `result` is read after Play() has settled the workers.
  in_callback_ = [&] { result = QmObjectEventDetectChannelUnInit(DATA_CHANNEL_CARGO); };
  Play(DATA_CHANNEL_CARGO, 0, kFrameS);
  EXPECT_EQ(result, -1);
}

// A callback may ask which channels run, also while the host's thread is stopping the callback's
// own channel and waiting for its worker: the answer waits for no start or stop.
TEST_F(Lifecycle, ACallbackAsksWhichChannelsRunWhileItsOwnIsStopped) {
  constexpr int kChannel = DATA_CHANNEL_CARGO;
  ASSERT_EQ(Start(Flag(kChannel) | Flag(DATA_CHANNEL_DSM)), 0);
  std::promise<void> entered;
  std::atomic<bool> armed{true};
  int seen = -1;
  in_callback_ = [&] {
    // Lets the first callback through and sends later ones back, since a promise can be set only
    // once.
    if (!armed.exchange(false)) return;
    entered.set_value();
    // Until the stop, which waits for this callback, has marked the channel stopped.
    while (((seen = QmGetRunningChannels()) & Flag(kChannel)) != 0) std::this_thread::yield();
  };
  EXPECT_EQ(Offer(kChannel, 0), 0);
  // The stop must begin while the callback is running, so the test waits until it has been
  // entered.
  entered.get_future().wait();
  EXPECT_EQ(QmObjectEventDetectChannelUnInit(kChannel), 0);
  EXPECT_EQ(seen, Flag(DATA_CHANNEL_DSM));
}

TEST_F(Lifecycle, AWorkerOutlivesACallbackThatThrows) {
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_PASSENGER_FRONT)), 0);
  in_callback_ = [] { throw 1; };
  // Three frames meet the throwing hook. It runs before the result is recorded, so they leave
  // nothing in `delivered_`, and the one result counted below is the fourth frame's.
  Play(DATA_CHANNEL_PASSENGER_FRONT, 0, 3 * kFrameS);
  in_callback_ = nullptr;
  Play(DATA_CHANNEL_PASSENGER_FRONT, 3 * kFrameS, 4 * kFrameS);
  EXPECT_EQ(delivered_.size(), 1u);
}

TEST_F(Lifecycle, AProcessMayExitWithItsChannelsRunning) {
  const auto run = [this] {
    Start(Flag(DATA_CHANNEL_ADAS) | Flag(DATA_CHANNEL_BSD_RIGHT_REAR));
    Play(DATA_CHANNEL_ADAS, 0, 3 * kFrameS);
    // Not settled, so the frame may still be in work at the exit. std::exit does not unwind the
    // stack, so the rig's destructor does not stop the channels.
    Offer(DATA_CHANNEL_ADAS, 3 * kFrameS);
    std::exit(0);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

TEST_F(Lifecycle, RefusesBadArguments) {
  const _CarInfoInput car{};
  const _BsdWarnRegion region = {{{1, 1}}, {}, {}};
  const auto callback = [](int, _ObjectTrackEventResult*, void*) { return 0; };
  EXPECT_EQ(QmObjectEventDetectInit(nullptr, 1), -1);
  for (const int channel : {-1, 21}) {
    EXPECT_EQ(QmObjectEventDetect(channel, frame_.get(), &car), -1);
    EXPECT_EQ(QmObjectEventDetectChannelUnInit(channel), -1);
    EXPECT_EQ(QmSetAlgResultFuncCallback(channel, callback, nullptr), -1);
    EXPECT_EQ(QmSetBsdWarnRegion(&region, channel), -1);
    EXPECT_EQ(QmSetCalibrationStatus(1, channel), -1);
  }
  // With the channel running, a null frame or a null car is what gets refused, not a stopped
  // channel.
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_BSD_RIGHT_REAR)), 0);
  EXPECT_EQ(QmObjectEventDetect(DATA_CHANNEL_SURROUND, frame_.get(), &car), -1);
  EXPECT_EQ(QmObjectEventDetect(DATA_CHANNEL_BSD_RIGHT_REAR, nullptr, &car), -1);
  EXPECT_EQ(QmObjectEventDetect(DATA_CHANNEL_BSD_RIGHT_REAR, frame_.get(), nullptr), -1);
}

using Intake = LayerRig;

TEST_F(Intake, GivesEachNetworkItsWindowOfEveryNthFrame) {
  const cv::Rect whole(0, 0, 1280, 720), right(256, 80, 1024, 640), left(0, 80, 1024, 640);
  const struct {
    int channel;
    cv::Rect window;
    std::vector<cv::Size> sizes;  // The steps from the window to the first network's input.
    size_t one_in;
  } cases[] = {
      {0, whole, {{1024, 512}}, 3},  // one frame per 0.12 s
      {1, right, {{512, 320}}, 1},
      {2, {100, 0, 1080, 720}, {{768, 512}, {192, 128}}, 1},
      {3, whole, {{640, 320}}, 1},
      {4, whole, {{384, 256}}, 6},
      {5, {400, 0, 480, 720}, {{256, 384}}, 6},
      {6, left, {{512, 320}}, 1},
      {7, whole, {{320, 180}, {160, 96}}, 6},
      {8, whole, {{320, 192}}, 2},
      {10, whole, {{640, 320}}, 1},
      {11, whole, {{384, 256}}, 6},
      {12, whole, {{400, 224}}, 1},
      {13, whole, {{400, 224}}, 1},
      {14, whole, {{640, 320}}, 1},
      {15, whole, {{640, 320}}, 1},
      {16, right, {{512, 320}}, 1},
      {17, whole, {{640, 320}}, 1},
      {18, left, {{512, 320}}, 1},
      {19, whole, {{1024, 512}}, 1},
      {20, whole, {{1024, 512}}, 1},
  };
  cv::Mat seen;
  sim::ObserveInputs([&](const std::string&, const zq::platform::NetworkInput& input) {
    // Keeps the first input after each release(); those of later networks and frames are passed
    // over.
    if (!seen.empty()) return;
    // An NV12 picture starts with its luma plane, so `height` rows of bytes cover just that. The
    // clone does not depend on the network's buffer.
    seen = cv::Mat(input.height, input.width, CV_8UC1, const_cast<uint8_t*>(input.nv12)).clone();
  });
  // A view on the frame's memory, not a copy: what Offer() draws later shows through it.
  const cv::Mat luma(720, 1280, CV_8UC1, frame_.luma());

  for (const auto& [channel, window, sizes, one_in] : cases) {
    SCOPED_TRACE(channel);
    ASSERT_EQ(Start(Flag(channel)), 0);
    seen.release();
    delivered_.clear();
    frame_->count = 0;
    // With `one_in` = 3, frames 1 to 4 are offered at 0, 0.04, 0.08 and 0.12 s; frames 1 and 4
    // give results, the second stamped 3 * 40000 = 120000 us.
    Play(channel, 0, static_cast<double>(one_in + 1) * kFrameS);
    ASSERT_EQ(delivered_.size(), 2u);
    EXPECT_EQ(delivered_[0].result.nFrameId, 1u);
    EXPECT_EQ(delivered_[1].result.nFrameId, 1 + one_in);
    EXPECT_EQ(delivered_[1].result.nTimeStamp, one_in * 40'000);

    cv::Mat expected = luma(window);
    // Scaled step by step like the input, because going to 320x180 and then to 160x96 need not
    // give the pixels of a single resize.
    for (const cv::Size size : sizes) cv::resize(expected, expected, size);
    ASSERT_EQ(seen.size(), expected.size());
    EXPECT_LE(cv::norm(seen, expected, cv::NORM_INF), 3);
    StopAll();
  }
}

TEST_F(Intake, QueuesNothingThatItCouldNotScale) {
  constexpr int kChannel = DATA_CHANNEL_BSD_RIGHT_REAR;
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  zq::platform::PoolFrame small(1024, 640);
  const _CarInfoInput car{};
  EXPECT_EQ(QmObjectEventDetect(kChannel, small.get(), &car), -1);
  // The frame above is refused for its size, the next for an armed scaling error; neither may
  // leave an entry that reaches a worker.
  probe::Fail(probe::Call::kScale);
  EXPECT_EQ(Offer(kChannel, 0), -1);
  Settle();
  EXPECT_TRUE(delivered_.empty());
}

TEST_F(Intake, DropsTheThirdFrameAndRepeatsAResultWhileCalibrating) {
  constexpr int kChannel = DATA_CHANNEL_BSD_RIGHT_REAR;
  // The figure goes from 500 at 0 s to 700 at 1 s, so a fresh detection at 0.44 s would not have
  // the `nLeft` of 0.4 s.
  scene_.figures = {{sim::Camera::kRightRear, sim::Kind::kPerson, {{0, 500}, {1, 700}}}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, 0.4);
  delivered_.clear();

  std::promise<void> entered, go_on;
  bool first = true;
  in_callback_ = [&] {
    if (!std::exchange(first, false)) return;
    entered.set_value();
    go_on.get_future().wait();
  };
  // The hook holds the worker on 0.4 s, 0.44 s waits in the queue and 0.48 s is dropped, though
  // its offer returns 0 as well.
  for (const double t_s : {0.4, 0.44, 0.48}) EXPECT_EQ(Offer(kChannel, t_s), 0);
  // Calibration is switched on while the worker is held, so it applies before the queued frame is
  // dealt with. That frame gets the repeated result, while a new one is refused with -1.
  entered.get_future().wait();
  QmSetCalibrationStatus(1, kChannel);
  EXPECT_EQ(Offer(kChannel, 0.52), -1);
  go_on.set_value();
  Settle();

  ASSERT_EQ(delivered_.size(), 2u);
  EXPECT_DOUBLE_EQ(delivered_[1].t_s, 0.44);
  ASSERT_EQ(Last().nObjectNumber, 1);
  EXPECT_EQ(Last().objInfo[0].nLeft, delivered_[0].result.objInfo[0].nLeft);
}

}  // namespace
