/*
 * Runs neural networks in software behind the C calls of an AI engine, with one slot for each
 * processing id. Registered networks are kept by name; setting a model copies the named one into a
 * slot, and the slot then has to be opened, given a work buffer, started and given an input before
 * it can run. Stop and close lead back the same way. Calls that change or run a slot go through
 * one helper, which checks the id and that the engine is running, then holds that slot's lock.
 * Outputs are read from the slot's own layers through descriptors that point into them.
 */
#include "platform/ai_engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>

#include "platform/internal/faults.h"
#include "platform/internal/immortal.h"
#include "platform/internal/pool.h"
#include "platform/networks.h"

namespace zq::platform {
namespace {

using testing::Call;

// Registered networks keep their own memory; the work buffer only has to exist.
constexpr uint32_t kWorkBufferBytes = 4096;

// The numbers matter outside this code, since the state query hands them to the caller as they
// are. A slot with a model set but not yet opened still counts as kClosed.
enum State : uint32_t { kClosed = 0, kOpen = 1, kStarted = 2 };

/// One processing id.
struct Slot {
  std::mutex mutex;
  std::atomic<State> state{kClosed};  // read without the lock, which a run holds for long
  // This slot's own copy, so two ids that load the same name have separate layer data. Present
  // from the setting of the model, before the slot is opened.
  std::optional<Network> network;
  bool has_work_buffer = false;
  _VENDOR_AI_BUF input{};

