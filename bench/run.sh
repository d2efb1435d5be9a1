#!/usr/bin/env bash
# Speed benchmark for koral.
#
# Builds a Release koral, generates sources of 10k, 100k and 1M lines and,
# for each, reports the median wall time of a full run (listing and HEX on),
# the median time of the I/O floor program writing as many bytes as koral
# wrote, their ratio and koral's peak resident set size.
#
# Environment:
#   RUNS=N        timed runs per measurement (default 15, never fewer than 5;
#                 timings on shared machines jump between modes, and more runs
#                 keep the median steady)
#   SIZES="..."   subset of 10k 100k 1m (default: all three)
#   KORAL_BIN=F   time this koral binary instead of building one
#   KEEP=1        keep the scratch directory with sources and outputs
#   INSTRUCTIONS=0  skip the instruction counts (valgrind's callgrind)
# Option:
#   --no-build    use the binary already in build-bench/ without rebuilding
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
build_dir="$root/build-bench"
runs=${RUNS:-15}
if ! [[ $runs =~ ^[0-9]+$ ]] || (( runs < 5 )); then
    runs=5
fi
sizes=${SIZES:-"10k 100k 1m"}
build=1
for arg in "$@"; do
    case $arg in
        --no-build) build=0 ;;
        -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "run.sh: unknown argument '$arg'" >&2; exit 2 ;;
    esac
done

# koral takes extra flags from $KORAL; the benchmark wants the defaults.
unset KORAL

die() { echo "run.sh: $*" >&2; exit 1; }
warn() { echo "run.sh: warning: $*" >&2; }

command -v python3 >/dev/null || die "python3 is needed to generate the sources"
command -v cc >/dev/null || die "a C compiler (cc) is needed for the floor program"

# ----- koral binary
if [[ -n ${KORAL_BIN:-} ]]; then
    koral=$(cd "$(dirname "$KORAL_BIN")" && pwd)/$(basename "$KORAL_BIN")
else
    if (( build )); then
        echo "== building koral (Release) in build-bench/"
        cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
        cmake --build "$build_dir" --target koral --parallel >/dev/null
    fi
    koral="$build_dir/koral"
fi
[[ -x $koral ]] || die "no koral binary at $koral"
[[ -f $(dirname "$koral")/8051.defs ]] ||
    warn "8051.defs is not next to $koral; koral will not start"

# ----- timing tools
have_hyperfine=0
hyperfine_flags=()
if command -v hyperfine >/dev/null; then
    have_hyperfine=1
    # -N runs the command without a shell (hyperfine 1.13 and later).
    if hyperfine -N --runs 2 true >/dev/null 2>&1; then
        hyperfine_flags=(-N)
    fi
else
    warn "hyperfine not found, timing with a date loop instead" \
         "(install: apt-get install -y hyperfine time)"
fi
have_time=0
if [[ -x /usr/bin/time ]] && /usr/bin/time -v true >/dev/null 2>&1; then
    have_time=1
else
    warn "GNU time not found, peak RSS not measured (install: apt-get install -y time)"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/koral-bench.XXXXXX")
if [[ ${KEEP:-0} == 1 ]]; then
    echo "== scratch directory: $work"
else
    trap 'rm -rf "$work"' EXIT
fi

cc -O2 -o "$work/floor" "$here/floor.c"

