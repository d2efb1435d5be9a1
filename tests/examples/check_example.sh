#!/usr/bin/env bash
# Assembles one bundled example and compares its HEX file with the expected
# one (examples/NAME.hex-expected); the example must have no errors. An
# example that needs options (such as --asm51) names them in
# examples/NAME.options, on one line.
set -u
koral_bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
name=$(basename "$src" .a51)
dir=$(dirname "$src")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$dir"/*.a51 "$dir"/*.inc "$work"/ 2>/dev/null
cd "$work" || exit 1
unset KORAL
options=()
[ -f "$dir/$name.options" ] && read -r -a options <"$dir/$name.options"
"$koral_bin" "$name" "${options[@]}" </dev/null >console.txt
status=$?
if [ "$status" != 0 ]; then
  echo "FAIL $name: exit status $status"
  cat console.txt
  exit 1
fi
if ! cmp -s "$name.hex" "$dir/$name.hex-expected"; then
  echo "FAIL $name: $name.hex differs from $name.hex-expected"
  diff "$dir/$name.hex-expected" "$name.hex" | head -20
  exit 1
fi
echo "ok $name"
