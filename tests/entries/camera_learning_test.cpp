// What the entries of "adas/camera_learning.h" answer to null outputs: nothing is written through
// the others, and no sample is taken. They also answer before the forward channel ever ran.

#include "adas/camera_learning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/entries/refusal.h"

namespace {

using entries::ExpectRefusals;
using entries::Refusal;

// What a row answers when the call wrote into an output that it should have left alone.
constexpr int64_t kWroteAnyway = 1000;
constexpr int kUntouched = -12345;
constexpr int kUntouchedByte = 0x5a;

template <typename Result, typename... Outputs, size_t... I>
int64_t CallWithNull(Result (*entry)(Outputs*...), std::tuple<Outputs...>& outputs, size_t null,
                     std::index_sequence<I...>) {
  if constexpr (std::is_void_v<Result>) {
    entry((I == null ? nullptr : &std::get<I>(outputs))...);
    return 0;
  } else {
    return entry((I == null ? nullptr : &std::get<I>(outputs))...);
  }
}

/// Calls `entry` with the output numbered `null` (from 0) NULL and the others filled with a
/// pattern: its result, or kWroteAnyway when it wrote through any of the others.
template <typename Result, typename... Outputs>
int64_t WithNullOutput(Result (*entry)(Outputs*...), size_t null) {
  std::tuple<Outputs...> outputs;
  std::apply([](auto&... out) { (std::memset(&out, kUntouchedByte, sizeof out), ...); }, outputs);
  const int64_t result = CallWithNull(entry, outputs, null, std::index_sequence_for<Outputs...>{});
  const bool untouched = std::apply(
      [](const auto&... out) {
        const auto is_pattern = [](const auto& value) {
          const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
          return std::all_of(bytes, bytes + sizeof value,
                             [](unsigned char byte) { return byte == kUntouchedByte; });
        };
        return (is_pattern(out) && ...);
      },
      outputs);
  return untouched ? result : kWroteAnyway;
}

/// A row for each of the entry's outputs in turn being NULL, which answers 0.
template <typename Result, typename... Outputs>
void AddNullOutputRows(const std::string& name, Result (*entry)(Outputs*...),
                       std::vector<Refusal>& rows) {
  for (size_t null = 0; null < sizeof...(Outputs); ++null) {
    rows.push_back({name + " with output " + std::to_string(null + 1) + " NULL",
                    [=] { return WithNullOutput(entry, null); }, 0});
  }
}

TEST(CameraLearningEntries, RefuseNullOutputs) {
  std::vector<Refusal> rows;
  AddNullOutputRows("QmGetCriticalParams", QmGetCriticalParams, rows);
  AddNullOutputRows("QmSelfLearnCameraHeight", QmSelfLearnCameraHeight, rows);
  AddNullOutputRows("QmGetCameraPositionStatus", QmGetCameraPositionStatus, rows);
  ExpectRefusals(rows);
}

TEST(CameraLearningEntries, AnswerBeforeTheForwardChannelRan) {
  ExpectRefusals({
      {"QmStartSelfLearningHeadingAngle(NaN) after QmInitalSelfLearningHeadingAngle",
       [] {
         QmInitalSelfLearningHeadingAngle();
         const int progress = QmStartSelfLearningHeadingAngle(NAN);
         QmUnInitalSelfLearningHeadingAngle();
         return int64_t{progress};
       },
       0},
      {"QmStartSelfLearningHeadingAngle(-1)",
       [] { return int64_t{QmStartSelfLearningHeadingAngle(-1)}; }, 0},
      {"QmCameraPositionStatusBuffer() then QmGetCameraPositionStatus",
       [] {
         QmCameraPositionStatusBuffer();
         int height = kUntouched;
         int lateral = kUntouched;
         QmGetCameraPositionStatus(&height, &lateral);
         return int64_t{height * 10 + lateral};
       },
       0},
  });
}

}  // namespace
