/*
 * Turns what senders post to the host into entries of one record, which a test takes and inspects.
 * The posting methods copy their data and pass it to Record, which appends it under the mutex;
 * Take swaps the whole record for an empty one under the same mutex. The parameter calls go
 * through ASI_SendMsg and so land in the same list as the common indications.
 */
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "adas_svc/base/host_link.h"

namespace test {

/// Stands in for the host channel and records what is sent. Any thread may send.
class FakeHostLink : public zq::rpc::HostLink, public zq::rpc::ParamLink {
 public:
  struct Alarm {
    int id;
    uint8_t attribute;
    uint8_t flag;
    uint64_t raised_at_ms;
  };
  struct Indication {
    uint32_t id;
    std::vector<uint8_t> payload;
  };
  struct Traffic {
    std::vector<Alarm> alarms;
    std::vector<Indication> indications;  ///< Common indications and recognition results.
    std::vector<zq::rpc::LdwInfo> lanes;
    std::vector<zq::rpc::tagFcwInfo> targets;
    std::vector<std::vector<int32_t>> face_points;  ///< x, y pairs.
    std::vector<int> messages;                      ///< Ids of the mediator messages.
  };

  static std::shared_ptr<FakeHostLink> Install() {
    auto link = std::make_shared<FakeHostLink>();
    zq::rpc::InstallHostLink(link);
    return link;
  }

  /// Everything sent since the last call.
  Traffic Take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(traffic_, {});
  }

  void RaiseAlarm(zq::rpc::WarnAudio id, uint8_t attribute, uint8_t flag, uint64_t at) override {
    Record(&Traffic::alarms, Alarm{static_cast<int>(id), attribute, flag, at});
  }
  void PostCommonInd(zq::rpc::E_ASI_COMMON_API_ID id, zq::rpc::SharedBytes payload) override {
    // The bytes themselves are copied into the record, so the payload must not be null.
    Record(&Traffic::indications, Indication{id, *payload});
  }
  void PostFidRecogInd(zq::rpc::SharedBytes result) override {
    PostCommonInd(ASI_CAPI_FID_RECOG_IND, result);
  }
  void PostLdwInfoInd(std::shared_ptr<const zq::rpc::LdwInfo> lanes, uint64_t) override {
    Record(&Traffic::lanes, *lanes);
  }
  void PostFcwInfoInd(std::shared_ptr<const zq::rpc::tagFcwInfo> targets, uint64_t) override {
    Record(&Traffic::targets, *targets);
  }
  void PostFaceFeatureInd(zq::rpc::SharedPoints points, uint32_t count) override {
    // The count is in points of two values each: a count of 3 copies the first 6 values, which the
    // shared list must hold.
    Record(&Traffic::face_points, std::vector(points->begin(), points->begin() + 2 * count));
  }
  zq::rpc::ParamLink& GetParamLink() override { return *this; }

  void SendSyncEepromV1(zq::rpc::E_ASI_COMMON_API_ID id) override { ASI_SendMsg(id, nullptr, 0); }
  /// Recorded with the package type as the only payload byte.
  void SendSyncEepromV2(zq::rpc::E_ASI_COMMON_API_ID id, uint8_t type, bool) override {
    ASI_SendMsg(id, &type, 1);
  }
  int ASI_SendMsg(zq::rpc::E_ASI_COMMON_API_ID id, const void* data, size_t size) override {
    PostCommonInd(id, zq::rpc::ShareBytes(data, size));
    return 0;
  }
  int SendMsg(int, int msgid, void*) override {
    // Only the message id is kept; the other two arguments are dropped.
    Record(&Traffic::messages, msgid);
    return 0;
  }

 private:
  // The member pointer picks the list. Item is deduced from both arguments, so their types must
  // agree exactly; it is taken by value, so the copy is made before the lock is held.
  template <typename Item>
  void Record(std::vector<Item> Traffic::*list, Item item) {
    const std::lock_guard lock(mutex_);
    (traffic_.*list).push_back(std::move(item));
  }

  std::mutex mutex_;
  Traffic traffic_;
};

}  // namespace test
