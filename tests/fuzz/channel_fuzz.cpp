// A host's side of a conversation, through the dispatcher to the parameter store, the configuration
// manager and the face database.
//
// Input: an odd first byte boots the service on a blank EEPROM; then steps, each a `Step` and its
// arguments.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "adas/layer.h"
#include "adas/service.h"
#include "adas_svc/algo/forward/radar.h"
#include "adas_svc/channel/capi_thread.h"
#include "adas_svc/core/debug_info.h"
#include "adas_svc/params/config_manager.h"
#include "adas_svc/params/param_store.h"
#include "platform/clock.h"
#include "platform/clock_control.h"
#include "platform/files.h"
#include "sim/host_channel/host_channel.h"
#include "tests/fuzz/fuzz_target.h"

// Beside those of the fake layer, what the service expects of its process.
int ZqSetPrintfFunc(int) { return 0; }
int ASI_OnEventInd(void*, uint32_t, const ASI_AlarmEvent*) { return 0; }

namespace fuzz {
namespace {

using namespace zq::rpc;

enum Step { kRawPacket, kRequest, kPackage, kCommonRequest, kPassTime, kStepKinds };

constexpr int kMaxSteps = 24;
constexpr uint32_t kPatienceMs = 300'000;

/// Passes on what the core would, short of the algorithms.
class Core : public CoreLink, public zq_svc_member_base, public std::enable_shared_from_this<Core> {
 public:
  std::shared_ptr<zq_svc_member_base> GetAlgoManager() override { return shared_from_this(); }
  void OnDebugRequest(const capi_GetVaritateDbgInfo& request) override { debug_.SetParam(request); }
  void OnCanData(ByteView records) override { FindNearestRadarObject(records.data, records.size); }

  int SendMsg(int target, int msgid, void* param) override {
    return SendThroughMediator(target, msgid, param);
  }
  int OnMsg(int, void*) override { return 0; }

 private:
  Zq_SvcDebugInfo debug_;
};

/// Names the entry that the packet channel calls. Going round the socket gives each packet a buffer
/// of its own size, so that a read past its end is seen.
struct Receiver : zq_svc_base_thread {
  using zq_svc_base_thread::ProcRpcData;
};

/// Runs on the host-API thread.
class Host {
 public:
  explicit Host(zq_svc_base_thread& service) : service_(service) {}

  void Play(Input& input) {
    if (input.U8() % 2 != 0) Boot();
    for (int step = 0; step < kMaxSteps && !input.empty(); ++step) TakeStep(input);
  }

 private:
  void Boot() {
    Bytes init_params(sizeof(capi_SendInitParamToSvc));
    init_params[0] = 0x25;  // the latest version
    Request(sim::kApiInit, {});
    Common(ASI_CAPI_SVC_REQUST_READ_EEP_V3, sim::HostChannel::BlankEeprom());
    Common(ASI_CAPI_SET_INITPARAM, init_params);
    PassTime(1);
    EXPECT_TRUE(g_pParamInit->IsReady());
  }

  void TakeStep(Input& input) {
    const int step = input.U8() % kStepKinds;
    if (step == kRawPacket) return Deliver(input.Blob());
    if (step == kPassTime) return PassTime(input.U8() % 32);

    constexpr uint32_t kIdLimit = 300;
    const uint32_t id = input.U16() % kIdLimit;
    const Bytes content = input.Patched(input.Blob());
    if (step == kRequest) Request(id, content);
    if (step == kPackage) Package(id, content);
    if (step == kCommonRequest) Common(id, content);
  }

  void PassTime(int seconds) {
    for (; seconds > 0; --seconds) {
      zq::platform::AdvanceClock(1'000'000);
      Request(sim::kApiRealTime, {});
    }
  }

  void Common(uint32_t id, const Bytes& payload) {
    for (const Bytes& package : sim::SplitIntoPackages(payload)) Package(id, package);
  }

  void Package(uint32_t id, const Bytes& package) {
    Request(sim::kApiCommonRequest, sim::EncodeEnvelope(id, package));
  }

  void Request(uint32_t api_id, const Bytes& body) {
    constexpr size_t kMaxBodyBytes = 0xFFFF;
    if (body.size() > kMaxBodyBytes) return;
    sim::Packet packet;
    packet.body = body;
    packet.header.api_id = api_id;
    Deliver(sim::EncodePacket(packet));
  }

  void Deliver(const Bytes& packet) {
    const Bytes exact(packet.begin(), packet.end());
    (service_.*&Receiver::ProcRpcData)({exact.data(), exact.size()});
  }

  zq_svc_base_thread& service_;
};

void ResetDevice() {
  for (const char* folder : {"/appset/qmconfig/data", "/tmp"}) {
    zq::platform::RemovePath(folder);
    zq::platform::MakeDirectories(folder);
  }
  g_pParamInit.reset();
  gEEPROM_VERSION_ID = EEP_VERSION_NONE;
  LockedParams()->InitAsiParam();
}

/// Runs `work` on the service's thread, and moves the clock on whenever that thread pauses.
void RunWithoutPauses(zq_svc_capi_thread& service, const std::function<void()>& work) {
  constexpr uint32_t kPauseMs = 20;
  std::atomic<bool> done = false;
  service.Post([&] {
    work();
    done = true;
    zq::osal::sleep_ms(kPauseMs);  // wakes the loop below for the last time
  });
  for (bool last = false; !last;) {
    ASSERT_TRUE(zq::platform::WaitForSleepers(1, kPatienceMs));
    last = done;
    zq::platform::AdvanceClock(kPauseMs * 1000);
  }
}

}  // namespace

void Run(Input& input) {
  ResetDevice();
  const auto core = std::make_shared<Core>();
  const auto service = std::make_shared<zq_svc_capi_thread>("tcp://127.0.0.1:9999", false);
  InstallHostLink(service);
  service->SetSvcThread(core);
  ASSERT_TRUE(service->Run());

  RunWithoutPauses(*service, [&] {
    Host(*service).Play(input);
    // As the algorithm manager does after a change of the drivers.
    core->SendMsg(kFaceDbMember, e_ZQ_SVC_MSG_GET_FEATURE_LIST, nullptr);
  });

  service->Quit();
  service->Join();
  InstallHostLink(nullptr);
}

}  // namespace fuzz
