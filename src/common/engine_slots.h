// Start and stop of the AI engine, and the 16 processing ids that networks run under. Any thread.
#pragma once

namespace qm {

inline constexpr int kCnnNetSlots = 16;

/// Starts the engine unless it runs already, and frees all ids. 0, or -1 on failure.
int QmCnnInit();

/// Stops the engine and frees all ids.
int QmUnInitCnn();

/// Takes the lowest free id; -1 when all are taken.
[[nodiscard]] int GetCnnNetID();

/// Frees one id, or all of them for `kCnnNetSlots`. Other values do nothing.
int ClearCnnNetID(int id);

}  // namespace qm
