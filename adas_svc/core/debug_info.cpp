/*
 * Carries out debug requests and sends back what they ask for. SetParam keeps the request and
 * picks a handler by its type: a raw dump, a readable text or a change of a setting. Dumps and
 * texts are built from the parameter store and leave through SendReport, which adds the tag of the
 * kept request so that the receiver can match them. Settings send no report; they act on the
 * layer, the shared test values, a threshold file or the warning parameters.
 */
#include "adas_svc/core/debug_info.h"

#include <cstdarg>
#include <cstdio>

#include "adas/layer.h"
#include "adas_svc/algo/shared_flags.h"
#include "adas_svc/base/host_link.h"
#include "adas_svc/params/config_manager.h"
#include "adas_svc/params/param_store.h"
#include "platform/files.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

enum RequestType : uint32_t { kDump = 16, kText = 32, kSetting = 33 };
// Values of nParam1 in dump and text requests. Any other value sends no report.
enum Subject : uint32_t { kNotification = 100, kInitialParameters = 200 };

enum Setting : uint32_t {
  kLayerPrinting = 10,
  kTestValues = 20,
  kYawnThreshold = 30,
  kVanishingPoint = 40,
  kEyeClosingThreshold = 50,
};

// Sent as raw bytes, so the layout is fixed: four 32-bit fields make 16 bytes, and 959 bytes of
// content and the terminator bring it to 976. The terminator stays 0, so a text that fills the
// content still ends.
struct DebugReport {
  uint32_t tag;
  uint32_t reserved;
  uint32_t kind;    // a RequestType
  uint32_t length;  // of the whole content, also when it is cut
  uint8_t content[959];
  uint8_t terminator;
};
static_assert(sizeof(DebugReport) == 976);

void SendReport(uint32_t tag, RequestType kind, ByteView content) {
  // Takes the length before the cut: a content of 1200 bytes is reported as 1200 while 959 are
  // sent, which shows the receiver that the end is missing. Shorter content is followed by zeros.
  DebugReport report{tag, 0, kind, static_cast<uint32_t>(content.size), {}, 0};
  const ByteView kept = content.Sub(0, sizeof report.content);
  std::copy(kept.begin(), kept.end(), report.content);
  zx_server_send_capi_common_ind(ASI_CAPI_DEBUG_INFO_IND, ShareRecord(report));
}

// Cuts the result at 1023 characters. The attribute lets the compiler check the arguments against
// the format.
[[gnu::format(printf, 1, 2)]] std::string string_format(const char* format, ...) {
  char text[1024] = {};
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

std::string Describe(const capi_tagSvcParamNotify& notification) {
  const CVemla_EepromHeader& header = notification.header;
  return string_format(
      "NotifyData:Ver=%u Event=%u ModifyNo=%u SyncNo=%u CustomerNo=%u FirstSyncDate=%u "
      "LastSyncDate=%u FirstSyncSource=%u LastSyncSource=%u",
      header.version, static_cast<unsigned>(notification.reason), header.restore_count,
      header.sync_seq, header.client_seq, header.first_sync_date, header.last_sync_date,
      header.first_sync_source, header.last_sync_source);
}

std::string Describe(const capi_SendInitParamToSvc& initial) {
  std::string text = string_format("MaInit:Ver=%u SyncNo=%u ClientSeq=%u Mask=", initial.Ver,
                                   initial.SyncSeq, initial.CliSeq);
  for (size_t i = 0; i < sizeof initial.Mask; ++i) {
    // A dash goes before bytes 8, 16 and so on. Bytes are printed without leading zeros, so 0x05
    // appears as 5.
    text += string_format(i > 0 && i % 8 == 0 ? "-%x" : "%x", initial.Mask[i]);
  }
  return text;
}

/// Returns the threshold as set.
float SetLayerThreshold(QmEventIndex event, uint32_t percent) {
  const auto threshold = static_cast<float>(percent * 0.01);
  _EventWarnParamConfig config{};
  // Reads the whole configuration first, because it is set as a whole; only the entry of `event`
  // changes. A percentage of 85 becomes 0.85.
  ZqGetEventWarnParamConfigFunc(&config);
  config.fAbnormalWarnScoreThreshold[event] = threshold;
  ZqSetEventWarnParamConfigFunc(&config);
  return threshold;
}

/// The parameter store reads the file at the next start.
void SetEyeClosingThreshold(uint32_t percent) {
  constexpr uint32_t kLowest = 80, kHighest = 98;
  // 80 and 98 are themselves allowed; anything outside is ignored without a log line.
  if (percent < kLowest || percent > kHighest) return;
  // Written before the layer is changed, so a failed write leaves the running threshold as it was
  // too.
  if (!platform::ReplaceFile(zq_svc_param_mgr::GetConfigPathRw() + "/KTDFW.txt",
                             std::to_string(percent))) {
    ZQ_LOG_ERROR("Error opening KTDFW.txt for writing.\n");
    return;
  }
  // The call inside the log statement is what sets the threshold, so the line cannot be dropped as
  // mere logging. The same goes for the yawn threshold below.
  ZQ_LOG_DETAIL("ZqSvcDebug:DMS:set dfw sensity: %f", SetLayerThreshold(EYE_CLOSING_TYPE, percent));
}

}  // namespace

