// What the factory puts on a device. Paths are the device's; failures throw std::runtime_error.

#pragma once

#include <string>
#include <string_view>

#include "adas/layer_types.h"
#include "adas/settings.h"
#include "sim/scene/scene.h"

namespace sim {

/// Creates the file's directory too.
void WriteDeviceFile(const std::string& path, std::string_view content);

/// The settings record of a forward camera that was calibrated on this rig.
_QM_SETTINGS FactorySettings(const Rig& rig);
void WriteFactorySettings(const std::string& path, const Rig& rig);

/// Writes "NAME.bin" for every scripted network.
void WriteModelFiles(const std::string& directory);

/// For those who start the algorithm layer without the service: writes the models, the head-pose
/// files and the settings file below "/layer", and returns their paths.
_ObjectEventDetectConfig WriteLayerFiles(const Rig& rig);

}  // namespace sim
