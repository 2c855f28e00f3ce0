#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "adas_svc/base/face_records.h"
#include "adas_svc/channel/capi_thread.h"
#include "sim/host_channel/host_channel.h"
#include "tests/support/hex.h"

namespace test {

using sim::Bytes;

Bytes operator+(Bytes left, const Bytes& right);
Bytes Words(std::initializer_list<uint32_t> words);
/// The text's bytes, padded with zeros to `size`.
Bytes Text(const std::string& text, size_t size = 0);
Bytes Slice(const Bytes& bytes, size_t offset, size_t size);
/// `bytes` with `patch` written at `offset`.
Bytes With(Bytes bytes, size_t offset, const Bytes& patch);
/// Bytes that differ from their neighbours.
Bytes Pattern(size_t size);

/// A picture whose face feature is `face` in every element. Face 0 cannot be extracted.
Bytes Jpeg(uint8_t face, size_t size = 16);

/// Stands in for the service core and its algorithm manager.
class FakeCore : public zq::rpc::CoreLink {
 public:
  struct Seen {
    std::vector<int> messages;
    std::string upgrade_url;
    std::optional<zq::rpc::fid_All_FEATURELIST> features;
    std::vector<Bytes> can_data;
    std::vector<uint32_t> debug_types;
  };

  FakeCore();
  /// What has arrived since the last call.
  Seen Take();
  /// As the manager's loop does it, on the caller's thread.
  std::optional<zq::rpc::fid_All_FEATURELIST> FetchFeatures();
  void ReleaseManager();

  std::shared_ptr<zq::rpc::zq_svc_member_base> GetAlgoManager() override;
  void OnDebugRequest(const zq::rpc::capi_GetVaritateDbgInfo& request) override;
  void OnCanData(zq::rpc::ByteView records) override;

 private:
  class Manager;

  std::mutex mutex_;
  Seen seen_;
  std::shared_ptr<zq::rpc::zq_svc_member_base> manager_;
};

/// A running host-API thread and a host connected to it over TCP.
class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override { Stop(); }
  void Start();
  void Stop();

  /// Boots on a blank EEPROM until the service takes parameters.
  void MakeReady();
  /// Runs `work` on the host-API thread and waits for it.
  void OnServiceThread(const std::function<void()>& work);
  /// Everything the service has sent in answer to what came before: it serves in order.
  std::vector<sim::Message> Drain();
  std::vector<sim::Message> DrainResponses();
  sim::Message NextMessage();
  int Result(uint32_t common_id, const Bytes& payload = {});
  /// The payload of an answer that must succeed.
  Bytes Get(uint32_t common_id, const Bytes& payload = {});

  std::shared_ptr<FakeCore> core_;
  std::shared_ptr<zq::rpc::zq_svc_capi_thread> service_;
  std::optional<sim::HostChannel> host_;
};

}  // namespace test
