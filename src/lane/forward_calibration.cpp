/*
 * Calibrates the forward camera and keeps the result in the settings file and in the live
 * settings. The vanishing point comes from four installer marks or from QmSetVanishPoint; the
 * vehicle, lens and matrix are added to a copy of the current settings, which is saved first and
 * installed only if the save succeeds. QmCalibrationInit comes first, since it supplies the paths,
 * the INI defaults and a starting vanishing point. SaveLearntSettings takes the same
 * save-then-install path for values learnt while driving.
 */
#include "src/lane/forward_calibration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "adas/layer_device.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "src/common/forward_state.h"
#include "src/common/ground_plane.h"
#include "src/common/no_throw.h"
#include "src/common/numeric_cast.h"
#include "src/common/print.h"
#include "src/lane/calibration/calibration_ini.h"
#include "src/lane/calibration/installation.h"
#include "src/lane/calibration/marks.h"
#include "src/lane/lane_points.h"

namespace qm::lane {

// Guards g_state and keeps one save and its installation together. Where the forward state's lock
// is needed too, this one is taken first; the reverse order could deadlock.
Mutex g_forward_calibration_mutex;

namespace {

// Values of nCheckType, which tell how the settings in force came about.
constexpr int32_t kByInstaller = 1;
constexpr int32_t kAutomatic = 2;

struct CalibrationState {
  std::string g_szCalirateConfPathName;
  std::string g_szTrackConfigPathName;  // The settings file.
  std::string g_szSelfCailFilePathName;
  CalibrationConf conf = DefaultCalibrationConf();  // Until the first start loads the INI file.
  SelfCalibrationIni self_calibration;
  _QM_POINT g_ptVanish{0, 0};  // Working pixels.
  bool initialised = false;
};

// Made when the library is loaded, so that it outlives the threads that are stopped only at exit.
CalibrationState g_state ADAS_GUARDED_BY(g_forward_calibration_mutex);

// Integer division drops the remainder, so neighbouring source pixels can share a working pixel.
_QM_POINT ToWorkingPixels(_QM_POINT source) {
  return {source.x / kSourceScale, source.y / kSourceScale};
}

void PrintPoints(const char* tag, const _QM_POINT* first, const _QM_POINT* last) {
  for (; first != last; ++first) {
    QM_PRINT("%s pPoint[i].x=%d,pPoint[i].y=%d\n", tag, first->x, first->y);
  }
}

// Sorts the caller's own array, which stays sorted even when no lines are found.
std::optional<MarkLines> LinesOfMarks(_QM_POINT* marks) {
  PrintPoints("-1-1-1-------", marks, marks + kMarkCount);
  SwapQuadrilateral(marks);
  PrintPoints("000", marks, marks + kMarkCount);
  return CalcVanishPoint(marks);
}

void SetVehicle(const _Calibration_& cal, _QM_SETTINGS& settings) {
  settings.m_nCarLen = SaturateCast(cal.CarLength);
  settings.m_nCarWidth = SaturateCast(cal.CarWidth);
  settings.m_nFront = SaturateCast(cal.FrontDistance);
  settings.m_nCarLeft = SaturateCast(cal.LeftDistance);
  settings.m_nCarRight = SaturateCast(cal.RightDistance);
  settings.nDisLen2Tyre = SaturateCast(cal.DisLen2Tyre);
  settings.fCameraHeight = cal.CameraHeight;
  settings.nReferencePointFlag = cal.ReferencePointFlag;
  settings.fXOffset = 0;
  QM_PRINT("vehicle %d x %d mm; camera %.0f high, front %d, left %d, right %d, tyres %d, flag %d\n",
           settings.m_nCarLen, settings.m_nCarWidth, settings.fCameraHeight, settings.m_nFront,
           settings.m_nCarLeft, settings.m_nCarRight, settings.nDisLen2Tyre,
           settings.nReferencePointFlag);
}

// Agrees with IsUsableInstallation, which lets a null lens or a pitch of 0 or below through in
// favour of the INI file's camera.
bool UsesGivenLens(const _Camera_* given) { return given != nullptr && given->CameraDx > 0; }

// Source pixels.
float FocalLengthOf(const _Camera_* given, const _Camera_& defaults) {
  // Focus over pitch, both in millimetres, gives pixels: 5.47 / 0.003 is about 1823.
  return UsesGivenLens(given) ? given->CameraFocus / given->CameraDx : defaults.Intrisic[0];
}

// The vanishing point will stand in for the principal point, which leaves no pitch or yaw.
void SetCamera(const _Camera_* given, const _Camera_& defaults, _QM_SETTINGS& settings) {
  constexpr int32_t kCalibratedTag = 45;

  const bool use_given = UsesGivenLens(given);
  const float focal_px = FocalLengthOf(given, defaults);
  settings.nFocusUm = SaturateCast((use_given ? given : &defaults)->CameraFocus * 1000);
  // The whole default matrix goes in first, and its elements 0 and 4 are then replaced by the
  // focal length in use. In the other order a given lens would be lost.
  std::copy(std::begin(defaults.Intrisic), std::end(defaults.Intrisic), settings.pfCameParam);
  settings.pfCameParam[0] = settings.pfCameParam[4] = settings.fFx = settings.fFy = focal_px;
  settings.fPitchDeg = settings.fYawDeg = 0;

  settings.nSrcWidth = kCameraWidth;
  settings.nSrcHeight = kCameraHeight;
  settings.nImgWidth = kWorkingWidth;
  settings.nImgHeight = kWorkingHeight;
  settings.nDownScaleX = settings.nDownScaleY = kSourceScale;
  settings.nCalibTag = kCalibratedTag;
  QM_PRINT("focal length %d um, %f pixels\n", settings.nFocusUm, focal_px);
}

// A camera that looks this far off the road, or with the horizon at the frame's edge, is of no use.
bool IsUsableVanishingPoint(_QM_POINT working) {
  return working.x >= QM_VANISHING_COLUMN_MIN && working.x <= QM_VANISHING_COLUMN_MAX &&
         working.y >= QM_VANISHING_ROW_MIN && working.y <= QM_VANISHING_ROW_MAX;
}

// Both setters get the same settings under one hold of the lock, so no other holder of it can come
// in between the two calls.
void Install(const _QM_SETTINGS& settings) ADAS_REQUIRES(g_forward_state_mutex) {
  qmSetSettings(&settings);
  QmSetSettings(&settings);
}

// The struct's bytes are handed over as they are, so a change to the layout of _QM_SETTINGS
// changes the file too.
int SaveFile(const _QM_SETTINGS& settings) ADAS_REQUIRES(g_forward_calibration_mutex) {
  return QmSaveFile(g_state.g_szTrackConfigPathName.c_str(), &settings, sizeof settings);
}

// Installs at once what was saved, so that the pause that follows holds no lock and an earlier
// save can never install its copy over a later one. `*written` says that a pause is due: a
// calibration answers only after it, whether or not the file was saved. Returns the save's
// result: 0, or else nothing has changed.
int SaveAndInstall(const _QM_SETTINGS& settings, bool* written)
    ADAS_REQUIRES(g_forward_calibration_mutex) {
  const int result = SaveFile(settings);
  if (written != nullptr) *written = true;
  QM_PRINT("QmSaveFile nRet=%d\n", result);
  if (result == 0) {
    const MutexLock between_frames(g_forward_state_mutex);
    Install(settings);
  }
  return result;
}

// Starts from the current settings, so that fields not set here survive. `vanishing` is in working
// pixels. The vehicle and camera go in before qmGetIPM, which is handed the same settings.
int Calibrate(_QM_POINT vanishing, const _Calibration_& cal, const _Camera_* cam, bool automatic,
              bool* written) ADAS_REQUIRES(g_forward_calibration_mutex) {
  _QM_SETTINGS settings{};
  QmGetSettings(&settings);
  SetVehicle(cal, settings);
  SetCamera(cam, g_state.conf.g_pCameraPara, settings);
  settings.nCheckType = automatic ? kAutomatic : kByInstaller;
  // A refusal here comes before the save, so the file, the live settings and `*written` are left
  // as they were.
  if (!IsUsableFocalLength(settings.fFx) || !IsUsableVanishingPoint(vanishing)) {
    return -1;
  }
  qmGetIPM({static_cast<float>(vanishing.x), static_cast<float>(vanishing.y)}, &settings);
  return SaveAndInstall(settings, written);
}

// The array holds four marks on entry and needs room for three more points: after a success,
// indices 4, 5 and 6 hold the left bottom, the right bottom and the vanishing point, in source
// pixels. A failure leaves those three untouched.
int CalibrateFromMarks(_QM_POINT* points, const _Calibration_& cal, const _Camera_* cam,
                       bool automatic, bool* written) ADAS_REQUIRES(g_forward_calibration_mutex) {
  const std::optional<MarkLines> lines = LinesOfMarks(points);
  if (!lines) return -1;
  const int result = Calibrate(ToWorkingPixels(lines->vanishing), cal, cam, automatic, written);
  if (result != 0) return result;

  const _QM_POINT found[] = {lines->left_bottom, lines->right_bottom, lines->vanishing};
  std::copy(std::begin(found), std::end(found), points + kMarkCount);
  PrintPoints("111", points + kMarkCount, points + kCalibrationPoints);
  return 0;
}

}  // namespace

// A null path keeps the one from an earlier call. A path of 255 characters is accepted and one of
// 256 refused.
int QmCalibrationInit(const char* calibration_ini, const char* settings_file,
                      const char* self_calibration_ini) {
  constexpr size_t kLongestPath = 255;
  // All the paths are checked before the first is stored, so a refusal changes none of them.
  for (const char* path : {calibration_ini, settings_file, self_calibration_ini}) {
    if (path != nullptr && strnlen(path, kLongestPath + 1) > kLongestPath) return -1;
  }

  if (calibration_ini != nullptr) g_state.g_szCalirateConfPathName = calibration_ini;
  if (settings_file != nullptr) g_state.g_szTrackConfigPathName = settings_file;
  if (self_calibration_ini != nullptr) g_state.g_szSelfCailFilePathName = self_calibration_ini;
  QM_PRINT("calibration INI \"%s\", settings file \"%s\", self-calibration INI \"%s\"\n",
           g_state.g_szCalirateConfPathName.c_str(), g_state.g_szTrackConfigPathName.c_str(),
           g_state.g_szSelfCailFilePathName.c_str());

  // Each initialisation puts the point back to the frame's centre, so QmSetVanishPoint has to come
  // after it.
  g_state.g_ptVanish = {kWorkingWidth / 2, kWorkingHeight / 2};
  g_state.conf = LoadCalirateConf(g_state.g_szCalirateConfPathName);
  // Only a file that was found may set nCheckType. The start values of a new file say nothing
  // about the settings in force.
  if (g_state.self_calibration.LoadSelfCailInfo(g_state.g_szSelfCailFilePathName)) {
    const MutexLock between_frames(g_forward_state_mutex);
    qmGetSettings()->nCheckType = g_state.self_calibration.info().nStatus;
  }
  g_state.initialised = true;
  return 0;
}

// The paths and the loaded values stay; clearing the flag makes SaveLearntSettings refuse.
int QmCalibrationUnInit() {
  g_state.initialised = false;
  return 0;
}

// Tells beforehand, without changing anything, whether a calibration can go ahead. With marks the
// vanishing point is not known yet, so Calibrate may still refuse it later.
bool CanCalibrate(const _Calibration_& cal, const _Camera_* cam, bool with_marks)
    ADAS_REQUIRES(g_forward_calibration_mutex) {
  return IsUsableInstallation(cal, cam) &&
         IsUsableFocalLength(FocalLengthOf(cam, g_state.conf.g_pCameraPara)) &&
         (with_marks || IsUsableVanishingPoint(g_state.g_ptVanish));
}

int QmCalibrationProcess(_QM_POINT* points, const _Calibration_* cal, const _Camera_* cam,
                         bool automatic, bool* written) {
  // Cleared before any check, so that a refused calibration asks for no pause.
  if (written != nullptr) *written = false;
  int result = -1;
  if (cal != nullptr && IsUsableInstallation(*cal, cam)) {
    // Null `points` means that the point from QmSetVanishPoint, or else the frame's centre, is
    // used.
    result = points != nullptr ? CalibrateFromMarks(points, *cal, cam, automatic, written)
                               : Calibrate(g_state.g_ptVanish, *cal, cam, automatic, written);
  }
  QM_PRINT("QmCalibrationProcess nRet=%d\n", result);
  return result == 0 ? 0 : -1;
}

// Takes source pixels and keeps working pixels. The limits are inclusive, so (320,10) is accepted
// and (319,10) refused; a refused point leaves the earlier one in place.
int QmSetVanishPoint(const _QM_POINT* point) {
  if (point == nullptr) return -1;
  QM_PRINT("QmSetVanishPoint pCalibrationPoint(%d,%d)\n", point->x, point->y);
  if (point->x < 320 || point->x > 960 || point->y < 10 || point->y > 700) {
    QM_PRINT(
        "(pCalibrationPoint->x < 320) || (pCalibrationPoint->x > 960) ||"
        "(pCalibrationPoint->y < 10) ||(pCalibrationPoint->y > 700)\n");
    return -1;
  }
  g_state.g_ptVanish = ToWorkingPixels(*point);
  return 0;
}

int QmGetSelfCailInfoStatus() {
  const MutexLock between_frames(g_forward_state_mutex);
  return qmGetSettings()->nCheckType;
}

// Sleeps for a whole second after the sync, so call it with no lock held.
void LetTheFlashSettle() {
  constexpr uint32_t kFlashSettleMs = 1000;
  zq::platform::SyncFileSystems();
  zq::osal::sleep_ms(kFlashSettleMs);
}

// Gives the camera of the INI file or the built-in one, not a lens that was passed to a
// calibration. The lock keeps a reload from changing it halfway through the copy.
_Camera_* QmGetCameraIntrisicParam(_Camera_* cam) {
  if (cam == nullptr) return nullptr;
  const MutexLock not_while_loading(g_forward_calibration_mutex);
  *cam = g_state.conf.g_pCameraPara;
  return cam;
}

int QmBsdCalibrationProcess(const _QM_POINT* /*points*/, _QM_FLOAT_POINT* /*result*/) { return -1; }

void GetSelfCailInfo(_QmSelfCailInfo* out) {
  if (out == nullptr) return;
  const MutexLock not_while_loading(g_forward_calibration_mutex);
  *out = g_state.self_calibration.info();
}

// Returns 0 when the values were taken and 1 for null, out-of-range values or a failure that
// NoThrow caught.
int SetSelfCailInfo(const _QmSelfCailInfo* info) {
  if (info == nullptr) return 1;
  if (!SelfCalibrationIni::IsInRange(*info)) {
    QM_PRINT("===pInfo->nStatus=%d\n", info->nStatus);
    return 1;
  }
  QM_PRINT("g_pro_self_cail.store pInfo->nFinishTimes=%d\n", info->nFinishTimes);
  // Storing the INI file builds text, which may throw.
  const int stored = NoThrow(__func__, [info] {
    const MutexLock not_while_loading(g_forward_calibration_mutex);
    g_state.self_calibration.Set(*info);
    return 0;
  });
  return stored == 0 ? 0 : 1;
}

// Saves the live settings, into which the learning has already written its results; the values in
// `info` are only printed. The calibration lock is held from the copy to the installation, so that
// no other calibration can save in between.
int SaveLearntSettings(const _QmSelfCailInfo* info) {
  if (info == nullptr) return -1;
  {
    const MutexLock one_at_a_time(g_forward_calibration_mutex);
    if (!g_state.initialised) return -1;
    _QM_SETTINGS settings;
    {
      // The forward worker refines the live settings while a frame is in its stages.
      const MutexLock between_frames(g_forward_state_mutex);
      // The forward lock is held for the copy alone, so frames need not wait for the file to be
      // written.
      settings = *qmGetSettings();
    }
    settings.nCheckType = kAutomatic;
    QM_PRINT("learnt vanishing point (%d,%d), saved (%d,%d)\n", info->nVanishX, info->nVanishY,
             settings.ptVanishing.x, settings.ptVanishing.y);
    const int saved = SaveFile(settings);
    QM_PRINT("QmSaveFile nRet=%d\n", saved);
    if (saved != 0) return -1;  // Nothing reached the flash, so nothing is to settle.
    const MutexLock between_frames(g_forward_state_mutex);
    Install(settings);
    QM_PRINT("Self learn G_Settings.bin OK!\n");
  }
  // Both locks were released at the end of the block, so neither frames nor other calibrations
  // wait out this pause.
  LetTheFlashSettle();
  return 0;
}

}  // namespace qm::lane
