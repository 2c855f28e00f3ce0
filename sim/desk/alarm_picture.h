#pragma once

#include <string>

#include "sim/desk/terminal.h"

namespace sim {

/// Writes the frame of the camera that raised `alarm`, with what the service last reported of
/// that camera drawn in. Throws when the file cannot be written.
void WriteAlarmPicture(const Terminal& terminal, const Event& alarm, const std::string& path);

}  // namespace sim
