#!/usr/bin/env bash
# Installs koral into a temporary prefix and assembles the bundled example
# with the installed program, found through PATH and run from another
# directory, so that it must find its instruction-set file in
# PREFIX/share/koral/.
# Arguments: the build directory and the source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT

fail() {
  echo "FAIL install.prefix: $*"
  exit 1
}

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1; then
  cat "$work/install.txt"
  fail "cmake --install failed"
fi
[ -x "$prefix/bin/koral" ] || fail "bin/koral not installed"
cmp -s "$prefix/share/koral/8051.defs" "$src/data/8051.defs" ||
  fail "share/koral/8051.defs missing or different"
[ -e "$prefix/bin/8051.defs" ] && fail "8051.defs installed beside the program"
if [ -f "$src/doc/koral.1" ]; then
  cmp -s "$prefix/share/man/man1/koral.1" "$src/doc/koral.1" ||
    fail "share/man/man1/koral.1 missing or different"
fi

cp "$src/examples/blinky.a51" "$work/"
cd "$work" || exit 1
unset KORAL
PATH="$prefix/bin:$PATH" koral blinky </dev/null >console.txt 2>&1
status=$?
if [ "$status" != 0 ]; then
  cat console.txt
  fail "installed koral exited with status $status"
fi
cmp -s blinky.hex "$src/examples/blinky.hex-expected" ||
  fail "blinky.hex differs from examples/blinky.hex-expected"

PATH="$prefix/bin:$PATH" koral --version >version.txt 2>&1 ||
  fail "koral --version exited with status $?"
grep -q '^- KORAL Macro Assembler Version [0-9]' version.txt ||
  fail "unexpected --version text: $(cat version.txt)"
echo "ok install.prefix"
