/*
 * Holds the fixed table that tells what each data channel is, and looks rows up by channel number.
 * A `Channel` keeps the pointer it is given: the intake reads the window and the thinning from it,
 * and the worker reads the type and its own name. The rows are constants that live as long as the
 * program, so such a pointer needs no owner and no lock. Two compile-time checks tie the frame
 * times in the rows to the vote windows, so an edit that breaks the tie does not build.
 */
#include "src/pipeline/channel_table.h"

#include "src/pipeline/events/vote_machine.h"

namespace qm::pipeline {
namespace {

// The quotient is the highest frame rate that the frame time lets through: a step of 10,000 us
// gives 1,000,000 / 10,000 = 100 votes a second. Shortening the step or shrinking the windows
// beyond that bound stops the build here.
static_assert(1'000'000 / kVoteFrameTimeUs <= QmStateMachine::kMostVotesPerSecond,
              "a voting channel's frames come no faster than its windows hold their votes");

// clang-format off
constexpr ChannelInfo kChannels[] = {
    // channel                     type                               slot         window                 1 in  frame time (us)     detector
    {DATA_CHANNEL_ADAS,            DATA_CHANNEL_TYPE_ADAS,            {1024, 512}, Window::kWhole,        1,    kForwardFrameTimeUs, kOwnDetector,
     "AdasDetectProcessThread", Announce::kNever},
    {DATA_CHANNEL_BSD_RIGHT_REAR,  DATA_CHANNEL_TYPE_BSD_RIGHT_REAR,  {512, 320},  Window::kRightOfFlank, 1,    0,                   kOwnDetector,
     "BsdDetectProcessThread", Announce::kAlways},
    {DATA_CHANNEL_DSM,             DATA_CHANNEL_TYPE_DSM,             {768, 512},  Window::kDriver,       1,    kVoteFrameTimeUs,    kOwnDetector,
     "DsmDetectProcessThread", Announce::kAlways},
    {DATA_CHANNEL_FISHEYE_FRONT,   DATA_CHANNEL_TYPE_FISHEYE_FRONT,   {1280, 720}, Window::kWhole,        1,    0,                   kOwnDetector,
     "FrontBsdDetectProcessThread", Announce::kAlways},
    {DATA_CHANNEL_BELT,            DATA_CHANNEL_TYPE_BELT,            {384, 256},  Window::kWhole,        6,    kVoteFrameTimeUs,    kOwnDetector,
     "BeltDetectProcessThread", Announce::kAlways},
    {DATA_CHANNEL_OVERBOARD,       DATA_CHANNEL_TYPE_OVERBOARD,       {256, 384},  Window::kBoxSide,      6,    0,                   kOwnDetector,
     "OverBoardDetectProcessThread", Announce::kAlways},
    {DATA_CHANNEL_BSD_RIGHT_FRONT, DATA_CHANNEL_TYPE_BSD_RIGHT_FRONT, {512, 320},  Window::kLeftOfFlank,  1,    0,                   kOwnDetector,
     "DetectRightFrontBsdProcessThread", Announce::kNever},
    {DATA_CHANNEL_CARGO,           DATA_CHANNEL_TYPE_CARGO,           {160, 96},   Window::kWhole,        6,    kVoteFrameTimeUs,    kOwnDetector,
     "DetectCargoProcessThread", Announce::kAlways},
    {DATA_CHANNEL_WATER,           DATA_CHANNEL_TYPE_WATER,           {1280, 720}, Window::kWhole,        2,    0,                   kOwnDetector,
     "DetectWaterProcessThread", Announce::kAlways},
    {DATA_CHANNEL_FISHEYE_RIGHT,   DATA_CHANNEL_TYPE_FISHEYE_RIGHT,   {1280, 720}, Window::kWhole,        1,    0,                   DATA_CHANNEL_FISHEYE_FRONT,
     "DetectRightFisheyeBsdProcessThread", Announce::kAlways},
    {DATA_CHANNEL_DSM_BELT,        DATA_CHANNEL_TYPE_DSM_BELT,        {384, 256},  Window::kWhole,        6,    0,                   kOwnDetector,
     "DmsBeltDetectProcessThread", Announce::kAlways},
    {DATA_CHANNEL_PASSENGER_FRONT, DATA_CHANNEL_TYPE_PASSENGER_FRONT, {400, 224},  Window::kWhole,        1,    0,                   kOwnDetector,
     "PassengerFlowFrontDetectProcessThread", Announce::kAlways},
    {DATA_CHANNEL_PASSENGER_REAR,  DATA_CHANNEL_TYPE_PASSENGER_REAR,  {400, 224},  Window::kWhole,        1,    0,                   DATA_CHANNEL_PASSENGER_FRONT,
     "PassengerFlowRearDetectProcessThread", Announce::kAlways},
    {DATA_CHANNEL_HEAD_BLUR,       DATA_CHANNEL_TYPE_HEAD_BLUR,       {640, 320},  Window::kWhole,        1,    0,                   kOwnDetector,
     "HeadBlurDetectProcessThread", Announce::kAlways},
    {DATA_CHANNEL_FISHEYE_LEFT,    DATA_CHANNEL_TYPE_FISHEYE_LEFT,    {1280, 720}, Window::kWhole,        1,    0,                   DATA_CHANNEL_FISHEYE_FRONT,
     "DetectLeftFisheyeBsdProcessThread", Announce::kAlways},
    {DATA_CHANNEL_BSD_LEFT_FRONT,  DATA_CHANNEL_TYPE_BSD_LEFT_FRONT,  {512, 320},  Window::kRightOfFlank, 1,    0,                   kOwnDetector,
     "DetectLeftFrontBsdProcessThread", Announce::kNever},
    {DATA_CHANNEL_FISHEYE_REAR,    DATA_CHANNEL_TYPE_FISHEYE_REAR,    {1280, 720}, Window::kWhole,        1,    0,                   DATA_CHANNEL_FISHEYE_FRONT,
     "DetectBackFisheyeBsdProcessThread", Announce::kAlways},
    {DATA_CHANNEL_BSD_LEFT_REAR,   DATA_CHANNEL_TYPE_BSD_LEFT_REAR,   {512, 320},  Window::kLeftOfFlank,  1,    0,                   kOwnDetector,
     "DetectLeftBackBsdProcessThread", Announce::kNever},
    {DATA_CHANNEL_FACE_COUNT,      DATA_CHANNEL_TYPE_FACE_COUNT,      {1024, 512}, Window::kWhole,        1,    0,                   kOwnDetector,
     "FaceCountDetectProcessThread", Announce::kInDebug},
    {DATA_CHANNEL_FACE_COUNT_EXT,  DATA_CHANNEL_TYPE_FACE_COUNT_EXT,  {1024, 512}, Window::kWhole,        1,    0,                   kOwnDetector,
     "FaceCountDetectExtProcessThread", Announce::kInDebug},
};
// clang-format on

constexpr bool EveryVotingChannelIsThinned() {
  // Evaluated at compile time, over the rows themselves, so a new row is covered as soon as it is
  // added.
  for (const ChannelInfo& info : kChannels) {
    // The condition runs one way. The driver's row votes and must carry exactly
    // `kVoteFrameTimeUs`; the forward row does not vote, so its 120,000 us pass. `keep_one_in`
    // does not count: the belt row keeps one frame in 6 and still needs the time, since the host's
    // frame rate is not known here.
    if (VotesInWindows(info.type) && info.frame_time_us != kVoteFrameTimeUs) return false;
  }
  return true;
}
// `VotesInWindows` and the table are edited in different places; this catches a type added there
// whose row still has a frame time of 0.
static_assert(EveryVotingChannelIsThinned(), "each channel that votes keeps to its windows' pace");

}  // namespace

// The search goes by the `channel` field and not by position, so the rows may stand in any order.
const ChannelInfo* FindChannelInfo(int channel) {
  for (const ChannelInfo& info : kChannels) {
    // The address of the row itself is returned, not a copy. With two rows for one channel the
    // first would win and the second would go unnoticed.
    if (info.channel == channel) return &info;
  }
  // A number without a row ends here, negative ones included, so callers need no range check first
  // but must test for null.
  return nullptr;
}

}  // namespace qm::pipeline
