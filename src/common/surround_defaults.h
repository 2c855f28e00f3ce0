// What the surround view assumes until a calibration has been loaded. World units.
#pragma once

namespace qm {

inline constexpr float kDefaultCarWidth = 390.0f;

/// The side of the square ground patches on which the cameras' brightness is compared.
inline constexpr float kBrightPatchInCarWidths = 0.7f;
inline constexpr float kDefaultBrightPatchSide = kBrightPatchInCarWidths * kDefaultCarWidth;

}  // namespace qm
