/*
 * Tests how the service reads host packets, decides whether to answer and encodes the reply, byte
 * for byte where the layout matters. A test sends a request and compares the next message, or
 * drains the connection to show that nothing came. Tests that depend on or disturb the process's
 * initialisation run in a process of their own, because that state outlives the service.
 */
#include <cstdint>
#include <utility>

#include "platform/clock.h"
#include "platform/clock_control.h"
#include "tests/channel/channel_fixture.h"
#include "tests/support/own_process.h"

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Dispatch = ChannelTest;

// The host's first initialisation of the process makes the configuration manager, which then stays:
// this begins without one.
TEST_F(Dispatch, HandEncodedRequestsGetExactReplies) {
  RunInOwnProcess([&] {
    // A packet is a row of items: 0D, a 16-bit little-endian length, then 01 00 for the header or
    // 02 00 for the body. In the header, 08 is the service, 10 the type (1 request, 2 response)
    // and 18 the API. 38 carries the result and is left out when that is 0; F3 FF ... 01 is the
    // ten-byte varint of -13. Larger ids are varints too: D5 01 is 0x55 + 128 = 213.
    const struct {
      const char* what;
      Bytes request;
      Bytes reply;
    } kCases[] = {
        {"query, with every header field and an unknown one returned",
         Hex("0D 17 00 01 00  08 02 10 01 18 05 20 E8 07 28 87 80 80 08 32 01 41 40 01 48 02 50 "
             "09"),
         Hex("0D 17 00 01 00  08 02 10 02 18 05 20 E8 07 28 87 80 80 08 32 01 41 40 01 48 02 50 09 "
             "0D 02 00 02 00  18 05")},
        {"driver-camera query", Hex("0D 06 00 01 00  08 02 10 01 18 06"),
         Hex("0D 06 00 01 00  08 02 10 02 18 06  0D 02 00 02 00  18 10")},
        {"configuration, echoed in field order",
         Hex("0D 06 00 01 00  08 02 10 01 18 03  0D 04 00 02 00  18 09 08 1E"),
         Hex("0D 06 00 01 00  08 02 10 02 18 03  0D 04 00 02 00  08 1E 18 09")},
        {"real-time data",
         Hex("0D 06 00 01 00  08 02 10 01 18 09  0D 0B 00 02 00  0A 06 24 12 26 10 30 00 10 AC 02"),
         Hex("0D 06 00 01 00  08 02 10 02 18 09  0D 0B 00 02 00  0A 06 24 12 26 10 30 00 10 AC "
             "02")},
        {"a response of the host", Hex("0D 08 00 01 00  08 02 10 02 18 63 38 05"),
         Hex("0D 06 00 01 00  08 02 10 02 18 63")},
        {"a common-API request sent as a response, and so not served",
         Hex("0D 06 00 01 00  08 02 10 02 18 1A  0D 02 00 02 00  08 22"),
         Hex("0D 06 00 01 00  08 02 10 02 18 1A")},
        {"protocol version", Hex("0D 06 00 01 00  08 02 10 01 18 1A  0D 03 00 02 00  08 D5 01"),
         Hex("0D 06 00 01 00  08 02 10 02 18 1A  0D 2B 00 02 00  08 D5 01 1A 26") +
             Words({1, 18, 18, 1, 1, 14}) + Text("ZQ-FID-V1.0.0", 14)},
        {"loop test",
         Hex("0D 06 00 01 00  08 02 10 01 18 1A  0D 1A 00 02 00  08 AA 02 1A 15") +
             Words({1, 1, 1, 1, 1}) + Hex("07"),
         Hex("0D 06 00 01 00  08 02 10 02 18 1A  0D 25 00 02 00  08 AA 02 1A 20") +
             Words({1, 12, 12, 1, 1}) + Hex("67 2B 6F 70 46 00 68 2B 46 69 64 00")},
        {"a SET before initialisation",
         Hex("0D 06 00 01 00  08 02 10 01 18 1A  0D 02 00 02 00  08 22"),
         Hex("0D 11 00 01 00  08 02 10 02 18 1A 38 F3 FF FF FF FF FF FF FF FF 01 "
             "0D 02 00 02 00  08 22")},
    };
    // The cases share one process and connection, so the refused SET relies on no earlier case
    // having initialised the service.
    for (const auto& [what, request, reply] : kCases) {
      host_->SendPacket(request);
      EXPECT_THAT(NextMessage().packets, ElementsAre(reply)) << what;
    }
  });
}

