/*
 * Sends messages between members registered with one zq_svc_mediator. SendMsg passes through the
 * mediator to the target's OnMsg and returns its answer, or -1 when nothing is delivered.
 */
#include "adas_svc/base/mediator.h"

#include <gtest/gtest.h>

namespace zq::rpc {
namespace {

/// Answers a message with its own number times the message id, and notes that in the parameter.
struct Member : zq_svc_member_base {
  explicit Member(int own_number) : number(own_number) {}
  int SendMsg(int target, int msgid, void* param) override {
    return SendThroughMediator(target, msgid, param);
  }
  int OnMsg(int msgid, void* param) override { return *static_cast<int*>(param) = number * msgid; }
  int number;
};

TEST(Mediator, DeliversToTheFirstMemberOfAnIdWhileItLives) {
  zq_svc_mediator mediator;
  const auto sender = std::make_shared<Member>(1);
  auto first = std::make_shared<Member>(10);
  const auto second = std::make_shared<Member>(100);
  mediator.Register(kParamMember, sender);
  mediator.Register(kAlgoManagerMember, first);
  // The id is already held, so this member is not attached and its own sending fails below too.
  mediator.Register(kAlgoManagerMember, second);

  int seen = 0;
  EXPECT_EQ(sender->SendMsg(kAlgoManagerMember, 7, &seen), 70);
  EXPECT_EQ(sender->SendMsg(kFaceDbMember, 8, &seen), -1);
  EXPECT_EQ(second->SendMsg(kParamMember, 8, &seen), -1);
  // The mediator does not keep members alive, and the id does not pass to the second one.
  first.reset();
  EXPECT_EQ(sender->SendMsg(kAlgoManagerMember, 8, &seen), -1);
  EXPECT_EQ(seen, 70);
}

}  // namespace
}  // namespace zq::rpc
