#!/usr/bin/env bash
# install.sh BUILD: the integration guide's host builds against an installed tree, and boots it.
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$1" --prefix "$work/prefix" >/dev/null

PKG_CONFIG_PATH=$(find "$work/prefix" -name pkgconfig)
export PKG_CONFIG_PATH
make -s -C "$work" -f "$PWD/docs/minimal_host/Makefile"

# Below the range that the kernel hands out, which the other tests take their ports from.
port=$((20000 + $$ % 10000))
mkdir -p "$work"/device/{appset/qmconfig/data,usr_data,tmp,var/run}
cd "$work/device"
LD_LIBRARY_PATH=$(pkg-config --variable=libdir adas_svc) ADAS_ROOT=$PWD ADAS_CHANNEL_PORT=$port \
  "$work/minimal_host" | tee "$work/output"
grep -q 'asks for its EEPROM image' "$work/output"
grep -q 'took 10 frames' "$work/output"