// A load that the host begins and never finishes would hold the process's configuration manager for
// the tests after this one.
TEST_F(Dispatch, InitialisationAsksForTheImageAndNamesTheDevice) {
  RunInOwnProcess([&] {
    const Bytes request = Hex("0D 06 00 01 00  08 02 10 01 18 01");
    // The body's 64 bytes are 25 from the first text and 39 from the second. The literals are
    // split where a digit follows an escape, since a hex escape would swallow that digit.
    const Bytes reply = Hex("0D 06 00 01 00  08 02 10 02 18 01  0D 40 00 02 00") +
                        Text(
                            "\x0A\x05hexor\x12\x0BVS10000_KT4\x1A\x03"
                            "1.0") +
                        Text(
                            "\x22\x16v4.1.5_KTA53_L1_241217\x2A\x05"
                            "12345\x32\x06userid");
    host_->SendPacket(request);
    // The image request arrives before the reply to the initialisation itself.
    const sim::Message image_request = NextMessage();
    EXPECT_EQ(image_request.common_id, 142u);
    EXPECT_EQ(image_request.payload, Bytes{0});
    EXPECT_THAT(NextMessage().packets, ElementsAre(reply));

    // A host that initialises again while the load is unfinished may never have had the request.
    host_->SendPacket(request);
    EXPECT_EQ(NextMessage().common_id, 142u);
    EXPECT_THAT(NextMessage().packets, ElementsAre(reply));
  });
}

// A load that the host begins and never finishes would hold the process's configuration manager for
// the tests after this one.
TEST_F(Dispatch, AReleasedManagerIsReportedAndNoLongerCalled) {
  RunInOwnProcess([&] {
    EXPECT_EQ(host_->Request(2).header.result, 0);
    core_->ReleaseManager();
    EXPECT_EQ(host_->Request(2).header.result, -3);
    const sim::Message init = host_->Request(sim::kApiInit);
    EXPECT_EQ(init.header.result, -3);
    // Even a failed initialisation returns its body.
    EXPECT_TRUE(init.body);
    EXPECT_EQ(Result(214), 0);
    EXPECT_THAT(core_->Take().messages, IsEmpty());
  });
}

TEST_F(Dispatch, HeartbeatsCountAndTickInMilliseconds) {
  for (uint32_t beat = 1; beat <= 3; ++beat) {
    const uint32_t before = zq::osal::get_tickcount32();
    const Bytes reply = Get(8);
    // Unsigned differences stay right when the tick count wraps: from 0xFFFFFFF0 to 5 is 21.
    EXPECT_LE(sim::ReadU32(reply, 8) - before, zq::osal::get_tickcount32() - before);
    // Bytes 8 to 15 are blanked because the tick in them varies; the rest, including the beat
    // count at offset 16, must match exactly.
    EXPECT_EQ(With(reply, 8, Bytes(8)), Hex("01 00 55 20") + Words({0, 0, 0, beat, 0, 0, 0}));
  }
}

TEST_F(Dispatch, UnusableMessagesGetNoAnswer) {
  for (const char* packet : {
           "0D 06 00 01 00  08 01 10 01 18 05",                        // another service
           "0D 06 00 02 00  08 02 10 01 18 05",                        // a body in front
           "0D 07 00 01 00  08 02 10 01 18 05",                        // header passes the end
           "0D 05 00 01 00  08 02 10 01 18 05",                        // header ends in a field
           "0D 06 00",                                                 // half an item
           "0D 06 00 01 00  08 02 10 03 18 05",                        // an indication
           "0D 06 00 01 00  08 02 10 01 18 03",                        // body missing
           "0D 06 00 01 00  08 02 10 01 18 09  0D 03 00 02 00  10 01"  // body passes the end
       }) {
    host_->SendPacket(Hex(packet));
    // Drain needs an answer of its own, so this also shows that the connection still serves after
    // the bad packet.
    EXPECT_THAT(Drain(), IsEmpty()) << packet;
  }
  // Send does not wait for a response as Request does, so one drain can cover both lists.
  for (const uint32_t api_id : {0, 7, 8, 11, 16, 18, 19, 22, 25, 27, 209}) host_->Send(api_id);
  for (const uint32_t common_id : {1, 49, 106, 118, 209, 215, 70000}) host_->SendCommon(common_id);
  EXPECT_THAT(Drain(), IsEmpty());
}

