/*
 * Reads the vehicle, the camera and the self-calibration progress from INI files, with built-in
 * values for whatever is absent. Two key tables drive most of the work: a row ties a key's text to
 * a struct field, so that defaults, loading, storing and the range check loop over the same rows.
 * SelfCalibrationIni keeps the progress in memory and in a CProfile. Its LoadSelfCailInfo has to
 * run before Set, since it decides whether Set also writes the file.
 */
#include "src/lane/calibration/calibration_ini.h"

#include <algorithm>
#include <iterator>

#include "src/common/print.h"

namespace qm::lane {
namespace {

// A further distance needs only a row here, since the defaults and the loader both walk the table.
struct VehicleKey {
  const char* name;
  float _Calibration_::*field;
  double fallback_mm;
};

// Spelt as in the files that are in the field.
constexpr VehicleKey kVehicleKeys[] = {
    {"LeftDistences", &_Calibration_::LeftDistance, 943},
    {"RightDistences", &_Calibration_::RightDistance, 845},
    {"FrontDistences", &_Calibration_::FrontDistance, 1695},
    {"CarLength", &_Calibration_::CarLength, 4527},
    {"CarWidth", &_Calibration_::CarWidth, 1788},
    {"DisLen2Tyre", &_Calibration_::DisLen2Tyre, 755},
    {"CameraHeight", &_Calibration_::CameraHeight, 1420},
};

// A 5.47 mm lens over 3 um pixels, centred in the 1280 x 720 frame.
constexpr float kDefaultMatrix[] = {1823, 0, 640, 0, 1823, 360, 0, 0, 1};
constexpr float kDefaultFocusMm = 5.47f;
constexpr float kDefaultPixelMm = 0.003f;

// `start` stands in for a key that the file lacks, and `most` is the highest value that IsInRange
// accepts.
struct ProgressKey {
  const char* name;
  int32_t _QmSelfCailInfo::*field;
  int32_t start;
  int32_t most;
};

constexpr char kProgressSection[] = "SelfCail";
constexpr ProgressKey kProgressKeys[] = {
    {"Status", &_QmSelfCailInfo::nStatus, 1, 2},
    {"FinishTimes", &_QmSelfCailInfo::nFinishTimes, 0, 2000},
    {"VanishX", &_QmSelfCailInfo::nVanishX, 0, kCameraWidth},
    {"VanishY", &_QmSelfCailInfo::nVanishY, 0, kCameraHeight},
    {"GesttingSaveFlag", &_QmSelfCailInfo::nGesttingSaveFlag, 0, 1},
};

}  // namespace

CalibrationConf DefaultCalibrationConf() {
  CalibrationConf conf;
  for (const VehicleKey& key : kVehicleKeys) {
    conf.g_pCalibrationPara.*key.field = static_cast<float>(key.fallback_mm);
  }
  _Camera_& camera = conf.g_pCameraPara;
  std::copy(std::begin(kDefaultMatrix), std::end(kDefaultMatrix), camera.Intrisic);
  camera.CameraFocus = kDefaultFocusMm;
  camera.CameraDx = kDefaultPixelMm;
  return conf;
}

CalibrationConf LoadCalirateConf(const std::string& path) {
  CProfile ini;
  ini.load(path.c_str());  // A profile that failed to load is empty.
  const auto number = [&ini](const char* section, const char* key, float fallback) {
    return static_cast<float>(ini.GetNumber(section, key, fallback));
  };

  CalibrationConf conf = DefaultCalibrationConf();
  _Calibration_& vehicle = conf.g_pCalibrationPara;
  // The fields already hold their built-in values, which serve as the fallbacks: a file with only
  // CarWidth in it leaves CarLength at 4527.
  for (const VehicleKey& key : kVehicleKeys) {
    vehicle.*key.field = number("Calibration", key.name, vehicle.*key.field);
  }
  vehicle.ReferencePointFlag = ini.GetProperty("Calibration", "ReferencePointFlag", 0);

  _Camera_& camera = conf.g_pCameraPara;
  for (size_t i = 0; i < std::size(kDefaultMatrix); ++i) {
    // The file counts from 1: Intrisic1 is element 0 and Intrisic9 is element 8.
    const std::string key = "Intrisic" + std::to_string(i + 1);
    camera.Intrisic[i] = number("Camera", key.c_str(), camera.Intrisic[i]);
  }
  camera.CameraFocus = number("Camera", "CameraFocus", camera.CameraFocus);
  camera.CameraDx = number("Camera", "CameraDx", camera.CameraDx);
  return conf;
}

bool SelfCalibrationIni::LoadSelfCailInfo(const std::string& path) {
  QM_PRINT("now begin get self cail conf!\n");
  nLoadSelfCailFile = g_pro_self_cail.load(path.c_str()) == 0;
  for (const ProgressKey& key : kProgressKeys) {
    g_tSelfCailInfo.*key.field = g_pro_self_cail.GetProperty(kProgressSection, key.name, key.start);
  }
  // The flag stays false after the file is created, so Set then changes only the memory until a
  // later load finds the file. An empty path creates nothing.
  if (!nLoadSelfCailFile && !path.empty()) Store();
  return nLoadSelfCailFile;
}

void SelfCalibrationIni::Set(const _QmSelfCailInfo& info) {
  g_tSelfCailInfo = info;
  if (nLoadSelfCailFile) Store();
}

// Both ends count: an nFinishTimes of 2000 passes, while 2001 or -1 fails.
bool SelfCalibrationIni::IsInRange(const _QmSelfCailInfo& info) {
  return std::all_of(std::begin(kProgressKeys), std::end(kProgressKeys), [&](const auto& key) {
    return info.*key.field >= 0 && info.*key.field <= key.most;
  });
}

void SelfCalibrationIni::Store() {
  for (const ProgressKey& key : kProgressKeys) {
    g_pro_self_cail.SetProperty(kProgressSection, key.name, g_tSelfCailInfo.*key.field);
  }
  g_pro_self_cail.store();
}

}  // namespace qm::lane
