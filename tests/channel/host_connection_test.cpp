#include <algorithm>
#include <optional>
#include <vector>

#include "platform/clock_control.h"
#include "tests/channel/channel_fixture.h"
#include "tests/support/own_process.h"

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using HostConnection = ChannelTest;

// A common-API request that always succeeds, in two packages of four bytes.
Bytes HalfOfARequest(uint32_t number) { return Words({2, 8, 4, 2, number}) + Bytes(4); }

/// The results of the answers to what `host` has sent before; the service serves in order.
std::vector<int> Results(sim::HostChannel& host) {
  constexpr uint32_t kOnlyAcknowledged = 10;
  host.Request(kOnlyAcknowledged);
  std::vector<int> results;
  for (const sim::Message& message : host.TakeMessages()) {
    if (message.header.type == sim::kResponse) results.push_back(message.header.result);
  }
  return results;
}

bool AsksForTheImage(const std::list<sim::Message>& messages) {
  return std::any_of(messages.begin(), messages.end(),
                     [](const sim::Message& message) { return message.common_id == 142; });
}

// A host that restarts connects while its old connection may still be open. It gets the channel,
// boots again as at the start, and from then on the service's answers and indications are its own.
// The host's first initialisation of the process makes the configuration manager, which then stays:
// this begins without one.
TEST_F(HostConnection, TheNewestHostTakesTheChannelAndBootsAgain) {
  RunInOwnProcess([&] {
    MakeReady();
    const Bytes kept_image = host_->Eeprom();
    const Bytes warnings = Get(111);

    sim::HostChannel restarted;
    restarted.KeepEeprom(kept_image);
    EXPECT_EQ(restarted.Common(8).header.result, 0);
    EXPECT_TRUE(host_->AwaitEnd()) << "the service has ended the old connection";

    EXPECT_EQ(restarted.Request(sim::kApiInit).header.result, 0);
    EXPECT_FALSE(AsksForTheImage(restarted.TakeMessages())) << "the service has its parameters";
    // Its copy of the main parameters, with a newer sync sequence and other warning settings.
    const Bytes init_params = With(With(Bytes(296), 0, {0x25}), 6, {5, 0});
    EXPECT_EQ(restarted.Common(196, With(init_params, 40, Pattern(56))).header.result, 0);
    EXPECT_EQ(restarted.Common(111).payload, warnings) << "is only taken at the start";

    const Bytes camera = Hex("96 0A 64 F0 20 03 84 03");
    EXPECT_EQ(restarted.Common(112, camera).header.result, 0);
    ASSERT_TRUE(restarted.AwaitCommonIndication(192));
    restarted.Request(sim::kApiRealTime, Bytes());
    ASSERT_TRUE(restarted.AwaitCommonIndication(143));
    EXPECT_EQ(Slice(restarted.Eeprom(), 32 + 56, 8), camera);
    EXPECT_EQ(Slice(restarted.Eeprom(), 0, 4), Text("ZQAG"));
  });
}

// Whatever ends a connection ends the request that its host had under way: the next host's second
// package joins nothing, and its own requests are served as usual.
TEST_F(HostConnection, AHalfRequestEndsWithItsConnection) {
  enum class End { kHostLeaves, kNewerHostReplacesIt, kServiceReopens };
  for (const End end : {End::kHostLeaves, End::kNewerHostReplacesIt, End::kServiceReopens}) {
    host_->Send(sim::kApiCommonRequest, sim::EncodeEnvelope(2, HalfOfARequest(1)));
    ASSERT_THAT(Results(*host_), IsEmpty()) << "the first half has arrived";
    if (end == End::kHostLeaves) host_.reset();
    if (end == End::kServiceReopens) {
      ASSERT_TRUE(service_->ReopenPktChMgr());
    }
    {
      sim::HostChannel next;
      if (host_) {
        EXPECT_TRUE(host_->AwaitEnd()) << "the old connection has ended";
        host_.reset();
      }
      next.Send(sim::kApiCommonRequest, sim::EncodeEnvelope(2, HalfOfARequest(2)));
      EXPECT_THAT(Results(next), IsEmpty()) << static_cast<int>(end);
      next.Send(sim::kApiCommonRequest, sim::EncodeEnvelope(2, HalfOfARequest(1)));
      next.Send(sim::kApiCommonRequest, sim::EncodeEnvelope(2, HalfOfARequest(2)));
      EXPECT_THAT(Results(next), ElementsAre(0)) << static_cast<int>(end);
    }
    host_.emplace();
  }
}

// A host that connects while a message of several packages is on its way gets none of it, and
// then whole messages: it cannot tell a message's tail from its own answer.
TEST_F(HostConnection, AMessageOfSeveralPackagesGoesWholeToOneHost) {
  zq::platform::HoldClock();
  const Bytes photo = Pattern(130'000);  // three packages
  zq::rpc::zx_server_send_capi_common_ind(ASI_CAPI_PHOTO_IND,
                                          zq::rpc::ShareBytes(photo.data(), photo.size()));
  ASSERT_TRUE(zq::platform::WaitForSleepers(1, 60'000)) << "after the first package";
  sim::HostChannel next;
  for (int pause = 0; pause < 3; ++pause) {
    ASSERT_TRUE(zq::platform::WaitForSleepers(1, 60'000));
    zq::platform::AdvanceClock(20'000);
  }
  zq::platform::SetClockRate(50);
  EXPECT_TRUE(host_->AwaitEnd());
  const std::list<sim::Message> old_host_got = host_->TakeMessages();
  EXPECT_TRUE(old_host_got.empty() || old_host_got.back().payload == photo);

  const Bytes second = Pattern(70'000);
  zq::rpc::zx_server_send_capi_common_ind(ASI_CAPI_PHOTO_IND,
                                          zq::rpc::ShareBytes(second.data(), second.size()));
  const auto message = next.AwaitCommonIndication(ASI_CAPI_PHOTO_IND);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->payload, second);
  EXPECT_THAT(next.TakeMessages(), IsEmpty());
}

}  // namespace
}  // namespace test
