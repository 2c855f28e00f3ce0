// What the algorithm layer's entries answer to arguments that they cannot use, called as a host
// would call them, and again with the channels or the surround view running where that changes the
// way to the refusal. The device has no model files, so the channels run without networks.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "adas/layer.h"
#include "tests/entries/refusal.h"

namespace entries {
namespace {

// The highest valid channel number. BadChannels starts just above it, so channels added to the
// enumeration move the border without a change here.
constexpr int kLastChannel = DATA_CHANNEL_COUNT - 1;
// A complete flag word, 1 << 9, and not a channel number. It goes to With as it is and must not be
// passed through Flag.
constexpr int kSurroundViewFlag = 0x200;
constexpr int64_t kNotSetUp = 1000;  // never an entry's answer
// The Zq entries take the provider they are meant for as an extra argument. kLayer addresses this
// layer, so a refusal comes from the other arguments; kOtherProvider is used where the provider
// itself is the reason.
constexpr unsigned kLayer = QM_ALGORITHM_ID;
constexpr unsigned kOtherProvider = 2;
constexpr int kManualMode = 0;
constexpr int kSearchMode = 1;

// Real callbacks for the rows about bad channels. With a null callback the entry would refuse for
// that reason, and the channel number would go untested.
int NoResult(int, _ObjectTrackEventResult*, void*) { return 0; }
int NoPicture(int, _ObjectTrackEventResult*, _HD_VIDEO_FRAME*, void*) { return 0; }

/// Data channels that do not exist.
std::vector<int64_t> BadChannels() { return {-1, kLastChannel + 1, INT_MAX}; }

/// Four 1280 x 720 NV12 camera frames on the heap; `missing` leaves one out of the array.
struct Frames {
  static constexpr uint32_t kWidth = 1280, kHeight = 720;

  // The default of -1 equals none of the indices 0 to 3, so Frames() has all four pointers set,
  // while Frames(2) has a null pointer in the third place.
  explicit Frames(int missing = -1) {
    for (int i = 0; i < 4; ++i) {
      // NV12 takes one byte of brightness for each pixel and half as much again for colour: 1280 x
      // 720 = 921,600 plus 460,800, together 1,382,400 bytes.
      pixels[i] = Heap<uint8_t>(kWidth * kHeight * 3 / 2);
      frame[i] = {};
      frame[i].sign = HD_VIDEO_FRAME_SIGN;
      frame[i].pxlfmt = HD_VIDEO_PXLFMT_YUV420;
      frame[i].width = kWidth;
      frame[i].height = kHeight;
      // Both planes have the same line length. The colour plane has half as many samples across,
      // but two interleaved bytes for each, which comes to 1,280 bytes again.
      frame[i].loff[0] = frame[i].loff[1] = kWidth;
      // Sets only the virtual address; the physical ones stay zero from the initialisation above.
      // To a channel that looks for its pixels in the frame pool, these are foreign memory.
      frame[i].vir_addr = pixels[i].get();
      // The pointers lead into this object's own `frame` array. A moved Frames would still point
      // into the old one, so it is used in place, as a temporary that lives until the call it is
      // passed to has returned.
      pointers[i] = i == missing ? nullptr : &frame[i];
    }
  }