  void Close() {
    state = kClosed;
    network.reset();
    has_work_buffer = false;
    input = {};
  }
};

struct Engine {
  std::atomic<bool> running{false};
  std::array<Slot, VENDOR_AI_MAX_PROC> slots;
  std::mutex registry_mutex;
  std::map<std::string, Network> registry;
};

Engine& TheEngine() { return Immortal<Engine>(); }

/// No exception of a network, or of copying one, reaches the engine's C callers.
template <typename Action>
HD_RESULT WithSlot(uint32_t id, Action action) {
  Engine& engine = TheEngine();
  if (id >= VENDOR_AI_MAX_PROC) return HD_ERR_PARAM;
  if (!engine.running) return HD_ERR_STATE;
  Slot& slot = engine.slots[id];
  // Held for the whole action, a run included: stopping or closing an id waits for its run to end,
  // while other ids go on. A network's run must therefore not make a locking call for its own id,
  // as the mutex is not recursive.
  const std::lock_guard lock(slot.mutex);
  try {
    return action(slot);
  } catch (const std::exception&) {
    return HD_ERR_NG;
  }
}

HD_RESULT LoadModel(Slot& slot, const VENDOR_AI_NET_MEM& model) {
  if (slot.state != kClosed) return HD_ERR_STATE;
  // Dropped before the checks below, so that after a failed load opening the slot is refused
  // instead of using the earlier model.
  slot.network.reset();
  const std::shared_ptr<uint8_t> memory = PoolMemory(model.pa, model.size);
  if (!memory) return HD_ERR_PARAM;
  // The model's memory holds only a name, which ends at the first newline, or at the end of the
  // block if there is none.
  const std::string name(memory.get(), std::find(memory.get(), memory.get() + model.size, '\n'));

  Engine& engine = TheEngine();
  // Taken while the slot's lock is held. Code that holds the registry's lock must not go on to
  // take a slot's, or the two could deadlock.
  const std::lock_guard lock(engine.registry_mutex);
  const auto found = engine.registry.find(name);
  if (found == engine.registry.end()) return HD_ERR_PARAM;
  slot.network = found->second;
  for (Layer& layer : slot.network->layers) {
    layer.data.assign(static_cast<size_t>(layer.channels) * layer.height * layer.width, 0);
  }
  return HD_OK;
}

HD_RESULT SetWorkBuffer(Slot& slot, const VENDOR_AI_NET_MEM& work) {
  if (slot.state != kOpen) return HD_ERR_STATE;
  // A refused buffer also clears the flag of an earlier good one, so the network cannot start
  // until another is accepted.
  slot.has_work_buffer = work.size >= kWorkBufferBytes && PoolMemory(work.pa, work.size);
  return slot.has_work_buffer ? HD_OK : HD_ERR_PARAM;
}

HD_RESULT SetInput(Slot& slot, const _VENDOR_AI_BUF& input) {
  if (slot.state != kStarted) return HD_ERR_STATE;
  if (input.sign != VENDOR_AI_BUF_SIGN || input.fmt != HD_VIDEO_PXLFMT_YUV420) return HD_ERR_PARAM;
  slot.input = input;
  return HD_OK;
}

// The descriptor borrows the layer's data and name: both pointers are valid only until the slot is
// closed or the engine is shut down. A layer of 3 channels, 4 rows and 5 columns gives 60 values,
// so a size of 120 bytes and a line offset of 10.
_VENDOR_AI_BUF Describe(Layer& layer) {
  _VENDOR_AI_BUF buffer{};
  buffer.sign = VENDOR_AI_BUF_SIGN;
  buffer.va = layer.data.data();
  buffer.size = static_cast<uint32_t>(layer.data.size() * sizeof(int16_t));
  buffer.fmt = VENDOR_AI_FMT_INT16;
  buffer.width = layer.width;
  buffer.height = layer.height;
  buffer.channel = layer.channels;
  buffer.batch_num = 1;
  buffer.scale = layer.scale;
  buffer.line_ofs = layer.width * sizeof(int16_t);
  buffer.name = layer.name.c_str();
  return buffer;
}

HD_RESULT Query(Slot& slot, uint32_t param, void* value) {
  if (slot.state == kClosed) return HD_ERR_STATE;
  std::vector<Layer>& layers = slot.network->layers;
  const auto layer_count = static_cast<uint32_t>(layers.size());
  switch (param) {
    case VENDOR_AI_NET_PARAM_CFG_WORKBUF:
      *static_cast<VENDOR_AI_NET_MEM*>(value) = {0, nullptr, kWorkBufferBytes};
      return HD_OK;
    case VENDOR_AI_NET_PARAM_INFO:
      *static_cast<VENDOR_AI_NET_INFO*>(value) = {1, layer_count};
      return HD_OK;
    case VENDOR_AI_NET_PARAM_OUT_PATH_LIST:
      // The caller's array needs room for one entry per layer; the count comes from the info query
      // above.
      for (uint32_t i = 0; i < layer_count; ++i) {
        static_cast<uint32_t*>(value)[i] = VENDOR_AI_NET_PARAM_OUT + i;
      }
      return HD_OK;
    case VENDOR_AI_NET_PARAM_IN: {
      // The reference is to the caller's copy, so the two changes below leave the slot's input
      // untouched.
      auto& input = *static_cast<_VENDOR_AI_BUF*>(value) = slot.input;
      input.fmt = HD_VIDEO_PXLFMT_YUV420;
      input.channel = 2;
      return HD_OK;
    }
    default:
      // The subtraction is unsigned: a parameter below the first output wraps to a huge number and
      // is refused by this one comparison.
      if (param - VENDOR_AI_NET_PARAM_OUT >= layer_count) return HD_ERR_PARAM;
      *static_cast<_VENDOR_AI_BUF*>(value) = Describe(layers[param - VENDOR_AI_NET_PARAM_OUT]);
      return HD_OK;
  }
}

HD_RESULT Run(Slot& slot) {
  if (slot.state != kStarted) return HD_ERR_STATE;
  // The input stays after a run and after a stop, so a further run without a new one reads the
  // same memory again.
  const _VENDOR_AI_BUF& image = slot.input;
  const std::shared_ptr<uint8_t> pixels =
      PoolMemory(image.pa, uint64_t{image.width} * image.height * 3 / 2);
  if (!pixels) return HD_ERR_PARAM;
  // A 1280 x 720 image needs 1,382,400 bytes: 921,600 of luma and half as many of chroma. The
  // product is taken in 64 bits so that large sizes do not wrap.
  const NetworkInput input{pixels.get(), static_cast<int>(image.width),
                           static_cast<int>(image.height), BufferTag(image.pa)};
  return slot.network->run(input, slot.network->layers) ? HD_OK : HD_ERR_NG;
}

// The check and the store are two steps, made one by the slot's lock, which the caller must hold.
HD_RESULT Move(Slot& slot, State from, State to) {
  if (slot.state != from) return HD_ERR_STATE;
  slot.state = to;
  return HD_OK;
}

}  // namespace

// Registering a name again replaces the entry for later loads; slots already loaded keep their
// copy.
void RegisterNetwork(const std::string& name, Network network) {
  Engine& engine = TheEngine();
  const std::lock_guard lock(engine.registry_mutex);
  engine.registry[name] = std::move(network);
}

int testing::OpenNetworks() {
  const auto& slots = TheEngine().slots;
  return static_cast<int>(std::count_if(slots.begin(), slots.end(),
                                        [](const Slot& slot) { return slot.state != kClosed; }));
}

}  // namespace zq::platform

using namespace zq::platform;

// Blocks are zero-filled when they are handed out.
HD_RESULT vendor_common_clear_pool_blk(uint32_t /*pool*/, uint32_t /*ddr*/) { return HD_OK; }

void* vendor_ai_cpu1_get_engine() { return &TheEngine(); }

// The value is not stored or read; only the setting's number and a non-null pointer are checked.
HD_RESULT vendor_ai_cfg_set(uint32_t cfg, const void* value) {
  const bool known = cfg == VENDOR_AI_CFG_PLUGIN_ENGINE || cfg == VENDOR_AI_CFG_PROC_SCHD;
  return known && value != nullptr ? HD_OK : HD_ERR_PARAM;
}

