#!/usr/bin/env bash
# Installs the build into a scratch prefix: the program and its man page.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
test -x "$prefix/bin/mathdiff"
man_page=$(find "$prefix" -name mathdiff.1)
test -n "$man_page"
grep -q '^\.SH EXIT STATUS' "$man_page"
"$prefix/bin/mathdiff" --version
