#include "src/detect/network/network.h"

#include <cstring>
#include <fstream>
#include <limits>
#include <optional>

#include "platform/device.h"
#include "platform/files.h"
#include "src/common/engine_slots.h"
#include "src/common/print.h"

namespace qm::detect {
namespace {

constexpr VENDOR_AI_NET_CFG_BUF_OPT kBufferOption{-1, 0};
constexpr VENDOR_AI_NET_CFG_JOB_OPT kJobOption{1, 0, 255};

/// Reports a failed engine call by its name.
bool Succeeded(HD_RESULT result, const char* call) {
  if (result != HD_OK) QM_PRINT("%s fail=%d\r\n", call, result);
  return result == HD_OK;
}

/// The same in the wording of the running and stopping calls.
bool Ran(HD_RESULT result, const char* call) {
  if (result != HD_OK) QM_PRINT("%s (%d)\n\r", call, result);
  return result == HD_OK;
}

bool Query(uint32_t id, uint32_t param, void* value, const char* what) {
  if (vendor_ai_net_get(id, param, value) == HD_OK) return true;
  QM_PRINT("net_id(%u) get %s fail !!\n", id, what);
  return false;
}

std::optional<uint32_t> GetModelSize(const std::string& path) {
  const std::optional<uint64_t> bytes = zq::platform::FileSize(path);
  if (!bytes || *bytes > std::numeric_limits<int32_t>::max()) {
    QM_PRINT("load model(%s) fail\r\n", path.c_str());
    return std::nullopt;
  }
  const auto size = static_cast<uint32_t>(*bytes);
  QM_PRINT("ALIGN_CEIL_32,mem_size=%d\n", size);
  QM_PRINT("total_mem_size=%d\n", size);
  return size;
}

_VENDOR_AI_BUF DescribeInput(const _HD_VIDEO_FRAME& frame) {
  _VENDOR_AI_BUF input{};
  input.sign = VENDOR_AI_BUF_SIGN;
  input.pa = frame.phy_addr[0];
  input.va = frame.vir_addr;
  input.size = frame.width * frame.height * 3 / 2;
  input.fmt = HD_VIDEO_PXLFMT_YUV420;
  input.width = frame.width;
  input.height = frame.height;
  input.channel = 2;
  input.line_ofs = frame.width;
  return input;
}

}  // namespace

int QmObjectDetectBase::QmSetModelPathName(const char* path) {
  if (path == nullptr) return -1;
  m_szModelPathName.assign(path, strnlen(path, kMaxPathLength));
  QM_PRINT("pModelPathName=%s\n", m_szModelPathName.c_str());
  return 0;
}

int QmObjectDetectBase::QmObjectDetectInit() {
  Unload();
  if (!zq::platform::FileExists(m_szModelPathName)) return 0;

  m_detect_net_id = GetCnnNetID();
  m_bLoaded = m_detect_net_id >= 0 && LoadNpuModel(m_szModelPathName);
  if (!m_bLoaded) {
    QM_PRINT("LoadNpuModel m_szModelPathName failure\n");
    Unload();
    return -1;
  }
  QM_PRINT("LoadNpuModel m_szModelPathName ok\n");
  return 0;
}

bool QmObjectDetectBase::LoadNpuModel(const std::string& path) {
  const std::optional<uint32_t> size = GetModelSize(path);
  if (!size || !m_stModelMem.QmAllocCnnMemory(*size, _MEM_PARM::Use::kModel)) return false;
  QM_PRINT("net_id=%d\n", m_detect_net_id);
  return ReadModelFile(path) && Open() && GiveWorkBuffer() && Start() && DescribeFirstLayers() &&
         ListOutputLayers();
}

bool QmObjectDetectBase::ReadModelFile(const std::string& path) {
  std::ifstream file(zq::platform::DevicePath(path), std::ios::binary);
  if (!file) {
    QM_PRINT("load model(%s) fail\r\n", path.c_str());
    return false;
  }
  const VENDOR_AI_NET_MEM& model = m_stModelMem.memory();
  QM_PRINT("file_size=%d,model_addr=%d\n", model.size, model.pa);
  if (!file.read(static_cast<char*>(model.va), static_cast<std::streamsize>(model.size))) {
    QM_PRINT("Error,NPU_LoadModel failed!\n");
    return false;
  }
  return true;
}

bool QmObjectDetectBase::Open() {
  const int32_t id = m_detect_net_id;
  const bool opened =
      Succeeded(vendor_ai_net_set(id, VENDOR_AI_NET_PARAM_CFG_MODEL, &m_stModelMem.memory()),
                "vendor_ai_net_set VENDOR_AI_NET_PARAM_CFG_MODEL") &&
      Succeeded(vendor_ai_net_set(id, VENDOR_AI_NET_PARAM_CFG_BUF_OPT, &kBufferOption),
                "vendor_ai_net_set VENDOR_AI_NET_PARAM_CFG_BUF_OPT") &&
      Succeeded(vendor_ai_net_set(id, VENDOR_AI_NET_PARAM_CFG_JOB_OPT, &kJobOption),
                "vendor_ai_net_set VENDOR_AI_NET_PARAM_CFG_JOB_OPT") &&
      Succeeded(vendor_ai_net_open(id), "vendor_ai_net_open");
  if (opened) m_EngineState = EngineState::kOpen;
  return opened;
}

bool QmObjectDetectBase::GiveWorkBuffer() {
  VENDOR_AI_NET_MEM wanted{};
  if (!Succeeded(vendor_ai_net_get(m_detect_net_id, VENDOR_AI_NET_PARAM_CFG_WORKBUF, &wanted),
                 "vendor_ai_net_get")) {
    return false;
  }
  QM_PRINT("wbuf.size==============%d\n", wanted.size);
  if (!m_stWorkMem.QmAllocCnnMemory(wanted.size, _MEM_PARM::Use::kWorkBuffer)) return false;
  QM_PRINT("vendor_ai_net_set VENDOR_AI_NET_PARAM_CFG_WORKBUF\n");
  return Succeeded(
      vendor_ai_net_set(m_detect_net_id, VENDOR_AI_NET_PARAM_CFG_WORKBUF, &m_stWorkMem.memory()),
      "vendor_ai_net_set");
}

bool QmObjectDetectBase::Start() {
  QM_PRINT("all proc_id status: ");
  for (uint32_t id = 0; id < VENDOR_AI_MAX_PROC; ++id) {
    uint32_t state = 0;
    vendor_ai_net_get(id, VENDOR_AI_NET_PARAM_STATE, &state);
    QM_PRINT("%d ", state);
  }
  QM_PRINT("\r\n");

  QM_PRINT("before vendor_ai_net_start net_id=%d\n", m_detect_net_id);
  const HD_RESULT result = vendor_ai_net_start(m_detect_net_id);
  QM_PRINT("after vendor_ai_net_start net_id=%d,ret=%x\n", m_detect_net_id, result);
  if (!Succeeded(result, "vendor_ai_net_start")) return false;
  m_EngineState = EngineState::kStarted;
  return true;
}

bool QmObjectDetectBase::DescribeFirstLayers() const {
  _VENDOR_AI_BUF in{};
  _VENDOR_AI_BUF out{};
  QM_PRINT("vendor_ai_net_get VENDOR_AI_NET_PARAM_IN\n");
  if (!Query(m_detect_net_id, VENDOR_AI_NET_PARAM_IN, &in, "layer0 inbuf")) return false;
  QM_PRINT("vendor_ai_net_get VENDOR_AI_NET_PARAM_OUT\n");
  if (!Query(m_detect_net_id, VENDOR_AI_NET_PARAM_OUT, &out, "layer0 outbuf")) return false;

  QM_PRINT("dump layer0 info:\n   channel(%u)\n   fmt(0x%x)\n", in.channel, in.fmt);
  QM_PRINT("   width(%u)\n   height(%u)\n   channel(%u)\n   batch_num(%u)\n   fmt(0x%x)\n\n",
           out.width, out.height, out.channel, out.batch_num, out.fmt);
  return true;
}

bool QmObjectDetectBase::ListOutputLayers() {
  VENDOR_AI_NET_INFO info{};
  if (!Query(m_detect_net_id, VENDOR_AI_NET_PARAM_INFO, &info, "info")) return false;
  QM_PRINT("outlayer_num=======%d\n", info.out_buf_cnt);
  m_OutLayerPaths.resize(info.out_buf_cnt);
  m_pOutputBuf.resize(info.out_buf_cnt);
  return Query(m_detect_net_id, VENDOR_AI_NET_PARAM_OUT_PATH_LIST, m_OutLayerPaths.data(),
               "outlayer_path_list");
}

int QmObjectDetectBase::QmObjectDetectUnInit() {
  QM_PRINT("vendor_ais_net_gen_uninit m_detect_net_id=%d\n", m_detect_net_id);
  Unload();
  return 0;
}

void QmObjectDetectBase::Unload() {
  if (m_EngineState == EngineState::kStarted) {
    Ran(vendor_ai_net_stop(m_detect_net_id), "vendor_ai_net_stop");
    QM_PRINT("after vendor_ais_net_gen_uninit\n");
  }
  if (m_EngineState != EngineState::kClosed) {
    QM_PRINT("before vendor_ai_net_close\n");
    Ran(vendor_ai_net_close(m_detect_net_id), "vendor_ai_net_close");
    QM_PRINT("after vendor_ai_net_close m_detect_net_id=%d\n", m_detect_net_id);
  }
  if (m_detect_net_id >= 0) ClearCnnNetID(m_detect_net_id);
  m_detect_net_id = -1;
  m_EngineState = EngineState::kClosed;
  m_bLoaded = false;
  m_pfOutput.Release();
  m_stModelMem.QmReleaseCnnMemory();
  m_stWorkMem.QmReleaseCnnMemory();
}

int QmObjectDetectBase::QmDetectObject(const _HD_VIDEO_FRAME* frame, LayerList* outputs) {
  *outputs = {};
  if (frame == nullptr) return -1;
  if (!m_bLoaded) return 0;
  if (!NPU_Forward(DescribeInput(*frame))) return -1;
  *outputs = {m_pOutputBuf.data(), m_pOutputBuf.size()};
  return 0;
}

LayerList QmObjectDetectBase::Run(const _HD_VIDEO_FRAME& frame) {
  LayerList outputs;
  QmDetectObject(&frame, &outputs);
  return outputs;
}

bool QmObjectDetectBase::NPU_Forward(const _VENDOR_AI_BUF& input) {
  if (vendor_ai_net_set(m_detect_net_id, VENDOR_AI_NET_PARAM_IN, &input) != HD_OK ||
      !Ran(vendor_ai_net_proc(m_detect_net_id), "vendor_ai_net_proc error")) {
    return false;
  }
  for (size_t i = 0; i < m_pOutputBuf.size(); ++i) {
    if (!Ran(vendor_ai_net_get(m_detect_net_id, m_OutLayerPaths[i], &m_pOutputBuf[i]),
             "vendor_ai_net_get")) {
      return false;
    }
  }
  return true;
}

Tensor QmObjectDetectBase::ReadLayer(const LayerList& outputs, size_t index) {
  return index < outputs.count ? m_pfOutput.Convert(outputs[index]) : Tensor{};
}

int QmObjectDetectBase::QmGetSegResult(const LayerList& outputs, uint8_t* map, size_t capacity) {
  if (map == nullptr) return 0;
  for (size_t i = 0; i < outputs.count; ++i) {
    const Tensor layer = ReadLayer(outputs, i);
    if (layer.size() <= capacity) ThresholdMask(layer.data, layer.size(), map);
  }
  return 0;
}

}  // namespace qm::detect
