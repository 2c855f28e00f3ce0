#!/usr/bin/env bash
# headers.sh CC CXX OPENCV_INCLUDE: each public header compiles alone, as C too unless it says
# "C++ only". The C++ ones may use OpenCV's core types.
set -euo pipefail

flags=(-Wall -Wextra -Werror -fsyntax-only -Iinclude)
cxx_flags=(-isystem "$3")
for header in include/adas/*.h; do
  source="#include \"${header#include/}\""
  "$2" -std=c++17 "${flags[@]}" "${cxx_flags[@]}" -x c++ - <<<"$source"
  grep -q 'C++ only' "$header" || "$1" -std=c11 "${flags[@]}" -x c - <<<"$source"
done
