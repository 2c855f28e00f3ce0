#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace sim {

/// The library prints to the process's standard output, so a program keeps a copy of that.
class Console {
 public:
  Console();

  /// Throws when the file cannot be written.
  void SendLibraryOutputTo(const std::string& path);
  void Print(const std::string& line);

 private:
  using File = std::unique_ptr<FILE, int (*)(FILE*)>;

  File out_;
};

}  // namespace sim
