/*
 * Drives a packet channel manager over real loopback TCP. The fixture calls the manager on its
 * executor's thread and turns the channel's callbacks into strings in a queue; the test thread
 * blocks on that queue with Next and plays the remote peer with Client. Events are taken strictly
 * in order, so an event that a test does not expect makes a later comparison fail.
 */
#include "platform/packet_channel.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <condition_variable>
#include <deque>
#include <future>

namespace zq::asio {
namespace {

// The prefix holds the length in four bytes, lowest first: 300 becomes 2C 01 00 00. Passing the
// length separately lets a test announce more or fewer bytes than it sends.
std::string Framed(const std::string& message, uint32_t length) {
  return std::string{static_cast<char>(length), static_cast<char>(length >> 8),
                     static_cast<char>(length >> 16), static_cast<char>(length >> 24)} +
         message;
}
std::string Framed(const std::string& message) { return Framed(message, message.size()); }

class Client {
 public:
  Client() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{
        AF_INET, htons(std::stoi(getenv("ADAS_CHANNEL_PORT"))), {htonl(INADDR_LOOPBACK)}, {}};
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    connected = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { close(fd_); }

  // Without MSG_NOSIGNAL, a send to a connection that the channel has dropped could raise SIGPIPE
  // and end the test process.
  void Send(const std::string& bytes) { send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

  /// Shorter when the connection ends first.
  std::string Receive(size_t count) {
    std::string bytes(count, 0);
    // MSG_WAITALL waits for the full count; a failed recv gives -1, which becomes an empty string
    // here.
    bytes.resize(std::max<ssize_t>(0, recv(fd_, bytes.data(), count, MSG_WAITALL)));
    return bytes;
  }

  bool connected;

 private:
  int fd_;
};

class PacketChannel : public testing::Test {
 protected:
  PacketChannel() {
    param_->on_data = [this](int, const void* data, unsigned length, void*) {
      return Note(std::string(static_cast<const char*>(data), length));
    };
    param_->on_closed = [this](int, void*) { return Note("closed"); };
    param_->on_error = [this](int, const char*, void*) { return Note("error"); };
    // The executor must run before Open, which waits for a task on its thread.
    executor_->Run();
    id_ = Open();
  }
  // Joining first matters because events_, noted_ and mutex_ are destroyed before manager_, and
  // the callbacks use them through the captured this.
  ~PacketChannel() override {
    executor_->Quit();
    executor_->Join();
  }

  // Blocks until the work has run, so the work may capture locals by reference. Calling it from
  // the executor's own thread would wait for itself. The task is shared because a packaged_task
  // cannot be copied.
  int OnExecutor(std::function<int()> work) {
    const auto task = std::make_shared<std::packaged_task<int()>>(std::move(work));
    executor_->Post([task] { (*task)(); });
    return task->get_future().get();
  }
  int Open(const std::string& url = "tcp://127.0.0.1:9999") {
    return OnExecutor([&] { return manager_.Open(url, true, param_, PKT_TYPE_LENGTH_PREFIXED); });
  }
  int Write(const std::string& text) {
    return OnExecutor([&] { return manager_.Write(id_, text.data(), text.size(), nullptr); });
  }

  int Note(std::string event) {
    const std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    noted_.notify_one();
    return 0;
  }
  std::string Next() {
    std::unique_lock lock(mutex_);
    noted_.wait(lock, [&] { return !events_.empty(); });
    std::string event = std::move(events_.front());
    events_.pop_front();
    return event;
  }

  void ExpectServed(Client& client) {
    client.Send(Framed("ping"));
    EXPECT_EQ(Next(), "ping");
    EXPECT_EQ(Write("pong"), 4);
    // Eight bytes are four of prefix and four of text, whereas Write's result counts the text
    // alone.
    EXPECT_EQ(client.Receive(8), Framed("pong"));
  }

