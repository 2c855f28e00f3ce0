#include "adas_svc/params/shell.h"

#include <sys/wait.h>

#include <cstdlib>

#include "adas_svc/params/param_store.h"
#include "platform/device.h"
#include "platform/log.h"

namespace zq::rpc {

int PopenSystem(const char* command) {
  if (command == nullptr) return 0;
  std::string output;
  const int status = platform::RunProgram({"sh", "-c", command}, &output);
  if (status < 0) return 0;
  if (status != 0) ZQ_LOG_ERROR("SvcMgr: exit status %d of %s", status, command);
  if (output.empty()) return 1;
  ZQ_LOG_DETAIL("SvcMgr:PopenSystem failed ");
  return 2;
}

int zq_svc_param_mgr::ZqSystem(const char* command) {
  const int status = command != nullptr ? std::system(command) : -1;
  if (status == -1) {
    ZQ_LOG_DETAIL("SvcMgr: system error!");
    return -1;
  }
  ZQ_LOG_DETAIL("SvcMgr: exit status value = [0x%x]", status);
  const int exit_code = WEXITSTATUS(status);
  if (!WIFEXITED(status)) {
    ZQ_LOG_DETAIL("SvcMgr: exit status = [%d]", exit_code);
    return -2;
  }
  if (exit_code != 0) {
    ZQ_LOG_DETAIL("SvcMgr: run shell script fail, script exit code: %d", exit_code);
  } else {
    ZQ_LOG_DETAIL("SvcMgr: run shell script successfully.");
  }
  return exit_code;
}

}  // namespace zq::rpc