# median_time COMMAND...: median wall time in seconds, run inside $work.
median_time() {
    if (( have_hyperfine )); then
        local cmd="" word
        for word in "$@"; do
            cmd+="$(printf '%q' "$word") "
        done
        if ! (cd "$work" && hyperfine "${hyperfine_flags[@]}" --warmup 3 --runs "$runs" \
                --ignore-failure --style none --export-json "$work/timing.json" \
                -- "$cmd" >/dev/null 2>"$work/hyperfine.err" </dev/null); then
            cat "$work/hyperfine.err" >&2
            die "hyperfine failed on: $cmd"
        fi
        python3 -c 'import json, sys
print("%.4f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$work/timing.json"
    else
        local i start stop
        : >"$work/timing.txt"
        for (( i = 0; i <= runs; i++ )); do
            start=$(date +%s.%N)
            (cd "$work" && "$@" >/dev/null 2>&1 </dev/null) || true
            stop=$(date +%s.%N)
            # The first run only warms the caches.
            if (( i > 0 )); then
                echo "$start $stop" >>"$work/timing.txt"
            fi
        done
        python3 -c 'import statistics, sys
t = [float(b) - float(a) for a, b in (l.split() for l in open(sys.argv[1]))]
print("%.4f" % statistics.median(t))' "$work/timing.txt"
    fi
}

file_size() { if [[ -f $1 ]]; then wc -c <"$1"; else echo 0; fi; }
ratio() { python3 -c 'import sys; a, b = map(float, sys.argv[1:]); print("%.2f" % (a / b) if b > 0 else "inf")' "$1" "$2"; }
below() { python3 -c 'import sys; a, b = map(float, sys.argv[1:]); sys.exit(0 if a <= b else 1)' "$1" "$2"; }

echo "== generating sources"
declare -A koral_time floor_time ratio_of rss_of
for size in $sizes; do
    case $size in
        10k|100k|1m) ;;
        *) die "unknown size '$size' (use 10k, 100k, 1m)" ;;
    esac
    python3 "$here/gen.py" "$size" "$work/b$size.a51"
done

echo "== timing: median of $runs runs each" \
     "($( (( have_hyperfine )) && echo hyperfine || echo 'date loop'))"
report=()
for size in $sizes; do
    name="b$size"
    rm -f "$work/$name.lst" "$work/$name.hex"

    # One plain run for the exit status, error count, output size and RSS.
    status=0
    if (( have_time )); then
        (cd "$work" && /usr/bin/time -v -o "$name.time" "$koral" "$name" \
            >"$name.console" 2>&1 </dev/null) || status=$?
        rss_kb=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/$name.time")
    else
        (cd "$work" && "$koral" "$name" >"$name.console" 2>&1 </dev/null) || status=$?
        rss_kb=""
    fi
    errors=$(tr -d '\r' <"$work/$name.console" | grep -E '^- +([0-9]+|No) Errors? *$' | tail -n 1 || true)
    if (( status != 0 )); then
        warn "koral $name exited with status $status (${errors:-no error count line})"
        tr -d '\r' <"$work/$name.console" | grep -m 5 'ERROR' >&2 || true
    fi
    [[ -f $work/$name.lst && -f $work/$name.hex ]] ||
        warn "koral $name did not write both $name.lst and $name.hex"
    out_bytes=$(( $(file_size "$work/$name.lst") + $(file_size "$work/$name.hex") ))

    kt=$(median_time "$koral" "$name")
    ft=$(median_time "$work/floor" "$name.a51" "$out_bytes" "floor.out")
    koral_time[$size]=$kt
    floor_time[$size]=$ft
    ratio_of[$size]=$(ratio "$kt" "$ft")
    if [[ -n $rss_kb ]]; then
        rss_of[$size]=$rss_kb
        rss_text=$(python3 -c 'import sys; print("%.2f MB" % (int(sys.argv[1]) / 1024))' "$rss_kb")
    else
        rss_text="n/a"
    fi
    lines=$(wc -l <"$work/$name.a51")
    report+=("$(printf '%-5s %8d %10ss %10ss %7sx %12d %10s   %s' \
        "${size/m/M}" "$lines" "$kt" "$ft" "${ratio_of[$size]}" "$out_bytes" \
        "$rss_text" "${errors:-(no error count line)}")")
done

echo
printf '%-5s %8s %11s %11s %8s %12s %10s   %s\n' \
    size lines koral floor ratio "lst+hex" "peak RSS" "koral result"
printf '%s\n' "${report[@]}"
echo

verdict() { if "$@"; then echo "ok"; else echo "MISSED"; fi; }
if [[ -n ${koral_time[1m]:-} && -n ${koral_time[100k]:-} ]]; then
    scale=$(ratio "${koral_time[1m]}" "${koral_time[100k]}")
    echo "1M / 100k koral time: ${scale}x   (target <= 11x: $(verdict below "$scale" 11))"
