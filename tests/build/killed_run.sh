#!/usr/bin/env bash
# A run killed while it writes its outputs leaves the outputs of the run
# before it as they were: SIGKILL during pass 2 of a large source, and
# SIGTERM, which also removes the temporary files.
#
#   killed_run.sh KORAL_BINARY
set -u
koral=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# Enough lines that pass 2 runs for a while even on a fast machine.
awk 'BEGIN { for (i = 0; i < 3000000; i++) printf "\tNOP\t\t; line %d\n", i }' >big.a51
printf '\tNOP\n' >small.a51
cp small.a51 prog.a51
"$koral" prog >/dev/null || { echo "FAIL: first run"; exit 1; }
cp prog.lst old.lst
cp prog.hex old.hex

kill_during_pass2() { # signal
  cp big.a51 prog.a51
  "$koral" prog >/dev/null &
  local pid=$! waited=0
  # The listing is written in pass 2 only: its temporary file growing shows
  # that pass 2 has begun.
  while :; do
    local temp
    temp=$(find . -maxdepth 1 -name '.prog.lst.*' -size +0 | head -n 1)
    [ -n "$temp" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "FAIL: koral ended before pass 2 was seen"
      exit 1
    fi
    sleep 0.005
    waited=$((waited + 1))
  done
  kill "-$1" "$pid"
  wait "$pid" 2>/dev/null
}

failed=0
check_old_outputs() { # what
  if ! cmp -s prog.lst old.lst || ! cmp -s prog.hex old.hex; then
    echo "FAIL: $1 changed the outputs of the earlier run"
    failed=1
  fi
}

kill_during_pass2 KILL
check_old_outputs "SIGKILL in pass 2"
rm -f .prog.*

kill_during_pass2 TERM
check_old_outputs "SIGTERM in pass 2"
if [ -n "$(find . -maxdepth 1 -name '.prog.*')" ]; then
  echo "FAIL: SIGTERM left temporary files: $(ls -a | grep '^\.prog')"
  failed=1
fi

# A run that finishes replaces both.
cp small.a51 prog.a51
echo '	MOV	A,#1' >>prog.a51
"$koral" prog >/dev/null
if cmp -s prog.hex old.hex; then
  echo "FAIL: a complete run did not replace prog.hex"
  failed=1
fi
[ "$failed" = 0 ] && echo "ok killed_run"
exit $failed