  std::shared_ptr<osal::zq_executor> executor_ = std::make_shared<osal::zq_executor>("test", false);
  std::shared_ptr<zq_asio_pkt_ch_param> param_ = std::make_shared<zq_asio_pkt_ch_param>();
  zq_pkt_ch_mgr manager_{1, executor_};
  int id_;
  std::mutex mutex_;
  std::condition_variable noted_;
  std::deque<std::string> events_;
};

TEST_F(PacketChannel, DeliversWholeMessagesHoweverTheyAreCut) {
  Client client;
  const std::string two = Framed("first") + Framed("second");
  // The two frames make 19 bytes, so the cuts run from 0 to 18: cut 2 splits the first prefix, cut
  // 9 falls between the messages.
  for (size_t cut = 0; cut < two.size(); ++cut) {
    client.Send(two.substr(0, cut));
    // An empty task gives the executor a turn between the two pieces, so that they are less likely
    // to be read as one.
    OnExecutor([] { return 0; });
    client.Send(two.substr(cut));
    EXPECT_EQ(Next(), "first");
    EXPECT_EQ(Next(), "second");
  }
  const std::string largest(kMaxPacketBytes, 'x');
  client.Send(Framed(largest));
  EXPECT_EQ(Next(), largest);
}

TEST_F(PacketChannel, DropsABrokenPeerAndServesTheNext) {
  EXPECT_EQ(Write("nobody"), 0);
  for (const uint32_t length : {0u, kMaxPacketBytes + 1, UINT32_MAX}) {
    Client client;
    // Only the prefix is sent, so the error has to come from the length itself and not from
    // waiting for a body.
    client.Send(Framed("", length));
    EXPECT_EQ(Next(), "error");
    EXPECT_EQ(client.Receive(1), "");
  }
  // The temporary client closes at the end of this statement, with four of the eight announced
  // bytes sent. The next event must be the close, not a partial message.
  Client().Send(Framed("half", 8));
  EXPECT_EQ(Next(), "closed");
  Client next;
  ExpectServed(next);
}

TEST_F(PacketChannel, QueuesWholeMessagesForASlowPeerUpToALimit) {
  Client slow;
  ExpectServed(slow);
  // Each message is filled with a byte taken from its index, which exposes a lost or swapped
  // neighbour.
  const auto message = [](int i) { return std::string(100000, static_cast<char>(i)); };
  int accepted = 0;
  while (accepted < 1000 && Write(message(accepted)) > 0) ++accepted;
  ASSERT_LT(accepted, 1000);
  // Reading back exactly the accepted messages shows that the refused one left no part of itself
  // in the stream.
  for (int i = 0; i < accepted; ++i) ASSERT_TRUE(slow.Receive(100004) == Framed(message(i))) << i;

  while (Write(message(0)) > 0) continue;
  // The slow peer's queue is full again at this point, and a new connection must still replace it.
  Client next;
  EXPECT_EQ(Next(), "error");
  ExpectServed(next);
}

TEST_F(PacketChannel, TheNewestPeerTakesTheChannel) {
  Client first;
  ExpectServed(first);
  Client second;
  EXPECT_EQ(Next(), "error") << "the channel says that it dropped the open peer";
  EXPECT_EQ(first.Receive(1), "") << "which reads the end at once";
  ExpectServed(second);

  // A host that restarts gets the channel back, although its old connection is still open.
  Client restarted;
  EXPECT_EQ(Next(), "error");
  EXPECT_EQ(second.Receive(1), "");
  ExpectServed(restarted);
}

TEST_F(PacketChannel, ClosingFreesThePortForANewId) {
  const int old_id = id_;
  // The comma drops Close's result, since the work has to return an int.
  OnExecutor([&] { return manager_.Close(id_), 0; });
  EXPECT_FALSE(Client().connected);
  EXPECT_EQ(Write("late"), -1);
  EXPECT_EQ(Open("tcp://0.0.0.0:9999"), -1);
  id_ = Open();
  // A larger id means that a holder of the old one cannot reach the new channel by mistake.
  EXPECT_GT(id_, old_id);
  Client client;
  ExpectServed(client);
}

}  // namespace
}  // namespace zq::asio
