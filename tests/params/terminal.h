#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <thread>

#include "adas_svc/base/change_flags.h"
#include "adas_svc/params/config_manager.h"
#include "adas_svc/params/param_store.h"
#include "platform/clock_control.h"
#include "platform/files.h"
#include "platform/log.h"
#include "tests/params/wire.h"
#include "tests/support/fake_host_link.h"

namespace test {

inline constexpr char kGoodCopy[] = "/appset/qmconfig/data/EepV3_Data.bin";
inline constexpr char kBadCopy[] = "/appset/qmconfig/data/EepV3_Data_err.bin";
inline constexpr char kFactoryTrack[] = "/appset/qmconfig/adas_track.bin";
inline constexpr char kRunTrack[] = "/tmp/adas_track.bin";

inline void Save(const std::string& path, const Bytes& bytes) {
  ASSERT_TRUE(zq::platform::ReplaceFile(path, bytes.data(), bytes.size())) << path;
}

inline zq::rpc::zq_svc_param_mgr& Store() { return *zq::rpc::zq_svc_param_mgr::GetInstance(); }

/// Plays the host and the algorithm manager around a configuration manager, on a held clock.
class Terminal : public testing::Test {
 protected:
  struct Link : FakeHostLink {
    int SendMsg(int target, int msgid, void* param) override {
      EXPECT_EQ(target, 4);
      if (on_message) on_message(msgid, param);
      return FakeHostLink::SendMsg(target, msgid, param);
    }
    /// The real link pauses here, so a sender that held the store's lock would stall the cameras.
    int ASI_SendMsg(zq::rpc::E_ASI_COMMON_API_ID id, const void* data, size_t size) override {
      std::thread([id] {
        const std::unique_lock lock(zq::rpc::gAllParamLock, std::try_to_lock);
        EXPECT_TRUE(lock.owns_lock()) << "while sending " << id;
      }).join();
      return FakeHostLink::ASI_SendMsg(id, data, size);
    }
    std::function<void(int, void*)> on_message;
  };

  Terminal() {
    // Raised by an earlier test and read by no algorithm object here; a fresh load has none.
    zq::rpc::gAdasParamChanged = zq::rpc::gDmsParamChanged = zq::rpc::gAdasCamChanged = false;
    zq::rpc::g_Speed66 = false;
    x_log_set_filter_level(0);
    zq::platform::HoldClock();
    zq::rpc::InstallHostLink(link_);
    zq::platform::MakeDirectories("/appset/qmconfig/data");
    Save(kFactoryTrack, Track());
    Save(kRunTrack, Track());
  }

  /// As after a restart, up to the request for the image.
  void PowerOn() {
    Store().InitAsiParam();
    const zq::rpc::tagAsiCVemla_BSDCONF no_conf{};
    Store().SetAdapterAsiBsdConf(&no_conf);
    for (int position = 0; position < ASI_BSD_POSITION_COUNT; ++position) {
      zq::rpc::tagAsiCVemla_BSDDEMARCATE blank{};
      Store().CvtBsdTypeQmToAsi(position, blank.Deviceid, blank.Dettype);
      Store().SetAdapterAsiBsdDemarcate(&blank);
    }
    const zq::rpc::CVemla_tagWATERINJECEYIONParam no_regions{};
    Store().SetAdapterAsiPassenger(&no_regions);
    zq::rpc::gEEPROM_VERSION_ID = zq::rpc::EEP_VERSION_NONE;
    link_->Take();
    manager_ = std::make_unique<zq::rpc::CParamCfgMng>();
    manager_->Start();
  }

  /// Real-time messages, four a second.
  void Run(int ms) {
    for (; ms > 0; ms -= 250) {
      zq::platform::AdvanceClock(250'000);
      manager_->Scan();
    }
  }

  /// Ends loading as with a host that has no copy of its own, and returns the write-back.
  Bytes FinishLoading() {
    Run(25'000);
    return LastSent(143);
  }

  Bytes Boot(const Bytes& eeprom) {
    PowerOn();
    manager_->EepData_V3_Rsp(View(eeprom));
    return FinishLoading();
  }

  /// The payloads of one indication since the last look at anything sent.
  std::vector<Bytes> Sent(uint32_t id) {
    std::vector<Bytes> payloads;
    for (const auto& indication : link_->Take().indications) {
      if (indication.id == id) payloads.push_back(indication.payload);
    }
    return payloads;
  }

  Bytes LastSent(uint32_t id) {
    const auto payloads = Sent(id);
    return payloads.empty() ? Bytes() : payloads.back();
  }

  std::shared_ptr<Link> link_ = std::make_shared<Link>();
  std::unique_ptr<zq::rpc::CParamCfgMng> manager_;
};

/// Says where two long byte strings part, which a printed vector does not.
inline testing::AssertionResult Same(const Bytes& actual, const Bytes& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  auto result = testing::AssertionFailure() << actual.size() << " bytes for " << expected.size();
  for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    if (actual[i] != expected[i])
      result << "; [" << i << "] " << +actual[i] << " for " << +expected[i];
  }
  return result;
}

}  // namespace test