void Zq_SvcDebugInfo::SetParam(const capi_GetVaritateDbgInfo& request) {
  // Kept before dispatching, because the reports take their tag from it.
  m_Request = request;
  switch (request.uType) {
    case kDump:
      return TMI_OnDebugDumpInfo(request.nParam1, request.nParam2, request.nParam3);
    case kText:
      return TMI_OnDebugStringInfo(request.nParam1, request.nParam2, request.nParam3);
    case kSetting:
      return TMI_OnDebugLogInfo(request.nParam1, request.nParam2, request.nParam3);
    default:
      ZQ_LOG_ERROR("ZqSvcDebug: unKnow msg type:%u", request.uType);
  }
}

// Sending pauses the thread, so the reports are made from copies, with the store's lock released.

void Zq_SvcDebugInfo::TMI_OnDebugDumpInfo(uint32_t nParam1, uint32_t nParam2,
                                          uint32_t nParam3) const {
  ZQ_LOG_DETAIL("ZqSvcDebug: DumpInfo nParam1=%u nParam2=%u nParam3=%u", nParam1, nParam2, nParam3);
  if (nParam1 == kNotification) {
    const capi_tagSvcParamNotify copy = *LockedParams()->GetNotifyParam();
    SendDumpInfo(BytesOf(copy));
  } else if (nParam1 == kInitialParameters) {
    const capi_SendInitParamToSvc copy = *LockedParams()->GetDefaultParam();
    SendDumpInfo(BytesOf(copy));
  }
}

void Zq_SvcDebugInfo::TMI_OnDebugStringInfo(uint32_t nParam1, uint32_t nParam2,
                                            uint32_t nParam3) const {
  ZQ_LOG_DETAIL("ZqSvcDebug: StringInfo nParam1=%u nParam2=%u nParam3=%u", nParam1, nParam2,
                nParam3);
  std::string text;
  if (nParam1 == kNotification) text = Describe(*LockedParams()->GetNotifyParam());
  if (nParam1 == kInitialParameters) text = Describe(*LockedParams()->GetDefaultParam());
  if (!text.empty()) SendStringInfo(text);
}

void Zq_SvcDebugInfo::TMI_OnDebugLogInfo(uint32_t nParam1, uint32_t nParam2, uint32_t nParam3) {
  switch (nParam1) {
    case kLayerPrinting:
      ZQ_LOG_DETAIL("ZqSvcDebug: set log printf enable=%u", nParam2);
      ZqSetPrintfFunc(nParam2 != 0);
      break;
    case kTestValues:
      g_nTestVal1 = nParam2;
      // Read as signed, so 0xFFFFFFFF sets -1.
      g_nTestVal2 = static_cast<int32_t>(nParam3);
      ZQ_LOG_DETAIL("ZqSvcDebug: g_nTestVal1: %u g_nTestVal2: %d", nParam2,
                    static_cast<int32_t>(nParam3));
      break;
    case kYawnThreshold:
      ZQ_LOG_DETAIL("ZqSvcDebug: yaw: %f", SetLayerThreshold(YAWN_TYPE, nParam2));
      break;
    case kVanishingPoint:
      BatchCalibrate(nParam2, nParam3);
      break;
    case kEyeClosingThreshold:
      // The percentage comes in nParam3 here, while the yawn threshold takes it from nParam2.
      SetEyeClosingThreshold(nParam3);
      break;
    default:
      break;
  }
}

void Zq_SvcDebugInfo::BatchCalibrate(uint32_t x, uint32_t y) {
  // The limits themselves are excluded: x runs from 321 to 959 and y from 11 to 699, so both fit
  // the 16-bit fields below. A point equal to the last accepted one is not applied again.
  const bool can_calibrate = x > 320 && x < 960 && y > 10 && y < 700;
  if (!can_calibrate || m_LastVanishingPoint == std::pair(x, y)) return;
  m_LastVanishingPoint = {x, y};
  if (!g_pParamInit) return;

  // The setter takes a whole record, so the current one is copied and only the two coordinates are
  // replaced. The store's lock is released again before the setter is called.
  tagAsiCVemla_WARNPARAM warn = *LockedParams()->GetAdapterAsiWarnParam();
  warn.u16AdasX = static_cast<uint16_t>(x);
  warn.u16AdasY = static_cast<uint16_t>(y);
  ZQ_LOG_DETAIL("ZqSvcDebug:ADAS:will Batch_Calibration(%d ,%d)", x, y);
  g_pParamInit->ASI_Set_AlgoWarnParam(BytesOf(warn), kSourceService, true);
}

void Zq_SvcDebugInfo::SendStringInfo(const std::string& text) const {
  SendReport(m_Request.uTag, kText, {text.data(), text.size()});
}

void Zq_SvcDebugInfo::SendDumpInfo(ByteView bytes) const {
  SendReport(m_Request.uTag, kDump, bytes);
}

}  // namespace zq::rpc
