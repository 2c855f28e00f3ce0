#include "adas_svc/base/mediator.h"

#include <cstdio>

namespace zq::rpc {

int zq_svc_member_base::SendThroughMediator(int target, int msgid, void* param) {
  if (m_pMediator == nullptr) return -1;
  return m_pMediator->SendMsg(static_cast<unsigned>(target), msgid, param);
}

int zq_svc_mediator::SendMsg(unsigned target, int msgid, void* param) {
  const auto found = m_Members.find(target);
  const auto member = found != m_Members.end() ? found->second.lock() : nullptr;
  if (member == nullptr) {
    std::fputs("oper failed EEEEEEEEEEErr", stdout);
    return -1;
  }
  return member->OnMsg(msgid, param);
}

void zq_svc_mediator::Register(unsigned id, const std::shared_ptr<zq_svc_member_base>& member) {
  if (member == nullptr || !m_Members.emplace(id, member).second) {
    std::fputs("Register failed EEEEEEEEEEErr", stdout);
    return;
  }
  member->m_pMediator = this;
}

}  // namespace zq::rpc
