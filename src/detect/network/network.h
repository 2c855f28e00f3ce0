#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "adas/video_frame.h"
#include "src/detect/network/engine_memory.h"
#include "src/detect/network/tensor.h"

namespace qm::detect {

/// Paths come in fields of 256 bytes.
constexpr size_t kMaxPathLength = 255;

/// One neural network on the AI engine, with the processing id and the engine memory that it needs.
/// A network without a model file stays unloaded and gives no outputs, so a terminal can ship
/// without some of its models. One thread at a time.
class QmObjectDetectBase {
 public:
  QmObjectDetectBase() = default;
  ~QmObjectDetectBase() { Unload(); }
  QmObjectDetectBase(const QmObjectDetectBase&) = delete;
  QmObjectDetectBase& operator=(const QmObjectDetectBase&) = delete;

  /// For the next load. -1 for a null path.
  int QmSetModelPathName(const char* path);

  /// Loads and starts the network. 0 also when the file does not exist; -1, holding nothing, when
  /// the engine refuses it or has no id or memory left.
  int QmObjectDetectInit();
  int QmObjectDetectUnInit();

  /// Runs the network on an NV12 frame. `outputs` is left empty when the network is not loaded
  /// (result 0), and when the run fails or the frame is null (result -1).
  int QmDetectObject(const _HD_VIDEO_FRAME* frame, LayerList* outputs);
  /// The same, for callers that only ask whether there are outputs.
  [[nodiscard]] LayerList Run(const _HD_VIDEO_FRAME& frame);

  /// One layer as floats, valid until the next call. Empty when it is missing or malformed.
  [[nodiscard]] Tensor ReadLayer(const LayerList& outputs, size_t index);
  [[nodiscard]] Tensor RunForFirstLayer(const _HD_VIDEO_FRAME& frame) {
    return ReadLayer(Run(frame), 0);
  }

  /// Writes each layer that fits `capacity` bytes as a mask to the start of `map`.
  int QmGetSegResult(const LayerList& outputs, uint8_t* map, size_t capacity);

  /// Signs are classified by `TrafficSignReader`; a network has no result of its own.
  static int QmGetTsrResult(void* /*buffer*/) { return 0; }

 private:
  /// How far the engine has been taken, and so what must be undone.
  enum class EngineState { kClosed, kOpen, kStarted };

  bool LoadNpuModel(const std::string& path);
  bool ReadModelFile(const std::string& path);
  bool Open();
  bool GiveWorkBuffer();
  bool Start();
  bool DescribeFirstLayers() const;
  bool ListOutputLayers();
  bool NPU_Forward(const _VENDOR_AI_BUF& input);
  void Unload();

  std::string m_szModelPathName;
  int32_t m_detect_net_id = -1;
  EngineState m_EngineState = EngineState::kClosed;
  bool m_bLoaded = false;
  _MEM_PARM m_stModelMem;
  _MEM_PARM m_stWorkMem;
  std::vector<uint32_t> m_OutLayerPaths;  ///< The engine's parameter id of each output layer.
  std::vector<_VENDOR_AI_BUF> m_pOutputBuf;
  TensorBuffer m_pfOutput;
};

}  // namespace qm::detect
