#!/usr/bin/env bash
# exports.sh NM LIBRARY: the library exports what include/adas/ offers, and nothing else.
set -euo pipefail
export LC_ALL=C

# The name in each declaration marked ADAS_API; for a class, the class's.
offered() {
  cat include/adas/*.h | grep -v '^#' | tr '\n' ' ' | grep -oE '(class +)?ADAS_API [^;({[]*' |
    sed -E 's/^class +ADAS_API +(\w+).*/\1/; s/ +$//; s/.*[ *&]//' | grep -vx ASI_OnEventInd | sort -u
}

# Without namespaces and parameters; a member stands for its class.
exported() {
  "$1" -DC --defined-only "$2" | cut -d' ' -f3- |
    sed -E 's/^(vtable|typeinfo|typeinfo name) for //; s/\[abi:\w+\]//; s/\(.*//' |
    sed -E 's/^(zq::rpc|qm(::[a-z]+)?):://; s/::.*//' | sort -u
}

diff --label offered --label exported -U0 <(offered) <(exported "$@")
