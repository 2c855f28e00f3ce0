// The end-of-line result as text, for people to read.
#pragma once

#include "src/calibration/end_of_line/calibration_tag.h"

namespace qm::calibration {

/// Writes a pose file and a centre file for each camera into "../parameter/cameradata". The files
/// call the cameras front, back, left and right. 0, or -1 when any could not be written; the
/// others are written all the same.
int Eol_Save_Optimize_Result(const CameraPoses& ext, const CameraLenses& intr);

}  // namespace qm::calibration
