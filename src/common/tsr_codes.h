// Type codes of the speed-limit signs.
#pragma once

namespace qm {

inline constexpr int kFirstSpeedSignCode = 1014;
inline constexpr int kLastSpeedSignCode = 1029;

constexpr bool IsSpeedSignCode(int code) {
  return code >= kFirstSpeedSignCode && code <= kLastSpeedSignCode;
}

/// The sign code of a class of the sign classifier. Unknown classes get the last code.
constexpr int ConvertTsrType(int classifier_class) {
  constexpr int kFirstClass = 111;
  constexpr int kLastClass = 125;
  return classifier_class >= kFirstClass && classifier_class <= kLastClass
             ? classifier_class - kFirstClass + kFirstSpeedSignCode
             : kLastSpeedSignCode;
}

}  // namespace qm
