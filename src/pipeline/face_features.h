// Face features for identifying the driver: of every frame, and of a picture to be registered.
//
// A registration borrows the driver channel's detector on the caller's thread. While it does
// ("register mode"), the intake holds driver frames back and the worker skips those it has.
#pragma once

#include "platform/clock.h"
#include "src/common/detect_data.h"
#include "src/pipeline/result_output.h"
#include "src/pipeline/shared_detector.h"

namespace qm::pipeline {

/// Any thread.
void SetFaceFeatureCallback(Callback<QmFaceFeatureFunc> callback);

/// Driver worker only. -1 without a callback.
int AlgOutPutFaceFeature(const out_info& frame, SharedDetector& detector);

/// The driver channel offers its detector, and the signal that wakes its worker. False when the
/// buffers cannot be had.
[[nodiscard]] bool OpenFaceRegistration(SharedDetector* detector, zq::osal::zq_semaphore* wake);
/// Waits for a registration in progress.
void CloseFaceRegistration();

[[nodiscard]] bool IsFaceRegisterMode();
/// The driver worker calls this between frames: it is done with the detector.
void AcknowledgeFaceRegisterMode();

/// Any thread but the driver worker; one runs at a time. 0 or -1; a picture that is no JPEG, PNG or
/// BMP, or that declares more than 8192 x 8192 pixels, is refused before it is decoded.
int RegisterFace(const void* jpeg, int length, _FACE_FEATURE_INFO* out);

}  // namespace qm::pipeline
