/*
 * Duplicates standard output for Print, then lets descriptor 1 be pointed at a log file. Construct
 * the Console before the redirection, or its copy leads to the log too.
 */
#include "sim/device/console.h"

#include <unistd.h>

#include <stdexcept>

#include "platform/log.h"

namespace sim {

Console::Console() : out_(fdopen(dup(STDOUT_FILENO), "w"), std::fclose) {}

void Console::SendLibraryOutputTo(const std::string& path) {
  const File log(std::fopen(path.c_str(), "w"), std::fclose);
  if (!log) throw std::runtime_error("cannot write " + path);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Descriptor 1 keeps the file open after `log` closes its own.
  dup2(fileno(log.get()), STDOUT_FILENO);
  zq::platform::SetLogSink([](int, std::string_view function, std::string_view text) {
    std::printf("%s: %s\n", std::string(function).c_str(), std::string(text).c_str());
  });
}

void Console::Print(const std::string& line) {
  std::fprintf(out_.get(), "%s\n", line.c_str());
  std::fflush(out_.get());
}

}  // namespace sim
