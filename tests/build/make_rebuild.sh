#!/usr/bin/env bash
# The sample Makefile of the README: make rebuilds the HEX file when an
# included file changes, and only then; a failed build is rebuilt.
#
#   make_rebuild.sh KORAL_BINARY
set -u
command -v make >/dev/null || { echo "make is not installed"; exit 77; }
koral=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir inc

mkdir bin
ln -s "$koral" bin/koral
export PATH="$work/bin:$PATH"

# The sample of the README, with its folder and program names.
cat >Makefile <<'MAKE'
KORALFLAGS = --include-dir=inc
.DELETE_ON_ERROR:

all: prog.hex

%.hex: %.a51
	koral $* $(KORALFLAGS) --depfile=$*.d

-include $(wildcard *.d)
MAKE
printf '\tINCLUDE\tdefs.inc\n\tMOV\tA,#VALUE\n' >prog.a51
printf '\tINCLUDE\tvalue.inc\n' >inc/defs.inc
printf 'VALUE\tEQU\t1\n' >inc/value.inc

failed=0
run_make() { # expect-rebuild what
  local out
  out=$(make 2>&1)
  local status=$?
  if [ "$1" = yes ] && ! grep -q 'PASS 2' <<<"$out"; then
    echo "FAIL: $2: make did not assemble"; failed=1
  elif [ "$1" = no ] && grep -q 'PASS 2' <<<"$out"; then
    echo "FAIL: $2: make assembled again"; failed=1
  fi
  return $status
}

run_make yes "first build"
run_make no "nothing changed"
sleep 1  # make compares modification times in whole seconds on some systems
printf 'VALUE\tEQU\t2\n' >inc/value.inc
run_make yes "an include two levels down changed"
grep -q '^:02000000740288' prog.hex || { echo "FAIL: prog.hex not rebuilt: $(cat prog.hex)"; failed=1; }
run_make no "nothing changed after the rebuild"

# An include file deleted and its INCLUDE removed: no "No rule to make target".
sleep 1
printf '\tMOV\tA,#3\n' >prog.a51
rm inc/defs.inc inc/value.inc
run_make yes "an include removed" || { echo "FAIL: make failed after an include was removed"; failed=1; }

# A failed build (exit status 4) leaves no HEX file, so the next make tries again.
sleep 1
printf '\tMOV\tA,#UNKNOWN\n' >prog.a51
run_make yes "an error"
[ -e prog.hex ] && { echo "FAIL: .DELETE_ON_ERROR kept prog.hex"; failed=1; }
run_make yes "after the error"

[ "$failed" = 0 ] && echo "ok make_rebuild"
exit $failed
