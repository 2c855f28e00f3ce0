#pragma once

#include <atomic>
#include <string>

#include "adas_svc/base/byte_view.h"
#include "adas_svc/params/eeprom_format.h"

// How the configuration manager writes whole records to the log.

namespace zq::rpc {

/// The severity of state changes and hex dumps, which the log normally leaves out.
inline constexpr int kLogTrace = 700;

/// Switches on the dumps of images and working copies. Set at start by a marker file.
extern std::atomic<bool> g_ParamInit_LogDetail;

std::string Hex(ByteView bytes);

/// As hex, 32 bytes to a line.
void DumpData(ByteView bytes);
/// `DumpData` with detailed logging, else nothing.
void DumpInDetail(ByteView bytes);
/// `DumpInDetail` over the length that images of this layout version have.
void DumpImageInDetail(ByteView image);
/// The block's data, however much of it the block claims to have.
void Dump8103(const CVemla_8103ParamExt& block);
/// Every working copy with its CRC, with detailed logging only.
void Param_Mem_Print(const CVemla_EepromPayload& params);

/// Two lines, each after its heading.
void LogWarnParam(const char* first_heading, const char* second_heading,
                  const tagAsiCVemla_WARNPARAM& warn);
void LogAdasCamera(const tagAsiCVemla_ADASCAMPARAM& camera);
void LogExt(const CVemla_tagAlgoParamExt& ext);
void LogExt2(const CVemla_tagAlgoParamExt2& ext2);
void LogDemarcation(int position, const tagAsiCVemla_BSDDEMARCATE& demarcation);
void LogBsdCamera(const CVemla_BSDCameraCalibParam& camera);
void LogWaterConf(const tagAsiCVemla_WATERINJECTIONCONF& conf);
void LogWaterRegions(const CVemla_tagWATERINJECEYIONParam& regions);
void LogInitParams(const capi_SendInitParamToSvc& params);

}  // namespace zq::rpc
