/*
 * Runs the host-API service thread on a local TCP port, with a simulated host at the other end and
 * a recording fake in place of the core. Requests travel from the host over the socket to the
 * service, which calls into FakeCore; a mutex guards the records until the test takes them. Tests
 * synchronise by sending one more request and relying on answers coming in order, not by sleeping.
 */
#include "tests/channel/channel_fixture.h"

#include <algorithm>
#include <future>
#include <utility>

#include "adas_svc/base/upgrade_info.h"
#include "adas_svc/params/param_store.h"
#include "platform/clock_control.h"
#include "platform/files.h"

namespace test {

using namespace zq::rpc;

Bytes operator+(Bytes left, const Bytes& right) {
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

Bytes Words(std::initializer_list<uint32_t> words) {
  Bytes bytes;
  for (const uint32_t word : words) sim::AppendU32(bytes, word);
  return bytes;
}

// Only pads: text longer than size is kept whole.
Bytes Text(const std::string& text, size_t size) {
  Bytes bytes(text.begin(), text.end());
  bytes.resize(std::max(size, text.size()));
  return bytes;
}

Bytes Slice(const Bytes& bytes, size_t offset, size_t size) {
  const ByteView part = ByteView(bytes.data(), bytes.size()).Sub(offset, size);
  return {part.begin(), part.end()};
}

// Never grows the bytes; at() throws when the patch runs past their end.
Bytes With(Bytes bytes, size_t offset, const Bytes& patch) {
  for (const uint8_t byte : patch) bytes.at(offset++) = byte;
  return bytes;
}

Bytes Pattern(size_t size) {
  Bytes bytes(size);
  // Counts from 1 to 251 and starts again, so no byte is zero and the pattern does not repeat at a
  // power of two: index 256 holds 6, not 1.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i % 251 + 1);
  return bytes;
}

Bytes Jpeg(uint8_t face, size_t size) { return With(Pattern(size), 0, {0xFF, 0xD8, 0xFF, face}); }

class FakeCore::Manager : public zq_svc_member_base {
 public:
  explicit Manager(FakeCore& core) : core_(core) {}

  int SendMsg(int target, int msgid, void* param) override {
    return SendThroughMediator(target, msgid, param);
  }

  int OnMsg(int msgid, void* param) override {
    const std::lock_guard lock(core_.mutex_);
    Seen& seen = core_.seen_;
    if (msgid == e_ZQ_SVC_MSG_SEND_FEATURE_LIST) {
      // Copied, because param only points to the sender's list. The feature list stays out of
      // messages, while an upgrade is recorded in both places.
      seen.features = *static_cast<fid_All_FEATURELIST*>(param);
      return 0;
    }
    if (msgid == e_ZQ_SVC_MSG_UPGRADE_INFO) {
      seen.upgrade_url = static_cast<CVemla_tagUpgradeInfo*>(param)->uURL;
    }
    seen.messages.push_back(msgid);
    return 0;
  }

 private:
  FakeCore& core_;
};

FakeCore::FakeCore() : manager_(std::make_shared<Manager>(*this)) {}

FakeCore::Seen FakeCore::Take() {
  const std::lock_guard lock(mutex_);
  return std::exchange(seen_, {});
}

std::optional<fid_All_FEATURELIST> FakeCore::FetchFeatures() {
  // Sent before the lock is taken, because the answer arrives through OnMsg, which locks the same
  // non-recursive mutex. It needs a manager, so it cannot follow ReleaseManager.
  GetAlgoManager()->SendMsg(kFaceDbMember, e_ZQ_SVC_MSG_GET_FEATURE_LIST, nullptr);
  const std::lock_guard lock(mutex_);
  return std::exchange(seen_.features, std::nullopt);
}

void FakeCore::ReleaseManager() {
  const std::lock_guard lock(mutex_);
  manager_.reset();
}

std::shared_ptr<zq_svc_member_base> FakeCore::GetAlgoManager() {
  const std::lock_guard lock(mutex_);
  return manager_;
}

void FakeCore::OnDebugRequest(const capi_GetVaritateDbgInfo& request) {
  const std::lock_guard lock(mutex_);
  seen_.debug_types.push_back(request.uType);
}

void FakeCore::OnCanData(ByteView records) {
  const std::lock_guard lock(mutex_);
  seen_.can_data.emplace_back(records.begin(), records.end());
}

void ChannelTest::SetUp() {
  zq::platform::SetClockRate(50);  // Shortens the pauses between packages.
  ASSERT_TRUE(zq::platform::MakeDirectories("/appset/qmconfig/data"));
  // The store outlives the service: what an earlier test's host set goes back to the defaults.
  zq_svc_param_mgr::GetInstance()->InitAsiParam();
  zq_svc_param_mgr::GetInstance()->SetupEnv(false);
  Start();
}

void ChannelTest::Start() {
  core_ = std::make_shared<FakeCore>();
  service_ = std::make_shared<zq_svc_capi_thread>("tcp://127.0.0.1:9999", false);
  // Both links are in place before Run, so the thread does not start without them, and the host
  // connects only once the service runs.
  InstallHostLink(service_);
  service_->SetSvcThread(core_);
  ASSERT_TRUE(service_->Run());
  host_.emplace();
  Drain();  // The service has taken the connection once it answers.
}

void ChannelTest::Stop() {
  // A test may stop the service itself, and TearDown then calls this again.
  if (!service_) return;
  service_->Quit();
  service_->Join();
  InstallHostLink(nullptr);
  // The fixture gives up its pointer last, after the thread has ended and the host link is
  // cleared, so an expired weak pointer proves that nothing else keeps the service alive.
  const std::weak_ptr<zq_svc_capi_thread> released = std::exchange(service_, nullptr);
  EXPECT_TRUE(released.expired());
  host_.reset();
}

void ChannelTest::MakeReady() {
  host_->KeepEeprom();
  host_->Request(sim::kApiInit);
  ASSERT_EQ(Result(196, With(Bytes(296), 0, {0x25})), 0);
  host_->Request(sim::kApiRealTime, Bytes());
  ASSERT_EQ(Result(143), 0);
  // Discards the boot traffic, so that the test starts with empty records.
  Drain();
  core_->Take();
}

void ChannelTest::OnServiceThread(const std::function<void()>& work) {
  // A packaged_task can only be moved, so the posted lambda shares it and stays copyable. The
  // future also rethrows here what work throws.
  auto task = std::make_shared<std::packaged_task<void()>>(work);
  std::future<void> done = task->get_future();
  service_->Post([task] { (*task)(); });
  done.get();
}

std::vector<sim::Message> ChannelTest::Drain() {
  constexpr uint32_t kOnlyAcknowledged = 10;
  // Request waits for the acknowledgement, and by then everything sent for earlier requests has
  // arrived. The acknowledgement itself is not among the messages taken.
  host_->Request(kOnlyAcknowledged);
  const std::list<sim::Message> messages = host_->TakeMessages();
  return {messages.begin(), messages.end()};
}

std::vector<sim::Message> ChannelTest::DrainResponses() {
  std::vector<sim::Message> responses;
  for (const sim::Message& message : Drain()) {
    if (message.header.type == sim::kResponse) responses.push_back(message);
  }
  return responses;
}

sim::Message ChannelTest::NextMessage() {
  // value() throws when nothing arrives, which fails the test instead of handing out an empty
  // message.
  return host_->Await([](const sim::Message&) { return true; }).value();
}

int ChannelTest::Result(uint32_t common_id, const Bytes& payload) {
  const sim::Message answer = host_->Common(common_id, payload);
  EXPECT_EQ(answer.common_id, common_id);
  return answer.header.result;
}

Bytes ChannelTest::Get(uint32_t common_id, const Bytes& payload) {
  const sim::Message answer = host_->Common(common_id, payload);
  EXPECT_EQ(answer.header.result, 0) << "request " << common_id;
  return answer.payload;
}

}  // namespace test
