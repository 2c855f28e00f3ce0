#pragma once

#include <optional>

#include "src/detect/driver/driver_window.h"
#include "src/detect/network/detection_results.h"

/// Where the driver's face is. Rectangles are in pixels of the driver window.
namespace qm::detect {

constexpr ImageSize kFaceDetectorSize{192, 128};
constexpr int32_t kFaceClass = 1;

/// Picks the widest face and gives the square crop for the landmark network; it may reach over the
/// window's top or left edge. Scales all of `faces` from the detector's input to the window, and
/// gives each face that led on the way its crop as its box.
std::optional<_QM_RECT> FindFaceRect(PostDetectionSegmentResults& faces,
                                     const DriverWindow& window);

/// Whether so much of the face is out of the window that the camera needs aiming.
bool IsAtBorder(const _QM_RECT& face);

/// Whether the place of the mouth lies inside the window.
bool ShowsMouth(const _QM_RECT& face);

/// The 1080 x 720 camera region that would frame the face well.
_QM_RECT GetDsmRegion(const _QM_RECT& face);

}  // namespace qm::detect
