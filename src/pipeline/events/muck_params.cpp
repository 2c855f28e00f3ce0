#include "src/pipeline/events/muck_params.h"

#include "src/common/print.h"
#include "src/common/profile.h"
#include "src/common/text.h"

namespace qm::pipeline {
namespace {

constexpr char kSection[] = "muck";

// `fallback` holds when the file exists but lacks the key.
template <typename Field, typename Fallback>
struct Key {
  const char* name;
  Field _MuckParaIni::*field;
  Fallback fallback;
};

constexpr Key<int32_t, const char*> kSwitches[] = {
    {"FreeSpaceLimitEnable", &_MuckParaIni::bFreeSpaceLimitEnable, "true"},
    {"AlarmEnableFlag", &_MuckParaIni::bAlarmEnableFlag, "true"},
    {"PreAlarmEnableFlag", &_MuckParaIni::bPreAlarmEnableFlag, "true"},
    {"TTCWarnEnableFlag", &_MuckParaIni::bTTCWarnEnableFlag, "false"},
    {"DetectEnableFlag", &_MuckParaIni::bDetectEnableFlag, "true"},
};

constexpr Key<float, double> kNumbers[] = {
    {"PreAlarmXDist_Stright", &_MuckParaIni::fPreAlarmXDist_Stright, 2},
    {"PreAlarmYDist_Stright", &_MuckParaIni::fPreAlarmYDist_Stright, 10},
    {"AlarmXDist_Stright", &_MuckParaIni::fAlarmXDist_Stright, 1},
    {"AlarmYDist_Stright", &_MuckParaIni::fAlarmYDist_Stright, 5},
    {"PreAlarmXDist_Turn", &_MuckParaIni::fPreAlarmXDist_Turn, 8},
    {"PreAlarmYDist_Turn", &_MuckParaIni::fPreAlarmYDist_Turn, 10},
    {"AlarmXDist_Turn", &_MuckParaIni::fAlarmXDist_Turn, 3},
    {"AlarmYDist_Turn", &_MuckParaIni::fAlarmYDist_Turn, 10},
    {"EnableSpeedUpper", &_MuckParaIni::fEnableSpeedUpper, 120},
    {"EnableSpeedLower", &_MuckParaIni::fEnableSpeedLower, 10},
    {"DisableSpeed", &_MuckParaIni::fDisableSpeed, 5},
    {"TTC_Threshold", &_MuckParaIni::fTTC_Threshold, 3.7},
    {"FilterFactor", &_MuckParaIni::fFilterFactor, 20},
    {"AngleTransFactor", &_MuckParaIni::fAngleTransFactor, 21},
    {"AlphaTh", &_MuckParaIni::fAlphaTh, 10},
    {"SteeringAngleTh", &_MuckParaIni::fSteeringAngleTh, 50},
    {"CarVel", &_MuckParaIni::fCarVel, 0},
};

}  // namespace

_MuckParaIni LoadMuckIni(const char* path) {
  QM_PRINT("LoadMuckIni=======%s\n", path);
  _MuckParaIni params;
  CProfile ini;
  if (ini.load(path) != 0) return params;

  for (const auto& key : kSwitches) {
    params.*key.field = TrueFalse2bool(ini.GetText(kSection, key.name, key.fallback).c_str());
  }
  for (const auto& key : kNumbers) {
    params.*key.field = static_cast<float>(ini.GetNumber(kSection, key.name, key.fallback));
  }
  QM_PRINT("Load Muck_para.ini success! fSteeringAngleTh=%f,m_tMuckIni.fCarVel=%f\n",
           params.fSteeringAngleTh, params.fCarVel);
  return params;
}

}  // namespace qm::pipeline