fi
for size in 100k 1m; do
    [[ -n ${ratio_of[$size]:-} ]] || continue
    echo "koral / floor at ${size/m/M}: ${ratio_of[$size]}x   (target <= 3x: $(verdict below "${ratio_of[$size]}" 3))"
done
for size in $sizes; do
    [[ -n ${rss_of[$size]:-} ]] || continue
    echo "peak RSS at ${size/m/M}: ${rss_of[$size]} KB   (target < 8 MB = 8192 KB: $(verdict below "${rss_of[$size]}" 8191))"
done

# ----- instruction counts (valgrind's callgrind): deterministic, unlike
# wall time on a shared machine. The loader and the C runtime are counted.
instructions() {
    local out
    out=$(cd "$work" && valgrind --tool=callgrind --callgrind-out-file=/dev/null \
              "$koral" "$@" 2>&1 >/dev/null </dev/null | sed -n 's/.*Collected : *//p')
    echo "${out:-0}"
}
millions() { python3 -c 'import sys; print("%.2fM" % (int(sys.argv[1]) / 1e6))' "$1"; }

if [[ ${INSTRUCTIONS:-1} == 1 ]] && command -v valgrind >/dev/null; then
    echo
    echo "== instruction counts (callgrind)"
    printf '\tNOP\n' >"$work/one.a51"
    declare -A count_of
    count_of[one]=$(instructions one)
    echo "start-up, one-line source: $(millions "${count_of[one]}")   (target <= 0.6M: $(verdict below "${count_of[one]}" 600000))"
    for size in $sizes; do
        count_of[$size]=$(instructions "b$size")
        echo "${size/m/M} lines: $(millions "${count_of[$size]}")"
    done
    if [[ -n ${count_of[100k]:-} ]]; then
        echo "100k lines target <= 70M: $(verdict below "${count_of[100k]}" 70000000)"
        if [[ -n ${count_of[1m]:-} ]]; then
            scale=$(ratio "${count_of[1m]}" "${count_of[100k]}")
            echo "1M / 100k instructions: ${scale}x   (target <= 10x: $(verdict below "$scale" 10))"
        fi
        if "$koral" --help 2>/dev/null | grep -q -- '--asm51'; then
            # CR and LF are built-in names only in koral's own language: the
            # same program in the ASM51 dialect defines them first. Its macro
            # bodies name their parameters as words (koral's @name) and write
            # the indirect operands as they are (koral's @@R0).
            { printf 'CR\tEQU\t0DH\nLF\tEQU\t0AH\n'
              awk '/\tMACRO(\t|$)/ { body = 1 }
                   body { gsub(/@@/, "\001"); gsub(/@/, ""); gsub(/\001/, "@") }
                   /\tENDM/ { body = 0 }
                   { print }' "$work/b100k.a51"; } >"$work/a100k.a51"
            asm51=$(instructions a100k --asm51)
            cost=$(ratio "$asm51" "${count_of[100k]}")
            echo "100k lines with --asm51: $(millions "$asm51"), ${cost}x the default   (target <= 1.10x: $(verdict below "$cost" 1.10))"
        fi
        if "$koral" --help 2>/dev/null | grep -q -- '--a51 '; then
            a51=$(instructions a100k --a51)
            cost=$(ratio "$a51" "${count_of[100k]}")
            echo "100k lines with --a51: $(millions "$a51"), ${cost}x the default   (target <= 1.25x: $(verdict below "$cost" 1.25))"
        fi
    fi
elif [[ ${INSTRUCTIONS:-1} == 1 ]]; then
    warn "valgrind not found, instruction counts not measured (install: apt-get install -y valgrind)"
fi

echo
echo "Targets: koral <= 3x floor at 100k and 1M; peak RSS < 8 MB at every size;"
echo "         1M time / 100k time <= 11x; start-up <= 0.6M instructions;"
echo "         100k lines <= 70M instructions, 1M <= 10x that; --asm51 <= 1.10x;"
echo "         --a51 <= 1.25x."
