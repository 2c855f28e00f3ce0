#pragma once

#include <cstddef>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace qm::camera {

/// Reads the numbers of a model file, whatever the host's locale. After one failure every later
/// read fails too.
class NumberReader {
 public:
  explicit NumberReader(const std::string& text) : stream_(text) {
    stream_.imbue(std::locale::classic());
  }

  /// Stops at the first word that is no number, and leaves that target and the rest alone.
  template <typename... Numbers>
  bool Read(Numbers&... targets) {
    return (ReadOne(targets) && ...);
  }

  template <typename Number>
  bool ReadArray(Number* targets, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (!ReadOne(targets[i])) return false;
    }
    return true;
  }

  /// Skips the next line that is not blank.
  bool SkipHeading() {
    return !(stream_ >> std::ws).ignore(std::numeric_limits<std::streamsize>::max(), '\n').fail();
  }

 private:
  template <typename Number>
  bool ReadOne(Number& target) {
    Number value;
    if (!(stream_ >> value)) return false;
    target = value;
    return true;
  }

  std::istringstream stream_;
};

}  // namespace qm::camera
