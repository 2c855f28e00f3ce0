// The layer's optional INI configuration ("device_init.ini" and "dsm.ini" in the working
// directory) and its small switches. Any thread.
#pragma once

#include "adas/layer_device.h"

namespace qm {

/// Fills the device record from "device_init.ini", or with built-in values without that file.
void LoadSysConf();

/// Overrides the driver-monitoring thresholds and the head-pose bias from "dsm.ini", if it exists.
void LoadDsmConf();

/// Empties the texts of the identity record in memory that the host fills at each start.
void ClearDevicePartTexts();

/// The head-pose bias of "dsm.ini" in degrees; -1 when that file was never loaded.
int QmGetDsmCalibrationBias(float* yaw, float* pitch);

void SetDetectThread(int value);
void SetDmsMode(int value);  ///< A field of the device record; not the mode of `QmSetDsmMode`.

/// 1 while a face is being registered from a picture.
void SetCapturePic(int value);
[[nodiscard]] int GetCapturePic();

void QmSetCancelState();
[[nodiscard]] bool QmGetCancelState();

void SetFameRate(int rate);
[[nodiscard]] int GetFameRate();

}  // namespace qm
