// How a terminal is equipped and configured, and the requests that tell the service so.

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "adas/functions.h"
#include "sim/host_channel/wire.h"
#include "sim/scene/scene.h"

namespace sim {

/// A function that a terminal can switch on, and the camera that it needs.
struct Function {
  const char* name;
  Camera camera;
  int camera_id;
  CVemla_AlgoFunc CVemla_tagAlgoInitParam::*entry;
  uint8_t properties;
};

const std::vector<Function>& Functions();

/// Throws std::invalid_argument for an unknown name.
const Function& FunctionNamed(const std::string& name);

/// The warning settings that `TerminalSetup::settings` takes, each with its highest value.
std::map<std::string, int> SettingLimits();

/// A fault of the vehicle's speed signal: from `from_s` until `until_s` of scene time the host
/// reports `kmh` in place of the speed.
struct SpeedFault {
  double from_s, until_s;
  double kmh;
};

/// The vehicle's speed as the host reports it: a sensor that measures `kmh` every `period_s` (0:
/// at every report) and a host that sends the vehicle state every `report_period_s`, repeating the
/// sensor's last value between its updates.
struct SpeedSignal {
  std::optional<Curve> kmh;  ///< The scene's own speed when not given.
  double period_s = 0;
  double report_period_s = 0.2;
};

struct TerminalSetup {
  std::set<std::string> functions{"forward", "driver"};
  /// Where they differ from the factory's.
  std::map<std::string, uint16_t> settings;
  /// Identities whose portraits are registered after the start, each under that driver id.
  std::vector<int> drivers;
  /// Scene times at which the host asks who is driving.
  std::vector<double> identify_at_s;

  // Faults of the device.
  bool has_factory_settings = true;
  std::set<std::string> missing_models;
  bool has_cameras = true;
  std::vector<SpeedFault> speed_faults{};
  /// Stretches of scene time, each [from, to) in seconds, in which the host sends no vehicle report
  /// at all (a gateway that stops forwarding, a host busy elsewhere).
  std::vector<std::pair<double, double>> speed_silences{};
  /// The cameras' frame count moves at every n-th frame only, as with a host that takes it from a
  /// coarser tick; their stamps are sound.
  int count_moves_every = 1;
  SpeedSignal speed_signal{};
  /// Stretches of scene time, each [from, to) in seconds, in which a camera delivers no frame (a
  /// recorder stalling on storage, a network camera that reconnects); by camera.
  std::map<Camera, std::vector<std::pair<double, double>>> frame_gaps{};

  /// Whether `camera` delivers no frame at `t_s`.
  [[nodiscard]] bool InFrameGap(Camera camera, double t_s) const;
};

/// The common-API requests and indications that the desk host uses.
enum CommonId : uint32_t {
  kSetFunctions = 5,
  kHeartbeat = 8,
  kInformation = 61,
  kSetBlindSpotRegion = 101,
  kSetWarnings = 110,
  kGetWarnings = 111,
  kSetInstallation = 112,
  kGetInstallation = 113,
  kSetControl = 137,
  kSetLens = 139,
  kCargoState = 141,
  kReadEeprom = 142,
  kWriteEeprom = 143,
  kSetInitialParameters = 196,
  kBlindSpotResult = 199,
  kAddDriver = 200,
  kDeleteDriver = 201,
  kUpdateDriver = 202,
  kListDrivers = 203,
  kListFeatures = 204,
  kRecognition = 209,
  kIdentify = 214,
  kPassengerCounts = 221,
};

Bytes FunctionsRequest(const TerminalSetup& setup);
Bytes InitialParametersRequest(const TerminalSetup& setup, const Rig& rig);
Bytes LensRequest(const Rig& rig);
/// Asks for lanes, targets, face points and blind-spot boxes to be reported.
Bytes OverlayRequest();
/// For each blind-spot camera, three bands across the lower half of its image: level 1 from row
/// 713 up to 597, level 2 up to 474, level 3 up to 351.
std::vector<Bytes> BlindSpotRegionRequests(const TerminalSetup& setup);
Bytes AddDriverRequest(uint32_t driver_id, const std::string& name, const Bytes& picture);

/// Puts on the device what the factory does: the model archive, the head-pose files and the
/// forward camera's settings. Keeps whatever the service has stored there.
void LayOutDevice(const TerminalSetup& setup, const Rig& rig);

}  // namespace sim
