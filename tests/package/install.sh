#!/usr/bin/env bash
# install.sh BUILD OPENCV_INCLUDE: the integration guide's hosts build against an installed tree, from
# the examples that it ships, and boot it.
set -euo pipefail

project=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$1" --prefix "$work/prefix" >/dev/null

PKG_CONFIG_PATH=$(find "$work/prefix" -name pkgconfig)
export PKG_CONFIG_PATH
headers=$(pkg-config --cflags-only-I adas_svc | sed -E 's/^-I(\S+).*/\1/')
schemas=$(pkg-config --variable=schemadir adas_svc)
examples=$(pkg-config --variable=exampledir adas_svc)

# Every file that the host's documents send it to, by its path, is in the installed tree.
missing=0
for name in $(grep -ohE '`[^` ]+/[^` ]+\.(h|cpp|proto)`' docs/host-integration.md \
  docs/host-channel.md docs/parameter-image.md docs/files.md | tr -d '`' | sort -u); do
  [[ -f $headers/$name || -f $headers/internal/$name || -f $schemas/$name ]] ||
    { echo "not installed: $name"; missing=1; }
done
((missing == 0))

# Each header that a host is given compiles with the package's flags alone, but the one that uses
# OpenCV's types, which needs OpenCV's too.
for header in $(cd "$headers" && find adas platform -name '*.h'); do
  opencv=()
  [[ $header == adas/box_groups.h ]] && opencv=(-isystem "$2")
  "${CXX:-c++}" -std=c++17 -Wall -Wextra -Werror -fsyntax-only $(pkg-config --cflags adas_svc) \
    "${opencv[@]}" -x c++ - <<<"#include \"$header\""
done

# A host in C finds the image laid out as its document says.
"${CC:-cc}" -std=c11 -Wall -Wextra -Werror -c $(pkg-config --cflags adas_svc) -o /dev/null \
  tests/package/image_layout.c

# A host in C builds against the headers that say it may, and links without help at run time.
"${CC:-cc}" -std=c11 -pedantic -Wall -Wextra -Werror $(pkg-config --cflags adas_svc) \
  -o "$work/c_host" tests/package/c_host.c $(pkg-config --libs adas_svc) \
  -Wl,-rpath,"$(pkg-config --variable=libdir adas_svc)"
env -u LD_LIBRARY_PATH "$work/c_host"

# Given the prefix alone, the host finds everything, and runs without LD_LIBRARY_PATH.
env -u PKG_CONFIG_PATH make -s -C "$work" -f "$examples/minimal_host/Makefile" PREFIX="$work/prefix"

# Below the range that the kernel hands out, which the other tests take their ports from.
port=$((20000 + $$ % 10000))
mkdir -p "$work"/device/{appset/qmconfig/data,usr_data,tmp,var/run}
cd "$work/device"
env -u LD_LIBRARY_PATH ADAS_ROOT="$PWD" ADAS_CHANNEL_PORT=$port "$work/minimal_host" |
  tee "$work/output"
grep -q 'asks for its EEPROM image' "$work/output"
grep -q 'stores an image of version 0x308 with the installation it was given' "$work/output"
grep -q 'took 10 frames' "$work/output"

# A host in C speaks the channel through protobuf-c's classes of the installed schemas, built by
# the guide's own lines, with warnings as errors.
route=$(awk '/^```sh$/ { block = ""; inside = 1; next }
  /^```$/ { if (inside && block ~ /protoc-c/) printf "%s", block; inside = 0; next }
  inside { block = block $0 "\n" }' "$project/docs/host-integration.md")
[[ $route == *protoc-c* ]] || { echo "the guide has no C route"; exit 1; }
mkdir -p "$work/c_channel"
cp "$examples/c_channel.c" "$work/c_channel/host.c"
(
  cd "$work/c_channel"
  cc() { command "${CC:-cc}" -Wall -Wextra -Werror "$@"; }
  eval "${route//DIR/$work/prefix}"
)
rm -rf "$work"/device/{appset,usr_data,tmp,var}
mkdir -p "$work"/device/{appset/qmconfig/data,usr_data,tmp,var/run}
env -u LD_LIBRARY_PATH ADAS_ROOT="$PWD" ADAS_CHANNEL_PORT=$((port + 1)) "$work/c_channel/host" \
  >/dev/null