HD_RESULT vendor_ai_cfg_get(uint32_t cfg, void* value) {
  if (value == nullptr) return HD_ERR_PARAM;
  if (cfg == VENDOR_AI_CFG_PROC_COUNT) {
    *static_cast<uint32_t*>(value) = VENDOR_AI_MAX_PROC;
  } else if (cfg == VENDOR_AI_CFG_IMPL_VERSION) {
    *static_cast<VENDOR_AI_CFG_VERSION*>(value) = {"software", "software", "software"};
  } else {
    return HD_ERR_PARAM;
  }
  return HD_OK;
}

HD_RESULT vendor_ai_init() {
  if (ShouldFail(Call::kEngineInit)) return HD_ERR_NG;
  TheEngine().running = true;
  return HD_OK;
}

HD_RESULT vendor_ai_uninit() {
  Engine& engine = TheEngine();
  // Cleared first, so that calls starting from here on are refused while the slots are closed.
  // Each slot is closed from whatever state it is in, after its current run; the registry is kept
  // for a later start of the engine.
  engine.running = false;
  for (Slot& slot : engine.slots) {
    const std::lock_guard lock(slot.mutex);
    slot.Close();
  }
  return HD_OK;
}

HD_RESULT vendor_ai_net_set(uint32_t id, uint32_t param, const void* value) {
  if (value == nullptr) return HD_ERR_PARAM;
  if (ShouldFail(Call::kNetSet)) return HD_ERR_NG;
  return WithSlot(id, [&](Slot& slot) {
    switch (param) {
      case VENDOR_AI_NET_PARAM_CFG_MODEL:
        return LoadModel(slot, *static_cast<const VENDOR_AI_NET_MEM*>(value));
      case VENDOR_AI_NET_PARAM_CFG_WORKBUF:
        return SetWorkBuffer(slot, *static_cast<const VENDOR_AI_NET_MEM*>(value));
      case VENDOR_AI_NET_PARAM_IN:
        return SetInput(slot, *static_cast<const _VENDOR_AI_BUF*>(value));
      case VENDOR_AI_NET_PARAM_CFG_JOB_OPT:
      case VENDOR_AI_NET_PARAM_CFG_BUF_OPT:
        return HD_OK;
      default:
        return HD_ERR_PARAM;
    }
  });
}

HD_RESULT vendor_ai_net_get(uint32_t id, uint32_t param, void* value) {
  if (value == nullptr || id >= VENDOR_AI_MAX_PROC) return HD_ERR_PARAM;
  // Answered without the slot's lock, so it does not wait for a run, and also while the engine is
  // not running.
  if (param == VENDOR_AI_NET_PARAM_STATE) {
    *static_cast<uint32_t*>(value) = TheEngine().slots[id].state;
    return HD_OK;
  }
  if (ShouldFail(Call::kNetGet)) return HD_ERR_NG;
  return WithSlot(id, [&](Slot& slot) { return Query(slot, param, value); });
}

HD_RESULT vendor_ai_net_open(uint32_t id) {
  if (ShouldFail(Call::kNetOpen)) return HD_ERR_NG;
  return WithSlot(
      id, [](Slot& slot) { return slot.network ? Move(slot, kClosed, kOpen) : HD_ERR_STATE; });
}

HD_RESULT vendor_ai_net_start(uint32_t id) {
  if (ShouldFail(Call::kNetStart)) return HD_ERR_NG;
  return WithSlot(id, [](Slot& slot) {
    // Stopping keeps the work buffer, so a stopped network can start again without setting it
    // anew.
    return slot.has_work_buffer ? Move(slot, kOpen, kStarted) : HD_ERR_STATE;
  });
}

HD_RESULT vendor_ai_net_proc(uint32_t id) {
  return ShouldFail(Call::kNetProc) ? HD_ERR_NG : WithSlot(id, Run);
}

HD_RESULT vendor_ai_net_stop(uint32_t id) {
  return WithSlot(id, [](Slot& slot) { return Move(slot, kStarted, kOpen); });
}

HD_RESULT vendor_ai_net_close(uint32_t id) {
  return WithSlot(id, [](Slot& slot) {
    // A started network has to be stopped first.
    if (slot.state != kOpen) return HD_ERR_STATE;
    slot.Close();
    return HD_OK;
  });
}

HD_RESULT vendor_ai_cpu_util_fixed2float(const void* data, uint32_t fmt, float* out, uint32_t count,
                                         float scale) {
  if (data == nullptr || out == nullptr || fmt != VENDOR_AI_FMT_INT16) return HD_ERR_PARAM;
  const auto* values = static_cast<const int16_t*>(data);
  // `count` is in values, not bytes. With a scale of 0.25 a stored -8 becomes -2.0.
  std::transform(values, values + count, out, [scale](int16_t value) { return value * scale; });
  return HD_OK;
}
