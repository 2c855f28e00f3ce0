/*
 * Turns the host's switches and function properties into one int, in which the bit at a channel's
 * number asks for that channel. StartFlagsFor joins the bits with OR: it handles the plain
 * switches itself and leaves the misconduct, load and blind-spot choices to helpers that read
 * uPro. Fields that came with later switch records count only after a version test. No state is
 * kept between calls; the helpers' only side effect is logging.
 */
#include "src/pipeline/entries/start_flags.h"

#include "adas/layer_types.h"
#include "platform/log.h"

namespace qm::pipeline {
namespace {

// The versions of the switch record that brought these functions.
constexpr int kSurroundSince = 17;
constexpr int kPassengerFlowSince = 21;

// Channel 3 gives 1 << 3 = 8. The result is an int, so channel numbers have to stay below its sign
// bit.
constexpr int Flag(int channel) { return 1 << channel; }

// Logs and returns the bit in one expression, which lets callers use it inside a conditional.
int Chosen(int channel, const char* description) {
  x_log_entry(X_LOG_DETAIL, "ZqObjectEventDetectInitFunc", __LINE__, "ActSft: %s", description);
  return Flag(channel);
}

// Compares the whole of uPro and not a single bit: 1 picks the shared driver camera channel, while
// 0, 2 or 3 all pick the separate belt channel and are logged.
int MisconductFlag(const CVemla_AlgoFunc& function) {
  constexpr int kOnDriverCamera = 1;
  if (function.uPro == kOnDriverCamera) return Flag(DATA_CHANNEL_DSM_BELT);
  x_log_entry(X_LOG_DETAIL, "ZqObjectEventDetectInitFunc", __LINE__, "WrdPro=%u", function.uPro);
  return Flag(DATA_CHANNEL_BELT);
}

// One load channel at most is chosen, and cargo is tested first: uPro 6 has both bits set and
// gives cargo, 4 gives water, and 0 or 1 falls through to overboard.
int LoadFlag(const CVemla_AlgoFunc& function) {
  constexpr int kCargoBit = 0x2;
  constexpr int kWaterBit = 0x4;
  if (function.uPro & kCargoBit) return Chosen(DATA_CHANNEL_CARGO, "cargo detect");
  if (function.uPro & kWaterBit) return Chosen(DATA_CHANNEL_WATER, "water detect");
  return Chosen(DATA_CHANNEL_OVERBOARD, "overboard detect");
}

bool HasFisheye(const CVemla_AlgoFunc& function) { return (function.uPro & 0x1) != 0; }

// A door camera with any property set does something else.
bool CountsPassengers(const CVemla_AlgoFunc& door) { return door.uOn && door.uPro == 0; }

// Only the two front corners choose between a fisheye and a normal channel. The front and rear
// switches imply fisheye, and the rear corners imply normal.
int BlindSpotFlags(const _AlgoSwitchParms& switches, const CVemla_tagAlgoInitParam& functions) {
  int flags = 0;
  if (switches.uBsdRightFrontOn) {
    flags |= HasFisheye(functions.BsdRightFront)
                 ? Chosen(DATA_CHANNEL_FISHEYE_RIGHT, "right-front fisheye")
                 : Chosen(DATA_CHANNEL_BSD_RIGHT_FRONT, "right-front normal");
  }
  if (switches.uBsdRightRearOn) flags |= Chosen(DATA_CHANNEL_BSD_RIGHT_REAR, "right-rear normal");
  if (switches.BsdFrontOn) flags |= Chosen(DATA_CHANNEL_FISHEYE_FRONT, "front fisheye");
  if (switches.uBsdLeftFrontOn) {
    flags |= HasFisheye(functions.BsdLeftFront)
                 ? Chosen(DATA_CHANNEL_FISHEYE_LEFT, "left-front fisheye")
                 : Chosen(DATA_CHANNEL_BSD_LEFT_FRONT, "left-front normal");
  }
  if (switches.uBsdLeftRearOn) flags |= Chosen(DATA_CHANNEL_BSD_LEFT_REAR, "left-rear normal");
  if (switches.BsdRearOn) flags |= Chosen(DATA_CHANNEL_FISHEYE_REAR, "rear fisheye");
  return flags;
}

}  // namespace

int StartFlagsFor(const _AlgoSwitchParms& switches, const CVemla_tagAlgoInitParam& functions) {
  int flags = 0;
  if (switches.uAdasOn) flags |= Flag(DATA_CHANNEL_ADAS);
  if (switches.uDmsOn) flags |= Flag(DATA_CHANNEL_DSM);
  if (switches.uWrdOn) flags |= MisconductFlag(functions.Wrd);
  if (switches.uLoadOn) flags |= LoadFlag(functions.Obd);
  // The version is tested first, so a record of version 16 cannot start the surround channel
  // whatever F360 holds.
  if (switches.uVersion >= kSurroundSince && switches.F360) flags |= Flag(DATA_CHANNEL_SURROUND);
  if (switches.uVersion >= kPassengerFlowSince) {
    // Passenger counting has no switch of its own in the switch record; the door functions' uOn
    // and uPro decide it.
    if (CountsPassengers(functions.PassengerFront)) flags |= Flag(DATA_CHANNEL_PASSENGER_FRONT);
    if (CountsPassengers(functions.PassengerRear)) flags |= Flag(DATA_CHANNEL_PASSENGER_REAR);
  }
  return flags | BlindSpotFlags(switches, functions);
}

}  // namespace qm::pipeline
