// The forward calibration's two INI files.
#pragma once

#include <string>

#include "src/common/profile.h"
#include "src/lane/forward_calibration.h"

namespace qm::lane {

struct CalibrationConf {
  _Calibration_ g_pCalibrationPara;
  _Camera_ g_pCameraPara{};
};

/// The built-in vehicle and camera.
[[nodiscard]] CalibrationConf DefaultCalibrationConf();

/// The vehicle and camera defaults. Whatever the file lacks, or all without one, is built in.
[[nodiscard]] CalibrationConf LoadCalirateConf(const std::string& path);

/// The progress of the self-calibration, mirrored in a file.
class SelfCalibrationIni {
 public:
  /// Returns true when the file was there; otherwise it is created with the start values.
  bool LoadSelfCailInfo(const std::string& path);

  /// The file is written only if it was there at the start.
  void Set(const _QmSelfCailInfo& info);
  [[nodiscard]] const _QmSelfCailInfo& info() const { return g_tSelfCailInfo; }

  [[nodiscard]] static bool IsInRange(const _QmSelfCailInfo& info);

 private:
  void Store();

  CProfile g_pro_self_cail;
  _QmSelfCailInfo g_tSelfCailInfo{};
  bool nLoadSelfCailFile = false;
};

}  // namespace qm::lane
