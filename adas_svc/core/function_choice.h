#pragma once

#include "adas/functions.h"
#include "adas_svc/params/param_store.h"

namespace zq::rpc {

/// A copy of the two records that say which functions run, and in which variant.
struct FunctionChoice {
  static FunctionChoice FromStore() {
    const LockedParams params;
    return {*params->GetAlgoSwitch(), *params->GetAdapterAsiAlgoInitParam()};
  }

  bool KnowsSurroundView() const { return on.uVersion > 16; }
  bool KnowsDoors() const { return on.uVersion > 20; }
  /// The surround cameras then stand in for the fisheye blind-spot cameras.
  bool IsPanorama() const { return KnowsSurroundView() && on.F360 != 0; }

  bool IsExtendedCabin() const { return init.Wrd.uPro == 1; }
  bool HasCargoBit() const { return (init.Obd.uPro & 0x2) != 0; }
  bool HasWaterBit() const { return (init.Obd.uPro & 0x4) != 0; }
  static bool IsFisheye(const CVemla_AlgoFunc& camera) { return (camera.uPro & 0x1) != 0; }

  /// The regional alarm standard.
  uint8_t FuncId() const { return init.uValid == ASI_RECORD_VALID ? init.FuncId : 0; }

  _AlgoSwitchParms on;
  CVemla_tagAlgoInitParam init;
};

}  // namespace zq::rpc
