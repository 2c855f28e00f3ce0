#!/usr/bin/env bash
# exports.sh NM LIBRARY: the library exports what include/adas/ offers, and nothing else.
set -euo pipefail
export LC_ALL=C

# The name in each declaration marked ADAS_API. ASI_OnEventInd is the host's to define.
offered() {
  cat include/adas/*.h | grep -v '^#' | tr '\n' ' ' | grep -oE 'ADAS_API [^;({[]*' |
    sed -E 's/ +$//; s/.*[ *&]//' | grep -vx ASI_OnEventInd | sort -u
}

# Without their namespaces, classes and parameters.
exported() {
  "$1" -DC --defined-only "$2" | cut -d' ' -f3- |
    sed -E 's/\[abi:\w+\]//; s/\(.*//; s/^(zq|qm)::(\w+::)*//' | sort -u
}

diff --label offered --label exported -U0 <(offered) <(exported "$@")
