// Start and stop of the algorithm layer, on behalf of the algorithm manager.

#pragma once

#include <string>
#include <vector>

#include "adas/layer_types.h"
#include "adas_svc/core/function_choice.h"

namespace zq::rpc {

/// What the files on the device allow to be started.
struct LayerPlan {
  _ObjectEventDetectConfig paths{};
  /// The host's, less the functions whose models are missing.
  _AlgoSwitchParms switches{};
  bool detects_cars = false;
  bool has_head_model = true;
  /// Models that an older release left in the configuration directory.
  std::vector<std::string> stray_copies;
};

LayerPlan PlanLayerStart(const FunctionChoice& wanted);

/// The configuration directory is read-only but for this moment.
void RemoveStrayCopies(const std::vector<std::string>& paths);

/// Stops every channel that the service can have started, whatever the switches say by now: the
/// host may have rewritten them, and a worker that survived would call a released object.
void StopLayerChannels();

}  // namespace zq::rpc
