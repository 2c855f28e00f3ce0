// Stand-ins for the trained networks: each answers with the raw layers that a real one would give
// for the scene. A network learns what its input shows from the buffer's tag, so a wrong crop in
// the library comes out as a wrong box.

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/networks.h"
#include "sim/scene/scene.h"

namespace sim {

/// Registers every scripted network with the engine, answering from `scene`. Calling it again,
/// from any thread, changes the scene for networks already loaded too.
void PlayScene(Scene scene);

/// Each is also its model file's name, without ".bin".
std::vector<std::string> ScriptedNetworkNames();

/// A copy of one network, to alter and register in its place.
zq::platform::Network ScriptedNetwork(const std::string& name);

/// Shows each input to `observer` first, on the thread that runs the network. Null for none.
using InputObserver =
    std::function<void(const std::string& network, const zq::platform::NetworkInput&)>;
void ObserveInputs(InputObserver observer);

/// Real time that all scripted networks have taken so far, for benchmarks to subtract.
double ScriptedNetworkSeconds();

/// A driver's 512-value face feature, of length 1. Those of two drivers are nearly orthogonal.
std::vector<float> FeatureOf(int identity);

}  // namespace sim
