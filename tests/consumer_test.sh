#!/usr/bin/env bash
# Installs the build into a scratch prefix, then builds and runs a separate project
# that finds the library with find_package(mathdiff).
set -eu
build=$1 source=$2 cmake=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/prefix" > /dev/null
"$cmake" -S "$source" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" > /dev/null
"$cmake" --build "$work/build" > /dev/null
"$work/build/consumer"
# The library exports the mathdiff namespace only, and carries its major version.
lib=$(find "$work/prefix" -name 'libmathdiff.so.1' | head -1)
[ -n "$lib" ] || { echo "no libmathdiff.so.1 installed"; exit 1; }
others=$(nm -D --defined-only "$lib" | c++filt | awk '{ $1 = ""; $2 = ""; print }' | grep -v '^  mathdiff::' || true)
[ -z "$others" ] || { echo "exports beyond mathdiff::"; echo "$others"; exit 1; }