  // Owns the pixels that the descriptors in `frame` refer to. The entries receive `pointers`, so
  // the three arrays have to live equally long.
  std::unique_ptr<uint8_t[]> pixels[4];
  _HD_VIDEO_FRAME frame[4];
  _HD_VIDEO_FRAME* pointers[4];
};

/// A camera installation that the blind-spot calibration accepts.
std::unique_ptr<_CameraCalibration[]> Installation() {
  // Fills in a height, a focal length and a pixel size so that the camera is not the reason for a
  // refusal. The rows that leave out another argument would otherwise give -1 whether or not the
  // entry looks at that argument.
  auto camera = Heap<_CameraCalibration>();
  camera[0].fCameraHeight = 1500;
  camera[0].fCameraFocus = 4;
  camera[0].fCameraDx = 0.003f;
  return camera;
}

std::unique_ptr<_CalibrationPoint[]> ImageCentre() {
  auto point = Heap<_CalibrationPoint>();
  // Half of 1280 x 720 in each direction, the size of the frames above.
  point[0] = {640, 360};
  return point;
}

/// Runs `call` once the channels of `flags` run, or the surround view is set up.
template <typename Call>
int64_t With(int flags, Call call) {
  // The configuration lives until this function returns, so it is still there while `call` runs.
  // Nothing here stops the channels again: they go on running afterwards, and a row that needs
  // them stopped must not share its state with a row that came through With.
  auto config = Heap<_ObjectEventDetectConfig>();
  // The bound of 256 keeps the name inside its field, terminating zero included. It is the only
  // path that is filled in.
  std::snprintf(config[0].szPathName[QM_PATH_CAMERA_INTRINSICS], 256, "camera.txt");
  // A failed start answers kNotSetUp instead of -1. Most rows expect -1, so passing on the error
  // of the start would make them pass without the entry under test ever being called.
  if (QmObjectEventDetectInit(config.get(), flags) != 0) return kNotSetUp;
  return call();
}

/// As a host does before it calibrates.
template <typename Call>
int64_t WithSurroundView(Call call) {
  // Hands over the flag word directly, since the surround view is switched on by a bit of its own
  // and not by a channel number.
  return With(kSurroundViewFlag, call);
}

// One bit for each channel, so that channel 3 gives 8. It is meant for small, valid channel
// numbers; the values from BadChannels must not go through it, as shifting by -1 or by INT_MAX is
// undefined.
constexpr int Flag(int channel) { return 1 << channel; }

/// How many frames a running channel takes that no 32-bit frame pool can hold: more than 4 GiB of
/// NV12, also where a 32-bit product of the sides wraps round to a small size. They are offered at
/// addresses spread over the whole 32-bit range, so some fall into the pool's own blocks.
int64_t HugeFramesTaken(int channel) {
  // Several sizes become small in 32 bits. 65536 x 65536 wraps to 0, 65536 x 65537 to 65,536, and
  // UINT32_MAX squared to 1. 43691 x 65536 still fits, but with the colour plane it is
  // 4,295,000,064 bytes, which wraps to 32,768. The last kind slips past a check that looks at the
  // product of the sides alone, so the size must be computed in 64 bits throughout.
  constexpr uint32_t kSizes[][2] = {{65536, 65536},  {65536, 65537},          {43691, 65536},
                                    {65536, 131072}, {131072, 65536},         {0x80000000, 2},
                                    {4, 0x40000000}, {UINT32_MAX, UINT32_MAX}};
  // 16 MiB, which gives 256 addresses for each of the eight sizes and 2,048 calls in all. A
  // smaller step would hit more places in the pool, but takes longer in proportion.
  constexpr uint64_t kStep = uint64_t{1} << 24;
  const _CarInfoInput car{};
  int64_t taken = 0;
  for (const auto& [width, height] : kSizes) {
    // The counter needs its 64 bits. A 32-bit one would wrap from 0xFF000000 back to 0, never
    // exceed UINT32_MAX, and the loop would not end.
    for (uint64_t address = 0; address <= UINT32_MAX; address += kStep) {
      _HD_VIDEO_FRAME frame{};
      frame.sign = HD_VIDEO_FRAME_SIGN;
      frame.pxlfmt = HD_VIDEO_PXLFMT_YUV420;
      // The line lengths equal the width, so the frame is consistent in itself and cannot be
      // refused for lines that are shorter than the picture. What remains wrong with it is its
      // size.
      frame.width = frame.loff[0] = frame.loff[1] = width;
      frame.height = height;
      frame.phy_addr[0] = static_cast<uint32_t>(address);
      // The colour plane follows the brightness directly, as in a real frame. The sum is formed in
      // 64 bits and then cut to 32: for 65536 x 65536 both planes end up at the same address, so
      // the two addresses look close together although the planes are 4 GiB apart.
      frame.phy_addr[1] = static_cast<uint32_t>(address + uint64_t{width} * height);
      // Adds 1 for each answer other than -1, so the total counts any acceptance, whatever value
      // the entry uses for it. The row expects 0.
      taken += QmObjectEventDetect(static_cast<unsigned>(channel), &frame, &car) != -1;
    }
  }
  return taken;
}

// Three groups of rows: calls without any set-up, the same kind of calls with a channel running,
// and a loop over channel numbers that do not exist. The second group matters because a stopped
// channel can answer -1 before it looks at its arguments, which would hide a missing check.
TEST(LayerEntries, RefuseWhatTheyCannotUseForChannels) {
  // Each call gets new, zero-filled objects of its own, so no entry sees what another one has
  // written, and a row that leaves out one pointer has valid memory behind the others.
  const auto config = [] { return Heap<_ObjectEventDetectConfig>(); };
  const auto frame = [] { return Heap<_HD_VIDEO_FRAME>(); };
  const auto car = [] { return Heap<_CarInfoInput>(); };
  std::vector<Refusal> rows = {
      {"QmObjectEventDetectInit(nullptr, 1)",
       [=] { return static_cast<int64_t>(QmObjectEventDetectInit(nullptr, 1)); }, -1},
      // Every channel; the bits that name none are left alone.
      {"QmObjectEventDetectInit(config().get(), -1)",
       [=] { return static_cast<int64_t>(QmObjectEventDetectInit(config().get(), -1)); }, 0},
      {"QmObjectEventDetect(0, nullptr, car().get())",
       [=] { return static_cast<int64_t>(QmObjectEventDetect(0, nullptr, car().get())); }, -1},
      {"QmObjectEventDetect(0, frame().get(), nullptr)",
       [=] { return static_cast<int64_t>(QmObjectEventDetect(0, frame().get(), nullptr)); }, -1},
      {"QmObjectEventDetect(UINT_MAX, frame().get(), car().get())",
       [=] {
         // The channel parameter is unsigned, so UINT_MAX is also what a host passes with a
         // channel of -1. A check for the upper limit alone has to catch both.
         return static_cast<int64_t>(QmObjectEventDetect(UINT_MAX, frame().get(), car().get()));
       },
       -1},
      {"QmSetAlgResultFuncCallback(0, nullptr, nullptr)",
       [=] { return static_cast<int64_t>(QmSetAlgResultFuncCallback(0, nullptr, nullptr)); }, -1},
      {"QmSetFishUndistortOutFuncCallback(0, 1, nullptr, nullptr)",
       [=] {
         return static_cast<int64_t>(QmSetFishUndistortOutFuncCallback(0, 1, nullptr, nullptr));
       },
       -1},
      {"QmSetAlgLaneLineFuncCallback(nullptr, nullptr)",
       [=] { return static_cast<int64_t>(QmSetAlgLaneLineFuncCallback(nullptr, nullptr)); }, -1},
      {"QmSetFaceFeatureFuncCallback(nullptr, nullptr)",
       [=] { return static_cast<int64_t>(QmSetFaceFeatureFuncCallback(nullptr, nullptr)); }, -1},
      {"ZqObjectEventDetectInitFunc(config().get(), nullptr, nullptr)",
       [=] {
         // The configuration is valid memory here and the switches are missing; the next row turns
         // this round. Together they show that each of the two pointers is checked for itself.
         return static_cast<int64_t>(ZqObjectEventDetectInitFunc(config().get(), nullptr, nullptr));
       },
       -1},
      {"ZqObjectEventDetectInitFunc(nullptr, Heap<_AlgoSwitchParms>().get(), nullptr)",
       [=] {
         return static_cast<int64_t>(
             ZqObjectEventDetectInitFunc(nullptr, Heap<_AlgoSwitchParms>().get(), nullptr));
       },
       -1},
      {"ZqObjectEventDetectFunc(0, nullptr, car().get(), kLayer)",
       [=] {
         return static_cast<int64_t>(ZqObjectEventDetectFunc(0, nullptr, car().get(), kLayer));
       },
       -1},
      {"ZqObjectEventDetectFunc(0, frame().get(), nullptr, kLayer)",
       [=] {
         return static_cast<int64_t>(ZqObjectEventDetectFunc(0, frame().get(), nullptr, kLayer));
       },
       -1},
      {"ZqObjectEventDetectFunc(0, frame().get(), car().get(), kOtherProvider)",
       [=] {
         // Frame and car are valid pointers, so this row is about the provider: a request meant
         // for another one is answered with -1.
         return static_cast<int64_t>(
             ZqObjectEventDetectFunc(0, frame().get(), car().get(), kOtherProvider));
       },
       -1},
      {"ZqSetAlgResultFuncCallbackFunc(0, nullptr, nullptr, kLayer)",
       [=] {
         return static_cast<int64_t>(ZqSetAlgResultFuncCallbackFunc(0, nullptr, nullptr, kLayer));
       },
       -1},
      {"ZqSetFishUndistortOutFuncCallbackFunc(0, 1, 0, 0, nullptr, nullptr)",
       [=] {
         return static_cast<int64_t>(
             ZqSetFishUndistortOutFuncCallbackFunc(0, 1, 0, 0, nullptr, nullptr));
       },
       -1},
      {"ZqSetAlgLaneLineFuncCallbackFunc(nullptr, nullptr)",
       [=] { return static_cast<int64_t>(ZqSetAlgLaneLineFuncCallbackFunc(nullptr, nullptr)); },
       -1},
      {"ZqSetFaceFeatureFuncCallbackFunc(nullptr, nullptr)",
       [=] { return static_cast<int64_t>(ZqSetFaceFeatureFuncCallbackFunc(nullptr, nullptr)); },
       -1},

      // A running channel looks at the frame.
      {"With(Flag(DATA_CHANNEL_ADAS), [=] { return QmObjectEventDetect(0, nullptr, car().get()); "
       "})",
       [=] {
         // The inner lambda runs after the start has succeeded. Its int becomes the int64_t of
         // With, so a -1 here is the answer of the entry and 1000 would mean that the channel did
         // not start.
         return static_cast<int64_t>(With(Flag(DATA_CHANNEL_ADAS), [=] {
           return QmObjectEventDetect(0, nullptr, car().get());
         }));
       },
       -1},
      {"With(Flag(DATA_CHANNEL_ADAS), [=] { return QmObjectEventDetect(0, frame().get(), nullptr); "
       "})",
       [=] {
         return static_cast<int64_t>(With(Flag(DATA_CHANNEL_ADAS), [=] {
           return QmObjectEventDetect(0, frame().get(), nullptr);
         }));
       },
       -1},
      {"With(Flag(DATA_CHANNEL_ADAS), [=] { return ZqObjectEventDetectFunc(0, nullptr, "
       "car().get(), kLayer); })",
       [=] {
         return static_cast<int64_t>(With(Flag(DATA_CHANNEL_ADAS), [=] {
           return ZqObjectEventDetectFunc(0, nullptr, car().get(), kLayer);
         }));
       },
       -1},
      // A descriptor of pixels that are no block of the frame pool.
      {"With(Flag(DATA_CHANNEL_ADAS), [=] { return QmObjectEventDetect(0, frame().get(), "
       "car().get()); })",
       [=] {
         // The descriptor is zero-filled: no signature, no size and no address. The channel runs,
         // so it must recognise this by itself before it copies anything.
         return static_cast<int64_t>(With(Flag(DATA_CHANNEL_ADAS), [=] {
           return QmObjectEventDetect(0, frame().get(), car().get());
         }));
       },
       -1},
      {"With(Flag(DATA_CHANNEL_BSD_RIGHT_REAR), [=] { return "
       "QmObjectEventDetect(DATA_CHANNEL_BSD_RIGHT_REAR, Frames().pointers[0], car().get()); })",
       [=] {
         // Unlike the row before, this descriptor has its signature, format and size filled in,
         // and its pixels can really be read. What is left to object to is where they lie: on the
         // heap, and not in a block of the pool.
         return static_cast<int64_t>(With(Flag(DATA_CHANNEL_BSD_RIGHT_REAR), [=] {
           return QmObjectEventDetect(DATA_CHANNEL_BSD_RIGHT_REAR, Frames().pointers[0],
                                      car().get());
         }));
       },
       -1},
  };
  // Each copies another window of the frame.
  for (const int64_t n : {DATA_CHANNEL_ADAS, DATA_CHANNEL_BSD_RIGHT_REAR, DATA_CHANNEL_DSM}) {
    // Both variables are captured by value, so each row keeps its own channel although it runs
    // after the loop has ended.
    const auto channel = static_cast<int>(n);
    rows.push_back({"With(Flag(channel), [=] { return HugeFramesTaken(channel); }) with n = " +
                        std::to_string(n),
                    [=] {
                      // Starts one channel and offers it the whole series of frames. The result is
                      // a count and not an entry's answer, so 0 is the good case here: not one
                      // frame was taken.
                      return static_cast<int64_t>(
                          With(Flag(channel), [=] { return HugeFramesTaken(channel); }));
                    },
                    0});
  }
  // The numbers are -1, the first one past the last channel, and INT_MAX. The middle one finds a
  // comparison that is off by one, the outer two an index used without a check of its sign or
  // after an overflow.
  for (const int64_t n : BadChannels()) {
    const auto channel = static_cast<int>(n);
    rows.push_back(
        {"QmObjectEventDetect(channel, frame().get(), car().get()) with n = " + std::to_string(n),
         [=] {
           // No channel runs in this row, and frame and car are valid pointers. Passing -1 to the
           // unsigned parameter turns it into UINT_MAX, the value of the single row further up.
           return static_cast<int64_t>(QmObjectEventDetect(channel, frame().get(), car().get()));
         },
         -1});
    rows.push_back({"QmObjectEventDetectChannelUnInit(channel) with n = " + std::to_string(n),
                    [=] { return static_cast<int64_t>(QmObjectEventDetectChannelUnInit(channel)); },
                    -1});
    rows.push_back({"QmSetCalibrationStatus(1, channel) with n = " + std::to_string(n),
                    [=] { return static_cast<int64_t>(QmSetCalibrationStatus(1, channel)); }, -1});
    rows.push_back({"QmGetCalibrationStatus(channel) with n = " + std::to_string(n),
                    [=] { return static_cast<int64_t>(QmGetCalibrationStatus(channel)); }, -1});
    rows.push_back(
        {"QmSetAlgResultFuncCallback(channel, NoResult, nullptr) with n = " + std::to_string(n),
         [=] {
           // The callback is valid and the user pointer null, as a host may well pass it. The
           // channel number is therefore the one thing in this call that the entry can refuse.
           return static_cast<int64_t>(QmSetAlgResultFuncCallback(channel, NoResult, nullptr));
         },
         -1});
    rows.push_back({"QmSetFishUndistortOutFuncCallback(channel, 1, NoPicture, nullptr) with n = " +
                        std::to_string(n),
                    [=] {
                      return static_cast<int64_t>(
                          QmSetFishUndistortOutFuncCallback(channel, 1, NoPicture, nullptr));
                    },
                    -1});
    rows.push_back(
        {"ZqObjectEventDetectChannelUnInitFunc(channel, kLayer) with n = " + std::to_string(n),
         [=] {
           return static_cast<int64_t>(ZqObjectEventDetectChannelUnInitFunc(channel, kLayer));
         },
         -1});
    rows.push_back({"ZqSetAlgResultFuncCallbackFunc(channel, NoResult, nullptr, kLayer) with n = " +
                        std::to_string(n),
                    [=] {
                      // Names this layer as the provider, so that the request is not turned away
                      // for its provider before the channel number matters.
                      return static_cast<int64_t>(
                          ZqSetAlgResultFuncCallbackFunc(channel, NoResult, nullptr, kLayer));
                    },
                    -1});
    rows.push_back(
        {"ZqSetFishUndistortOutFuncCallbackFunc(channel, 1, 0, 0, NoPicture, nullptr) with n = " +
             std::to_string(n),
         [=] {
           return static_cast<int64_t>(
               ZqSetFishUndistortOutFuncCallbackFunc(channel, 1, 0, 0, NoPicture, nullptr));
         },
         -1});
    rows.push_back(
        {"QmSetBsdWarnRegion(Heap<_BsdWarnRegion>().get(), channel) with n = " + std::to_string(n),
         [=] {
           // The region is readable, zero-filled memory. An entry that stored it first and checked
           // the channel afterwards would write outside its table for these numbers.
           return static_cast<int64_t>(QmSetBsdWarnRegion(Heap<_BsdWarnRegion>().get(), channel));
         },
         -1});
    rows.push_back(
        {"ZqSetBsdWarnRegionFunc(Heap<_BsdWarnRegion>().get(), channel, Heap<int>().get()) with n "
         "= " +
             std::to_string(n),
         [=] {
           // The last argument has to point to an int: this wrapper refuses a null pointer there
           // by itself, as a row in the test for the cameras shows, and the bad channel would then
           // go unnoticed.
           return static_cast<int64_t>(
               ZqSetBsdWarnRegionFunc(Heap<_BsdWarnRegion>().get(), channel, Heap<int>().get()));
         },
         -1});
  }
  ExpectRefusals(rows);
}

// The picture entries need the driver channel, the comparison of two features does not. For the
// pictures the same bad arguments are therefore tried both without the channel and with it, where
// the call gets far enough to touch the data.
TEST(LayerEntries, RefuseWhatTheyCannotUseForFaces) {
  // Size of the picture buffer and at the same time the length that most rows state, so the two
  // agree unless a row varies the length on purpose.
  constexpr int kJpegBytes = 64;
  const auto jpeg = [] { return Heap<uint8_t>(kJpegBytes); };
  const auto face = [] { return Heap<_FACE_FEATURE_INFO>(); };
  // Exactly as many floats as one feature has, so reading a single one more already leaves the
  // allocation.
  const auto feature = [] { return Heap<float>(QM_FACE_FEATURE_LENGTH); };
  const auto similarity = [] { return Heap<float>(); };
  // Takes any callable, as each row passes a lambda of another type. The difference it makes is
  // seen best with QmGetYuvFaceFeature(1), which answers -1 without the driver channel and 0 with
  // it.
  const auto with_driver = [](auto call) { return With(Flag(DATA_CHANNEL_DSM), call); };
  std::vector<Refusal> rows = {
      {"QmGetJpgFaceFeature(nullptr, kJpegBytes, face().get())",
       [=] { return static_cast<int64_t>(QmGetJpgFaceFeature(nullptr, kJpegBytes, face().get())); },
       -1},
      {"QmGetJpgFaceFeature(jpeg().get(), kJpegBytes, nullptr)",
       [=] { return static_cast<int64_t>(QmGetJpgFaceFeature(jpeg().get(), kJpegBytes, nullptr)); },
       -1},
      {"ZqGetJpgFaceFeatureFunc(nullptr, kJpegBytes, face().get())",
       [=] {
         // Same arguments as for the Qm entry above. The wrapper is tried separately, since a
         // check in the one does not prove that the other passes the pointer on unread.
         return static_cast<int64_t>(ZqGetJpgFaceFeatureFunc(nullptr, kJpegBytes, face().get()));
       },
       -1},
      {"ZqGetJpgFaceFeatureFunc(jpeg().get(), kJpegBytes, nullptr)",
       [=] {
         return static_cast<int64_t>(ZqGetJpgFaceFeatureFunc(jpeg().get(), kJpegBytes, nullptr));
       },
       -1},
      {"QmGetYuvFaceFeature(1)", [=] { return static_cast<int64_t>(QmGetYuvFaceFeature(1)); }, -1},
      {"with_driver([] { return QmGetYuvFaceFeature(1); })",
       [=] { return static_cast<int64_t>(with_driver([] { return QmGetYuvFaceFeature(1); })); }, 0},
      {"with_driver([=] { return QmGetJpgFaceFeature(nullptr, kJpegBytes, face().get()); })",
       [=] {
         return static_cast<int64_t>(
             with_driver([=] { return QmGetJpgFaceFeature(nullptr, kJpegBytes, face().get()); }));
       },
       -1},
      {"with_driver([=] { return QmGetJpgFaceFeature(jpeg().get(), kJpegBytes, nullptr); })",
       [=] {
         return static_cast<int64_t>(
             with_driver([=] { return QmGetJpgFaceFeature(jpeg().get(), kJpegBytes, nullptr); }));
       },
       -1},
      // 64 zero bytes are no JPEG picture.
      {"with_driver([=] { return QmGetJpgFaceFeature(jpeg().get(), kJpegBytes, face().get()); })",
       [=] {
         // Pointers and length are in order here, so the refusal has to come from the attempt to
         // read the picture. It must reach the host as -1 and not as a feature of no face.
         return static_cast<int64_t>(with_driver(
             [=] { return QmGetJpgFaceFeature(jpeg().get(), kJpegBytes, face().get()); }));
       },
       -1},

      {"QmGetFaceVerify(nullptr, feature().get(), similarity().get())",
       [=] {
         return static_cast<int64_t>(QmGetFaceVerify(nullptr, feature().get(), similarity().get()));
       },
       -1},
      {"QmGetFaceVerify(feature().get(), nullptr, similarity().get())",
       [=] {
         return static_cast<int64_t>(QmGetFaceVerify(feature().get(), nullptr, similarity().get()));
       },
       -1},
      {"QmGetFaceVerify(feature().get(), feature().get(), nullptr)",
       [=] {
         return static_cast<int64_t>(QmGetFaceVerify(feature().get(), feature().get(), nullptr));
       },
       -1},
      // Reads the 512 floats of each and writes one.
      {"QmGetFaceVerify(feature().get(), feature().get(), similarity().get())",
       [=] {
         // The counterpart of the three rows above: the same call with nothing left out is
         // accepted. Without it, an entry that answered -1 to everything would pass them too.
         return static_cast<int64_t>(
             QmGetFaceVerify(feature().get(), feature().get(), similarity().get()));
       },
       0},
      {"ZqGetFaceVerifyFunc(nullptr, feature().get(), similarity().get(), kLayer)",
       [=] {
         // The three wrapper rows name this layer, so the wrapper passes the comparison on and the
         // null pointer has to be noticed. The row with provider 11 further down shows the
         // opposite case, in which even three null pointers give 0.
         return static_cast<int64_t>(
             ZqGetFaceVerifyFunc(nullptr, feature().get(), similarity().get(), kLayer));
       },
       -1},
      {"ZqGetFaceVerifyFunc(feature().get(), nullptr, similarity().get(), kLayer)",
       [=] {
         return static_cast<int64_t>(
             ZqGetFaceVerifyFunc(feature().get(), nullptr, similarity().get(), kLayer));
       },
       -1},
      {"ZqGetFaceVerifyFunc(feature().get(), feature().get(), nullptr, kLayer)",
       [=] {
         return static_cast<int64_t>(
             ZqGetFaceVerifyFunc(feature().get(), feature().get(), nullptr, kLayer));
       },
       -1},
      // A provider that compares faces itself answers without looking at them.
      {"ZqGetFaceVerifyFunc(nullptr, nullptr, nullptr, 11)",
       [=] { return static_cast<int64_t>(ZqGetFaceVerifyFunc(nullptr, nullptr, nullptr, 11)); }, 0},
  };
  // Without the driver channel, nothing is read.
  for (const int64_t n : BadCounts(kJpegBytes)) {
    // The lengths need not match the 64 bytes here: with the channel stopped the entry refuses
    // before it reads, so even a length far beyond the buffer touches nothing.
    rows.push_back(
        {"QmGetJpgFaceFeature(jpeg().get(), n, face().get()) with n = " + std::to_string(n),
         [=] { return static_cast<int64_t>(QmGetJpgFaceFeature(jpeg().get(), n, face().get())); },
         -1});
    rows.push_back(
        {"ZqGetJpgFaceFeatureFunc(jpeg().get(), n, face().get()) with n = " + std::to_string(n),
         [=] {
           return static_cast<int64_t>(ZqGetJpgFaceFeatureFunc(jpeg().get(), n, face().get()));
         },
         -1});
  }
  // With it, a length that could be the buffer's is refused or found to be no picture.
  for (const int64_t n :
       {int64_t{0}, int64_t{-1}, int64_t{INT_MIN}, int64_t{kJpegBytes - 1}, int64_t{kJpegBytes}}) {
    // No length above 64 appears in this list, unlike in the loop before. The entry cannot know
    // how large the host's buffer is, and with the channel running a greater length would rightly
    // make it read past the end. 0, -1 and INT_MIN are no lengths at all; 63 and 64 lead to bytes
    // that are no picture.
    const auto length = static_cast<int>(n);
    rows.push_back(
        {"with_driver([=] { return QmGetJpgFaceFeature(jpeg().get(), length, face().get()); }) "
         "with n = " +
             std::to_string(n),
         [=] {
           return static_cast<int64_t>(with_driver(
               [=] { return QmGetJpgFaceFeature(jpeg().get(), length, face().get()); }));
         },
         -1});
  }
  ExpectRefusals(rows);
}

// Two kinds of answers stand side by side. A missing pointer is refused with -1, while many
// settings outside their range are accepted with 0. QmSetDsmInstallType goes further and returns
// the value it was given, so INT_MIN there is not an error.
TEST(LayerEntries, RefuseWhatTheyCannotUseForCameras) {
  const auto camera = [] { return Heap<_CameraCalibration>(); };
  const auto point = [] { return Heap<_CalibrationPoint>(); };
  // Five points, since the manual calibration takes an array of marks and not a single one. The
  // row that passes them leaves out the camera instead, and the memory behind the remaining
  // argument stays valid.
  const auto marks = [] { return Heap<_CalibrationPoint>(5); };
  const auto distances = [] { return Heap<_BsdWarnDistance>(); };
  const auto region = [] { return Heap<_BsdWarnRegion>(); };
  const auto angle = [] { return Heap<float>(); };
  ExpectRefusals({
      {"QmCameraCalibration(nullptr)",
       [=] { return static_cast<int64_t>(QmCameraCalibration(nullptr)); }, -1},
      {"QmAutoCameraCalibration(nullptr)",
       [=] { return static_cast<int64_t>(QmAutoCameraCalibration(nullptr)); }, -1},
      {"QmManualCameraCalibration(nullptr, marks().get())",
       [=] { return static_cast<int64_t>(QmManualCameraCalibration(nullptr, marks().get())); }, -1},
      {"QmManualCameraCalibration(camera().get(), nullptr)",
       [=] { return static_cast<int64_t>(QmManualCameraCalibration(camera().get(), nullptr)); },
       -1},
      {"QmGetCameraCalibrationInfo(nullptr)",
       [=] { return static_cast<int64_t>(QmGetCameraCalibrationInfo(nullptr)); }, -1},
      {"QmGetVanishPoint(nullptr)", [=] { return static_cast<int64_t>(QmGetVanishPoint(nullptr)); },
       -1},
      {"QmSetVanishPoint(nullptr)", [=] { return static_cast<int64_t>(QmSetVanishPoint(nullptr)); },
       -1},
      {"QmGetDistanceLine(nullptr, 10, 3)",
       [=] { return static_cast<int64_t>(QmGetDistanceLine(nullptr, 10, 3)); }, -1},
      {"ZqCameraCalibrationFunc(nullptr)",
       [=] { return static_cast<int64_t>(ZqCameraCalibrationFunc(nullptr)); }, -1},
      {"ZqAutoCameraCalibrationFunc(nullptr)",
       [=] { return static_cast<int64_t>(ZqAutoCameraCalibrationFunc(nullptr)); }, -1},
      {"ZqManualCameraCalibrationFunc(nullptr, marks().get())",
       [=] { return static_cast<int64_t>(ZqManualCameraCalibrationFunc(nullptr, marks().get())); },
       -1},
      {"ZqManualCameraCalibrationFunc(camera().get(), nullptr)",
       [=] { return static_cast<int64_t>(ZqManualCameraCalibrationFunc(camera().get(), nullptr)); },
       -1},
      {"ZqGetCameraCalibrationInfoFunc(nullptr)",
       [=] { return static_cast<int64_t>(ZqGetCameraCalibrationInfoFunc(nullptr)); }, -1},
      {"ZqGetVanishPointFunc(nullptr)",
       [=] { return static_cast<int64_t>(ZqGetVanishPointFunc(nullptr)); }, -1},
      {"ZqSetVanishPointFunc(nullptr)",
       [=] { return static_cast<int64_t>(ZqSetVanishPointFunc(nullptr)); }, -1},
      {"ZqGetDistanceLineFunc(nullptr, 10, 3)",
       [=] { return static_cast<int64_t>(ZqGetDistanceLineFunc(nullptr, 10, 3)); }, -1},

      {"QmSetBsdWarnRegion(nullptr, 1)",
       [=] { return static_cast<int64_t>(QmSetBsdWarnRegion(nullptr, 1)); }, -1},
      {"QmBsdCalibration(0, nullptr, ImageCentre().get(), distances().get(), region().get())",
       [=] {
         // First of four rows that each leave out one of the four pointers. The others hold usable
         // values, above all the camera from Installation, so each -1 belongs to the pointer that
         // is missing.
         return static_cast<int64_t>(
             QmBsdCalibration(0, nullptr, ImageCentre().get(), distances().get(), region().get()));
       },
       -1},
      {"QmBsdCalibration(0, Installation().get(), nullptr, distances().get(), region().get())",
       [=] {
         // The camera is usable and the image point is missing. An entry that checked the camera's
         // values first and then read the point would fault here and not in the row before.
         return static_cast<int64_t>(
             QmBsdCalibration(0, Installation().get(), nullptr, distances().get(), region().get()));
       },
       -1},
      {"QmBsdCalibration(0, Installation().get(), ImageCentre().get(), nullptr, region().get())",
       [=] {
         return static_cast<int64_t>(QmBsdCalibration(0, Installation().get(), ImageCentre().get(),
                                                      nullptr, region().get()));
       },
       -1},
      {"QmBsdCalibration(0, Installation().get(), ImageCentre().get(), distances().get(), nullptr)",
       [=] {
         // Leaves out the last pointer, which receives the region. The inputs are complete, so the
         // calculation could run to its end and fail only when it writes, unless the pointer is
         // checked beforehand.
         return static_cast<int64_t>(QmBsdCalibration(0, Installation().get(), ImageCentre().get(),
                                                      distances().get(), nullptr));
       },
       -1},
      // A camera other than 0 and 1 only moves the right-front vanishing point.
      {"QmBsdCalibration(-1, Installation().get(), ImageCentre().get(), distances().get(), "
       "region().get())",
       [=] {
         // Nothing is missing here, so the unusual camera number is the subject, and the answer is
         // 0 and not -1. A host cannot rely on the return value to find a wrong camera number.
         return static_cast<int64_t>(QmBsdCalibration(-1, Installation().get(), ImageCentre().get(),
                                                      distances().get(), region().get()));
       },
       0},
      {"ZqBsdCalibrationFunc(0, nullptr, ImageCentre().get(), distances().get(), region().get(), "
       "kLayer)",
       [=] {
         // The wrapper gets the same four cases as the entry, with this layer as the provider, so
         // that the calls are not turned away on account of the provider.
         return static_cast<int64_t>(ZqBsdCalibrationFunc(
             0, nullptr, ImageCentre().get(), distances().get(), region().get(), kLayer));
       },
       -1},
      {"ZqBsdCalibrationFunc(0, Installation().get(), nullptr, distances().get(), region().get(), "
       "kLayer)",
       [=] {
         return static_cast<int64_t>(ZqBsdCalibrationFunc(
             0, Installation().get(), nullptr, distances().get(), region().get(), kLayer));
       },
       -1},
      {"ZqBsdCalibrationFunc(0, Installation().get(), ImageCentre().get(), nullptr, "
       "region().get(), kLayer)",
       [=] {
         return static_cast<int64_t>(ZqBsdCalibrationFunc(
             0, Installation().get(), ImageCentre().get(), nullptr, region().get(), kLayer));
       },
       -1},
      {"ZqBsdCalibrationFunc(0, Installation().get(), ImageCentre().get(), distances().get(), "
       "nullptr, kLayer)",
       [=] {
         return static_cast<int64_t>(ZqBsdCalibrationFunc(
             0, Installation().get(), ImageCentre().get(), distances().get(), nullptr, kLayer));
       },
       -1},
      {"ZqSetBsdWarnRegionFunc(nullptr, 1, Heap<int>().get())",
       [=] { return static_cast<int64_t>(ZqSetBsdWarnRegionFunc(nullptr, 1, Heap<int>().get())); },
       -1},
      {"ZqSetBsdWarnRegionFunc(region().get(), 1, nullptr)",
       [=] { return static_cast<int64_t>(ZqSetBsdWarnRegionFunc(region().get(), 1, nullptr)); },
       -1},
      {"ZqSetBsdConfFunc(nullptr, 1, nullptr)",
       [=] { return static_cast<int64_t>(ZqSetBsdConfFunc(nullptr, 1, nullptr)); }, -1},
      {"QmGetBsdVanishPoint(0, nullptr)",
       [=] { return static_cast<int64_t>(QmGetBsdVanishPoint(0, nullptr)); }, -1},
      {"QmGetBsdVanishPoint(-1, point().get())",
       [=] { return static_cast<int64_t>(QmGetBsdVanishPoint(-1, point().get())); }, 0},
      {"QmGetBsdVanishPoint(2, point().get())",
       [=] { return static_cast<int64_t>(QmGetBsdVanishPoint(2, point().get())); }, 0},
      {"ZqGetBsdVanishPointFunc(0, nullptr)",
       [=] { return static_cast<int64_t>(ZqGetBsdVanishPointFunc(0, nullptr)); }, -1},
      {"QmSetOverBoardWarnRegion(nullptr)",
       [=] { return static_cast<int64_t>(QmSetOverBoardWarnRegion(nullptr)); }, -1},
      {"ZqSetOverBoardWarnRegionFunc(nullptr)",
       [=] { return static_cast<int64_t>(ZqSetOverBoardWarnRegionFunc(nullptr)); }, -1},

      {"QmGetDsmCalibration(nullptr, angle().get())",
       [=] { return static_cast<int64_t>(QmGetDsmCalibration(nullptr, angle().get())); }, -1},
      {"QmGetDsmCalibration(angle().get(), nullptr)",
       [=] { return static_cast<int64_t>(QmGetDsmCalibration(angle().get(), nullptr)); }, -1},
      {"ZqGetDsmCalibrationFunc(nullptr, angle().get())",
       [=] { return static_cast<int64_t>(ZqGetDsmCalibrationFunc(nullptr, angle().get())); }, -1},
      {"ZqGetDsmCalibrationFunc(angle().get(), nullptr)",
       [=] { return static_cast<int64_t>(ZqGetDsmCalibrationFunc(angle().get(), nullptr)); }, -1},
      // Without a provider in the loading process.
      {"ZqGetDsmCropRegionFunc(nullptr)",
       [=] { return static_cast<int64_t>(ZqGetDsmCropRegionFunc(nullptr)); }, -1},
      // Values out of range stand for the defaults.
      {"QmSetDsmBlurValue(INT_MIN)",
       [=] { return static_cast<int64_t>(QmSetDsmBlurValue(INT_MIN)); }, 0},
      {"ZqSetDsmBlurValueFunc(-1)", [=] { return static_cast<int64_t>(ZqSetDsmBlurValueFunc(-1)); },
       0},
      {"QmSetFishBsdDetectConfValue(NAN)",
       [=] { return static_cast<int64_t>(QmSetFishBsdDetectConfValue(NAN)); }, 0},
      {"QmFishUndistortEnable(1, INT_MIN)",
       [=] { return static_cast<int64_t>(QmFishUndistortEnable(1, INT_MIN)); }, 0},
      {"QmSetFcwWarnSensitivity(INT_MIN)",
       [=] { return static_cast<int64_t>(QmSetFcwWarnSensitivity(INT_MIN)); }, 0},
      // Learning from no number of km/h over no number of seconds cannot be done.
      {"ZqSetDsmCalibrationModeFunc(INT_MIN, NAN, NAN, NAN)",
       [=] { return static_cast<int64_t>(ZqSetDsmCalibrationModeFunc(INT_MIN, NAN, NAN, NAN)); },
       -1},
      // A type without a window of its own is kept and answered.
      {"QmSetDsmInstallType(INT_MIN)",
       [=] { return static_cast<int64_t>(QmSetDsmInstallType(INT_MIN)); }, INT_MIN},
  });
}

// The calls that need no set-up come first, then those that run with the surround view, then two
// loops: one over the calibration entry and its wrapper, one over the four cameras. Keeping them
// apart shows whether a refusal comes from the arguments or from a surround view that is not
// there.
TEST(LayerEntries, RefuseWhatTheyCannotUseForTheSurroundView) {
  const auto out = [] { return Heap<_HD_VIDEO_FRAME>(); };
  const auto car = [] { return Heap<_CarInfoInput>(); };
  const auto site = [] { return Heap<_QmFisheyeCameraCalibration>(); };
  const auto corners = [] { return Heap<_QmCalibrationCorners>(); };
  const auto rects = [] { return Heap<_QmCalibrationSearchRects>(); };
  const auto deviation = [] { return Heap<float>(); };
  const auto lines = [] { return Heap<_QmAuxiliaryLines>(); };
  // Points to a string literal, which exists as long as the program does, so the rows can copy the
  // pointer and use it after this function has built them.
  const char* const block = "surround.bin";
  std::vector<Refusal> rows = {
      {"QmImageFusion(nullptr, out().get(), car().get())",
       [=] { return static_cast<int64_t>(QmImageFusion(nullptr, out().get(), car().get())); }, -1},
      {"QmImageFusion(Frames().pointers, nullptr, car().get())",
       [=] { return static_cast<int64_t>(QmImageFusion(Frames().pointers, nullptr, car().get())); },
       -1},
      {"QmImageFusion(Frames().pointers, out().get(), nullptr)",
       [=] { return static_cast<int64_t>(QmImageFusion(Frames().pointers, out().get(), nullptr)); },
       -1},
      {"ZqImageFusionFunc(nullptr, out().get(), car().get())",
       [=] { return static_cast<int64_t>(ZqImageFusionFunc(nullptr, out().get(), car().get())); },
       -1},
      {"ZqImageFusionFunc(Frames().pointers, nullptr, car().get())",
       [=] {
         // The array of four frames is a temporary inside the call and is complete, so the missing
         // output is what gets refused. Each such row allocates about 5.5 MB and frees it again
         // when the call has returned.
         return static_cast<int64_t>(ZqImageFusionFunc(Frames().pointers, nullptr, car().get()));
       },
       -1},
      {"ZqImageFusionFunc(Frames().pointers, out().get(), nullptr)",
       [=] {
         return static_cast<int64_t>(ZqImageFusionFunc(Frames().pointers, out().get(), nullptr));
       },
       -1},
      // With the surround view set up the request is looked at further.
      {"WithSurroundView([=] { return QmImageFusionCalibration(block, nullptr, site().get(), "
       "corners().get(), kManualMode, deviation().get(), rects().get(), nullptr, nullptr); })",
       [=] {
         return static_cast<int64_t>(WithSurroundView([=] {
           // The frame array itself is null here. The loop at the end of the test covers the other
           // case, an array that exists but has a null pointer in one place; the entry needs both
           // checks.
           return QmImageFusionCalibration(block, nullptr, site().get(), corners().get(),
                                           kManualMode, deviation().get(), rects().get(), nullptr,
                                           nullptr);
         }));
       },
       -1},
      {"WithSurroundView([=] { return QmImageFusionCalibration(block, Frames().pointers, "
       "site().get(), nullptr, kManualMode, deviation().get(), rects().get(), nullptr, nullptr); "
       "})",
       [=] {
         return static_cast<int64_t>(WithSurroundView([=] {
           // Manual mode without corners. The frames, the site and the rectangles are given, so
           // the corners are the argument that differs from the rows beside it.
           return QmImageFusionCalibration(block, Frames().pointers, site().get(), nullptr,
                                           kManualMode, deviation().get(), rects().get(), nullptr,
                                           nullptr);
         }));
       },
       -1},
      {"WithSurroundView([=] { return QmImageFusionCalibration(block, Frames().pointers, "
       "site().get(), corners().get(), kSearchMode, deviation().get(), nullptr, nullptr, nullptr); "
       "})",
       [=] {
         return static_cast<int64_t>(WithSurroundView([=] {
           // Search mode without the search rectangles; the corners are given this time. Together
           // with the row before, each mode is tried without the argument that matters to it, and
           // both answer -1.
           return QmImageFusionCalibration(block, Frames().pointers, site().get(), corners().get(),
                                           kSearchMode, deviation().get(), nullptr, nullptr,
                                           nullptr);
         }));
       },
       -1},
      {"QmGetDynamicAuxiliaryLine(0, nullptr, 10)",
       [=] { return static_cast<int64_t>(QmGetDynamicAuxiliaryLine(0, nullptr, 10)); }, -1},
      {"ZqGetDynamicAuxiliaryLineFunc(0, nullptr, 10)",
       [=] { return static_cast<int64_t>(ZqGetDynamicAuxiliaryLineFunc(0, nullptr, 10)); }, -1},
      {"QmGetDynamicAuxiliaryLine(-1, lines().get(), 10)",
       [=] { return static_cast<int64_t>(QmGetDynamicAuxiliaryLine(-1, lines().get(), 10)); }, -1},
      {"QmGetDynamicAuxiliaryLine(4, lines().get(), 10)",
       [=] { return static_cast<int64_t>(QmGetDynamicAuxiliaryLine(4, lines().get(), 10)); }, -1},
      {"QmGetDynamicAuxiliaryLine(0, lines().get(), NAN)",
       [=] { return static_cast<int64_t>(QmGetDynamicAuxiliaryLine(0, lines().get(), NAN)); }, -1},
      {"QmSetImageFusionResolutionType(-1)",
       [=] { return static_cast<int64_t>(QmSetImageFusionResolutionType(-1)); }, 0},
      {"ZqSetImageFusionResolutionTypeFunc(INT_MAX)",
       [=] { return static_cast<int64_t>(ZqSetImageFusionResolutionTypeFunc(INT_MAX)); }, 0},
  };
  // The entry and its wrapper refuse alike, before they look at the surround view.
  using Calibration = decltype(&QmImageFusionCalibration);
  // Both functions are held in the same pointer type, so the loop compiles only as long as the
  // wrapper has exactly the parameters of the entry. No surround view is set up in these rows.
  for (const auto& entry :
       {std::pair<std::string, Calibration>{"QmImageFusionCalibration", QmImageFusionCalibration},
        {"ZqImageFusionCalibrationFunc", ZqImageFusionCalibrationFunc}}) {
    const std::string& name = entry.first;
    // Copied out of the list so that the rows capture the function pointer by value. The list
    // exists only as long as the loop runs, and the rows are called after it; `name`, a mere
    // reference, is therefore used for building the text and not inside the lambdas.
    const Calibration calibrate = entry.second;
    rows.push_back({name + "(nullptr, Frames().pointers, site().get(), corners().get(), "
                           "kManualMode, deviation().get(), rects().get(), nullptr, nullptr)",
                    [=] {
                      // The name of the block is missing, the first argument of the call. The
                      // remaining ones are complete, four frames included.
                      return static_cast<int64_t>(calibrate(
                          nullptr, Frames().pointers, site().get(), corners().get(), kManualMode,
                          deviation().get(), rects().get(), nullptr, nullptr));
                    },
                    -1});
    rows.push_back({name + "(block, Frames().pointers, nullptr, corners().get(), kManualMode, "
                           "deviation().get(), rects().get(), nullptr, nullptr)",
                    [=] {
                      // Here the name is given and the description of the cameras is missing.
                      // Because the surround view does not run, the -1 by itself does not tell
                      // which check was met first; the row shows that the null pointer does no
                      // harm on the way.
                      return static_cast<int64_t>(
                          calibrate(block, Frames().pointers, nullptr, corners().get(), kManualMode,
                                    deviation().get(), rects().get(), nullptr, nullptr));
                    },
                    -1});
  }
  // Leaves out each of the four cameras in turn. A check of the first pointer alone, or a loop
  // that ends one too early, passes some of these rows and fails on the others.
  for (int missing = 0; missing < 4; ++missing) {
    rows.push_back(
        {"QmImageFusion(Frames(missing).pointers, out().get(), car().get()) with missing = " +
             std::to_string(missing),
         [=] {
           // Only the pointer is null; the pixels and the descriptor of that camera still exist
           // inside Frames. The other three can be read, so an entry that works camera by camera
           // could have begun its work before it meets the gap.
           return static_cast<int64_t>(
               QmImageFusion(Frames(missing).pointers, out().get(), car().get()));
         },
         -1});
    rows.push_back(
        {"WithSurroundView([=] { return QmImageFusionCalibration(block, Frames(missing).pointers, "
         "site().get(), corners().get(), kManualMode, deviation().get(), rects().get(), nullptr, "
         "nullptr); }) with missing = " +
             std::to_string(missing),
         [=] {
           // The same gap with the surround view set up, where the calibration could go on to use
           // the frames. `missing` is copied into the outer lambda and from there into the inner
           // one, so the value is still right after the loop.
           return static_cast<int64_t>(WithSurroundView([=] {
             return QmImageFusionCalibration(block, Frames(missing).pointers, site().get(),
                                             corners().get(), kManualMode, deviation().get(),
                                             rects().get(), nullptr, nullptr);
           }));
         },
         -1});
  }
  ExpectRefusals(rows);
}

/// The text in a zero-filled buffer of `length` + 1 bytes after two calls: the second appends.
int64_t VersionTwice(int length) {
  // One byte more than the length that is passed on, and zero-filled. The first call therefore
  // finds an empty text to append to, and strlen finds an end as long as the entry keeps to its
  // limit.
  const auto text = Heap<char>(static_cast<size_t>(length) + 1);
  if (ZqGetAlglibVersionFunc(text.get(), length) != 0) return -1;
  // The second call finds the text of the first one in the buffer, so the limit has to count what
  // is already there. For a length of 4 the first call leaves "1.0", which is 3 characters, and
  // the second adds nothing. For 64 both fit, giving 2 x 9 = 18.
  if (ZqGetAlglibVersionFunc(text.get(), length) != 0) return -1;
  return static_cast<int64_t>(std::strlen(text.get()));
}

TEST(LayerEntries, RefuseWhatTheyCannotUseForTheWholeLayer) {
  // Must follow the version string whenever its length changes, since the row with 64 expects
  // twice this number. The row with 4 does not depend on it as long as the version has at least 3
  // characters.
  constexpr int kVersionLength = 9;  // "1.0.0.3.5"
  // The border for the length of the version text lies between -1, which is refused, and 0, which
  // is accepted with 0. The buffers in these rows are as small as the contract allows, a single
  // byte for a length of 0, so one byte written too many already leaves the allocation.
  ExpectRefusals({
      {"QmSetEventWarnParamConfig(nullptr)",
       [=] { return static_cast<int64_t>(QmSetEventWarnParamConfig(nullptr)); }, -1},
      {"QmGetEventWarnParamConfig(nullptr)",
       [=] { return static_cast<int64_t>(QmGetEventWarnParamConfig(nullptr)); }, -1},
      {"ZqSetEventWarnParamConfigFunc(nullptr)",
       [=] { return static_cast<int64_t>(ZqSetEventWarnParamConfigFunc(nullptr)); }, -1},
      {"ZqGetEventWarnParamConfigFunc(nullptr)",
       [=] { return static_cast<int64_t>(ZqGetEventWarnParamConfigFunc(nullptr)); }, -1},
      {"QmGetAlglibVersion(nullptr)",
       [=] { return static_cast<int64_t>(QmGetAlglibVersion(nullptr)); }, -1},
      {"QmGetAlglibVersion(Heap<char>(16).get())",
       [=] { return static_cast<int64_t>(QmGetAlglibVersion(Heap<char>(16).get())); }, 0},
      {"ZqGetAlglibVersionFunc(nullptr, 16)",
       [=] { return static_cast<int64_t>(ZqGetAlglibVersionFunc(nullptr, 16)); }, -1},
      {"ZqGetAlglibVersionFunc(Heap<char>(1).get(), -1)",
       [=] { return static_cast<int64_t>(ZqGetAlglibVersionFunc(Heap<char>(1).get(), -1)); }, -1},
      {"ZqGetAlglibVersionFunc(Heap<char>(1).get(), INT_MIN)",
       [=] { return static_cast<int64_t>(ZqGetAlglibVersionFunc(Heap<char>(1).get(), INT_MIN)); },
       -1},
      // Holds length + 1 bytes: a length of 0 leaves room for the terminating zero only.
      {"ZqGetAlglibVersionFunc(Heap<char>(1).get(), 0)",
       [=] { return static_cast<int64_t>(ZqGetAlglibVersionFunc(Heap<char>(1).get(), 0)); }, 0},
      // At most length - 1 characters in all, whatever the buffer held before.
      {"VersionTwice(4)", [=] { return static_cast<int64_t>(VersionTwice(4)); }, 3},
      {"VersionTwice(64)", [=] { return static_cast<int64_t>(VersionTwice(64)); },
       2 * kVersionLength},
  });
}

}  // namespace
}  // namespace entries
