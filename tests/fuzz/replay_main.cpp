// Stands in for libFuzzer: runs each file on the command line once.

#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "tests/fuzz/fuzz_target.h"

int main(int argc, char** argv) {
  // All are read first, since the first run moves into the scratch device.
  std::vector<fuzz::Bytes> inputs;
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    if (!file) {
      std::cerr << "cannot read " << argv[i] << '\n';
      return 1;
    }
    inputs.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  if (inputs.empty()) {
    std::cerr << "usage: " << argv[0] << " INPUT...\n";
    return 1;
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::cerr << argv[i + 1] << '\n';
    LLVMFuzzerTestOneInput(inputs[i].data(), inputs[i].size());
  }
  return 0;
}
