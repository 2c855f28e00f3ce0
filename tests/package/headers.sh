#!/usr/bin/env bash
# headers.sh CC CXX OPENCV_INCLUDE: each public header compiles alone, and as strict C11 too unless
# it says "C++ only" (C99 lacks the anonymous unions and _Static_assert that they use). The C++
# ones may use OpenCV's core types.
set -euo pipefail

flags=(-Wall -Wextra -Werror -fsyntax-only -Iinclude -I.)
cxx_flags=(-isystem "$3")
# The platform headers that are installed: all but the tests' own.
for header in include/adas/*.h $(ls platform/*.h | grep -vx platform/testing.h); do
  source="#include \"${header#include/}\""
  "$2" -std=c++17 "${flags[@]}" "${cxx_flags[@]}" -x c++ - <<<"$source"
  # A header of macros alone would leave the unit empty, which strict C forbids.
  grep -q 'C++ only' "$header" ||
    "$1" -std=c11 -pedantic "${flags[@]}" -x c - <<<"$source"$'\ntypedef int unit_not_empty;'
done
