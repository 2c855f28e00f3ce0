#pragma once

#include <optional>

#include "src/common/blind_spot_records.h"

namespace qm::pipeline {

/// Reads a region, in working pixels, from an INI file of this form:
///
///     [right]
///     number=4
///     point=(100,50)(500,50)(500,300)(100,300)
///
/// Nothing when the file is missing or the number is not 0 to 18.
[[nodiscard]] std::optional<ImgCalibPt> LoadImgPointConf(const char* path);

}  // namespace qm::pipeline
