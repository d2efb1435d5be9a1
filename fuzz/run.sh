#!/usr/bin/env bash
# Builds the seed corpus and runs the fuzzer for a while.
#
#   fuzz/run.sh FUZZER [SECONDS]
#
# Seeds are the sources of the end-to-end fixtures, the examples and the
# opcode test, each in the fuzzer's input layout (fuzz/README.md) with no
# flag bits; a source that includes a file lying beside it gets that file
# as its include part. They go to seeds/ beside the fuzzer, rebuilt every
# run; what the fuzzer learns goes to corpus/ and is kept between runs, a
# failing input to artifacts/. The exit status is the fuzzer's.
set -euo pipefail
fuzzer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(dirname "$fuzzer")
seeds=$work/seeds
rm -rf "$seeds"
mkdir -p "$seeds" "$work/corpus" "$work/artifacts"

# One input: flag byte 0, the language byte (1: --asm51, 2: --a51), the include
# part's length (little-endian), the include part ("NAME\n" and the file),
# then the main source.
make_seed() {
  local source=$1 out=$2 include_name=$3 include_file=$4 language=$5
  {
    printf '\x00'"\\x0$language"
    if [ -n "$include_name" ]; then
      local length=$(( ${#include_name} + 1 + $(wc -c <"$include_file") ))
      [ "$length" -gt 65535 ] && length=65535
      printf "\\x$(printf %02x $((length % 256)))\\x$(printf %02x $((length / 256)))"
      { printf '%s\n' "$include_name"; cat "$include_file"; } | head -c "$length"
    else
      printf '\x00\x00'
    fi
    cat "$source"
  } >"$out"
}

n=0
for source in "$root"/tests/e2e/*/*.a51 "$root"/tests/e2e/*/*.asm "$root"/examples/*.a51 \
              "$root"/tests/opcodes/*.a51; do
  [ -f "$source" ] || continue
  dir=$(dirname "$source")
  include_name=$(grep -io -m1 '^[^;]*include[[:space:]][[:space:]]*[^[:space:];]*' "$source" |
                 awk '{print $NF}' || true)
  [ -n "$include_name" ] ||
    include_name=$(grep -io -m1 '^[[:space:]]*\$include *([^)]*)' "$source" |
                   sed 's/.*( *//; s/ *$//' || true)
  # The C preprocessor's #include "file" and <file>: the name between.
  include_name=${include_name//[\"<>]/}
  include_file=""
  if [ -n "$include_name" ] && [ -f "$dir/$include_name" ]; then
    include_file=$dir/$include_name
  else
    include_name=""
  fi
  # The ASM51 languages where the case or the example is run in one.
  language=0
  if grep -qs -- '--asm51' "$dir/cmd" "${source%.*}.options"; then language=1; fi
  if grep -qs -- '--a51' "$dir/cmd" "${source%.*}.options"; then language=2; fi
  n=$((n + 1))
  make_seed "$source" "$seeds/seed$n" "$include_name" "$include_file" "$language"
done
echo "fuzz: $n seeds, $seconds seconds"

cd "$work"
log=$work/fuzz.log
status=0
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=60 -malloc_limit_mb=64 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$seeds" >"$log" 2>&1 || status=$?
grep -E '^(INFO: Seed|#[0-9]+ *DONE|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' "$log" || true
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "fuzz: FAILED (status $status); the input is in $work/artifacts/" >&2
fi
exit "$status"
