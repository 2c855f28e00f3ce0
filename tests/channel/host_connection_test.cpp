#include <algorithm>

#include "tests/channel/channel_fixture.h"

namespace test {
namespace {

using HostConnection = ChannelTest;

bool AsksForTheImage(const std::list<sim::Message>& messages) {
  return std::any_of(messages.begin(), messages.end(),
                     [](const sim::Message& message) { return message.common_id == 142; });
}

// A host that restarts connects while its old connection may still be open. It gets the channel,
// boots again as at the start, and from then on the service's answers and indications are its own.
TEST_F(HostConnection, TheNewestHostTakesTheChannelAndBootsAgain) {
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
}

}  // namespace
}  // namespace test
