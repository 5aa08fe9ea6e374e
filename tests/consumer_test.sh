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
