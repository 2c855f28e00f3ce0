# Parsing the standard and GoogleTest headers is half of a build. The native preset does it for
# every file all the same: that shows a missing #include, and clang-tidy cannot read GCC's
# precompiled headers.

set(ADAS_STANDARD_HEADERS
    <algorithm> <array> <atomic> <cmath> <condition_variable> <functional> <map> <memory> <mutex>
    <optional> <set> <string> <thread> <vector>)

function(adas_use_precompiled target headers)
  if(ADAS_PRECOMPILE)
    target_precompile_headers(${target} REUSE_FROM ${headers})
  endif()
endfunction()

if(ADAS_PRECOMPILE)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/empty.cpp CONTENT "int main() {}\n")
  add_library(library_headers OBJECT ${PROJECT_BINARY_DIR}/empty.cpp)
  target_precompile_headers(library_headers PRIVATE ${ADAS_STANDARD_HEADERS})
endif()
