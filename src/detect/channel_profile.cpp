/*
 * Holds a constant table that gives, for each channel type listed, its networks, its decoders, its
 * main frame size and the part of the camera picture it looks at. Networks are named by pointers
 * to members of `Inference`, so the table needs no `Inference` object. Regions are functions,
 * evaluated when a caller wants the rectangle. Rows without a camera position take the default
 * that `ChannelProfile` sets.
 */
#include "src/detect/channel_profile.h"

#include "src/common/camera_crops.h"

namespace qm::detect {
namespace {

_QM_RECT Whole() { return kWholeCamera; }

// The numbers are template arguments, so that each rectangle becomes a function without
// parameters, as `Whole` is. `Fixed<256, 80, 1024, 640>` covers x 256 to 1279 and y 80 to 719; at
// a main size of 512 x 320, one main pixel stands for 2 x 2 camera pixels.
template <int32_t X, int32_t Y, int32_t Width, int32_t Height>
_QM_RECT Fixed() {
  return {X, Y, Width, Height};
}

/// A region that the frame intake cuts by the same getter.
template <void (*Getter)(int*, int*, int*, int*)>
_QM_RECT From() {
  // The getter runs on each call, not when the table is built; a field it leaves unset stays 0.
  _QM_RECT region{};
  Getter(&region.x, &region.y, &region.width, &region.height);
  return region;
}

using Id = _CAMERA_ID;

constexpr NetworkUse kMainNetwork{&Inference::m_ObjectDetect, "m_ObjectDetect"};
constexpr NetworkUse kMain[] = {kMainNetwork};
constexpr NetworkUse kForward[] = {kMainNetwork, {&Inference::m_TsrDetect, "m_TsrDetect"}};
constexpr NetworkUse kWater[] = {kMainNetwork, {&Inference::m_WaterDetect, "m_WaterDetect"}};

constexpr NetworkUse kDriver[] = {
    {&Inference::m_DsmFaceLandMarksDetect, "m_DsmFaceLandMarksDetect"},
    {&Inference::m_DsmEyeLandMarksDetect, "m_DsmEyeLandMarksDetect"},
    {&Inference::m_DsmFaceVerificationDetect, "m_DsmFaceVerificationDetect"},
    {&Inference::m_DsmFaceDetect, "m_DsmFaceDetect"},
    {&Inference::m_DsmSmokeDetect, "m_DsmSmokeDetect"},
    {&Inference::m_DsmCallDetect, "m_DsmCallDetect"},
    {&Inference::m_DsmBeltDetect, "m_DsmBeltDetect"},
};
// Places count here: `std::nullopt` fills the fourth, so that the belt's id stays fifth. The order
// differs from that of `kDriver`, so the two lists cannot be matched by index.
constexpr DecoderIds kDriverDecoders = {Id::kDriverFace, Id::kDriverSmoke, Id::kDriverCall,
                                        std::nullopt, Id::kDriverBelt};

constexpr NetworkUse kCabin[] = {
    {&Inference::m_PhoneDetect, "m_PhoneDetect"},
    {&Inference::m_WheelDetect, "m_WheelDetect"},
    {&Inference::m_BeltDetect, "m_BeltDetect"},
    {&Inference::m_HeadDetect, "m_HeadDetect"},
};
// The same order as `kCabin`, though `CabinMonitor` runs the heads first: it names a decoder slot
// for each network instead of counting runs.
constexpr DecoderIds kCabinDecoders = {Id::kCabinPhone, Id::kCabinWheel, Id::kCabinBelt,
                                       Id::kCabinHeads};

// clang-format off
constexpr ChannelProfile kProfiles[] = {
    // type                             networks  decoders              main size    region, camera position
    {DATA_CHANNEL_TYPE_ADAS,            kForward, {Id::kForward},       {1024, 512}, Whole},
    {DATA_CHANNEL_TYPE_DSM,             kDriver,  kDriverDecoders,      {192, 128},  Whole},
    {DATA_CHANNEL_TYPE_BELT,            kCabin,   kCabinDecoders,       {384, 256},  Whole},
    {DATA_CHANNEL_TYPE_BSD_RIGHT_REAR,  kMain,    {Id::kBsdRightRear},  {512, 320},  From<QmGetBsdCropPos>, 0},
    {DATA_CHANNEL_TYPE_BSD_RIGHT_FRONT, kMain,    {Id::kBsdRightFront}, {512, 320},  From<QmGetRightFrontBackBsdCropPos>, 3},
    {DATA_CHANNEL_TYPE_BSD_LEFT_FRONT,  kMain,    {Id::kBsdLeftFront},  {512, 320},  Fixed<256, 80, 1024, 640>, 7},
    {DATA_CHANNEL_TYPE_BSD_LEFT_REAR,   kMain,    {Id::kBsdLeftRear},   {512, 320},  Fixed<0, 80, 1024, 640>, 5},
    {DATA_CHANNEL_TYPE_FISHEYE_FRONT,   kMain,    {Id::kFisheyeFront},  {640, 320},  Whole, 1},
    {DATA_CHANNEL_TYPE_FISHEYE_RIGHT,   kMain,    {Id::kFisheyeRight},  {640, 320},  Whole, 2},
    {DATA_CHANNEL_TYPE_FISHEYE_LEFT,    kMain,    {Id::kFisheyeLeft},   {640, 320},  Whole, 6},
    {DATA_CHANNEL_TYPE_FISHEYE_REAR,    kMain,    {Id::kFisheyeRear},   {640, 320},  Whole, 4},
    {DATA_CHANNEL_TYPE_PASSENGER_FRONT, kMain,    {Id::kPassengerFlow}, {400, 224},  Whole, 4},
    {DATA_CHANNEL_TYPE_PASSENGER_REAR,  kMain,    {Id::kPassengerFlow}, {400, 224},  Whole, 5},
    {DATA_CHANNEL_TYPE_OVERBOARD,       kMain,    {Id::kOverboard},     {256, 384},  Fixed<400, 0, 480, 720>},
    {DATA_CHANNEL_TYPE_FACE_COUNT,      kMain,    {Id::kFaceCount},     {1024, 512}, Whole},
    {DATA_CHANNEL_TYPE_FACE_COUNT_EXT,  kMain,    {Id::kFaceCount},     {1024, 512}, Whole},
    {DATA_CHANNEL_TYPE_DSM_BELT,        kMain,    {Id::kSeatBelt},      {384, 256},  Whole},
    {DATA_CHANNEL_TYPE_CARGO,           kMain,    {},                   {160, 96},   Whole},
    {DATA_CHANNEL_TYPE_WATER,           kWater,   {},                   {320, 192},  Whole},
    {DATA_CHANNEL_TYPE_HEAD_BLUR,       kMain,    {},                   {640, 320},  Whole},
};
// clang-format on

}  // namespace

// The first match wins, so a second row for the same type would be out of reach. A type without a
// row gives null, which the caller must test for. The result points into the static table and is
// not to be freed.
const ChannelProfile* FindChannelProfile(_DATA_CHANNEL_TYPE_ type) {
  for (const ChannelProfile& profile : kProfiles) {
    if (profile.type == type) return &profile;
  }
  return nullptr;
}

}  // namespace qm::detect
