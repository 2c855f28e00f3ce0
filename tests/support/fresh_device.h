#pragma once

#include <filesystem>

namespace test {

/// The current test's device.
[[nodiscard]] std::filesystem::path TestDeviceRoot();

/// Removes this process's scratch devices, the test's and the program's, for a run that ends with
/// `std::_Exit` and so destroys neither.
void RemoveScratchDevices();

}  // namespace test