TEST_F(Dispatch, AReplyThatOutgrowsItsLengthFieldIsNotSent) {
  sim::PacketHeader header;
  header.api_id = 2;
  // A 16-bit length allows 65535 bytes at most, and this context makes the reply's header exactly
  // that long.
  header.context.resize(65535 - 10);  // Fills the header: 6 bytes of fields, 4 of key and length.
  host_->SendPacket(sim::EncodePacket({header, {}}));
  EXPECT_EQ(NextMessage().header.context, header.context);

  core_->ReleaseManager();  // Result -3 takes 11 more bytes.
  // The header would now take 65546 bytes, more than its length field can express, so the reply is
  // dropped.
  host_->SendPacket(sim::EncodePacket({header, {}}));
  header.api_id = sim::kApiCommonRequest;
  host_->SendPacket(sim::EncodePacket({header, sim::EncodeEnvelope(34, {})}));
  EXPECT_THAT(Drain(), IsEmpty());
}

TEST_F(Dispatch, RealTimeDataIsFittedToTheRecordsFields) {
  const auto stored = [&](const sim::VehicleReport& report) {
    // Reports a minute apart: any change of speed between them is one that a vehicle can make.
    zq::platform::AdvanceClock(60'000'000);
    // Request returns once the reply is there, so the record read next already holds this report.
    host_->Request(sim::kApiRealTime, sim::EncodeVehicleReport(report));
    const zq::rpc::tagAsiRealTimeInfo info = service_->GetRealTimeInfo()->Get();
    const zq::rpc::ByteView bytes = zq::rpc::BytesOf(info);
    return Bytes(bytes.begin(), bytes.end());
  };
  // The record has six bytes of time, the speed, a zero byte, three words and two 16-bit fields.
  // Those two keep the low bits: 65540 becomes 4 and 0x10080 becomes 0x80.
  EXPECT_EQ(stored({Hex("24 12 26 10 30 59 77 77"), 300, 1, 2, 3, 65540, 0x10080}),
            Hex("24 12 26 10 30 59 00 00") + Words({1, 2, 3}) + Hex("04 00 80 00"))
      << "a speed beyond the byte is the bus's no value, 255, so no speed; not its low bits (44)";
  // A three-byte time replaces only the first three bytes; 10 30 59 remain from the report before,
  // so the order of these checks matters.
  EXPECT_EQ(stored({Hex("25 01 02")}), Hex("25 01 02 10 30 59") + Bytes(18));
  for (const auto& [sent_kmh, kept_kmh] :
       {std::pair<uint32_t, uint8_t>{254, 254}, {255, 0}, {256, 0}, {512, 0}, {UINT32_MAX, 0}}) {
    EXPECT_EQ(stored({Hex("25"), sent_kmh}).at(6), kept_kmh) << sent_kmh;
  }
}

TEST_F(Dispatch, ServesANewPeerAndAReopenedChannel) {
  // emplace destroys the old host connection before it opens the new one.
  host_.emplace();
  EXPECT_EQ(Result(8), 0);

  ASSERT_TRUE(service_->ReopenPktChMgr());
  EXPECT_FALSE(host_->AwaitResponse(0)) << "the old connection ends";
  host_.emplace();
  EXPECT_EQ(Result(8), 0);

  // Stop, called by TearDown, repeats Quit and Join, so both must bear a second call.
  service_->Quit();
  service_->Join();
  EXPECT_FALSE(service_->ReopenPktChMgr());
  EXPECT_ANY_THROW(sim::PacketSocket(sim::ChannelPort(), {})) << "the port is free";
}

}  // namespace
}  // namespace test
