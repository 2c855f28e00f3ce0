#pragma once

#include <string>

namespace zq::rpc {

/// Runs a shell command to its end. 0 when it cannot be started, 1 when it printed nothing to
/// standard output, 2 when it did.
int PopenSystem(const char* command);

/// `text` as one word of a shell command, quoted if it needs to be.
std::string ShellWord(const std::string& text);

}  // namespace zq::rpc
