#!/usr/bin/env bash
# Opcode coverage test: assemble all_opcodes.a51 to a binary image with the
# koral binary given as $1 and compare the image byte by byte with
# expected.txt. Also checks that expected.txt itself starts an instruction
# with every defined opcode (00-ff except the reserved a5), so that a line
# dropped from both files cannot go unnoticed.
#
# usage: tests/opcodes/check.sh path/to/koral
# koral finds 8051.defs in its own directory, so the build must have put a
# copy of data/8051.defs next to the binary.

set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ $# -ne 1 ]; then
    echo "usage: $0 path/to/koral" >&2
    exit 2
fi
if [ ! -f "$1" ] || [ ! -x "$1" ]; then
    echo "check.sh: '$1' is not an executable file" >&2
    exit 2
fi
koral="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
if [ ! -f "$(dirname "$koral")/8051.defs" ]; then
    echo "check.sh: no 8051.defs beside $koral (copy data/8051.defs there)" >&2
    exit 2
fi

failed=0

# --- read expected.txt ------------------------------------------------------
# exp_bytes[i]  expected byte i of the image (lower case)
# exp_line[i]   number of the expected.txt line that byte i comes from
# line_text[n]  text of expected.txt line n
exp_bytes=()
exp_line=()
line_text=()
declare -A first_byte_seen=()
lineno=0
while IFS= read -r raw || [ -n "$raw" ]; do
    lineno=$((lineno + 1))
    line_text[lineno]=$raw
    data=${raw%%#*}
    read -r -a tokens <<<"$data"
    [ ${#tokens[@]} -eq 0 ] && continue
    for tok in "${tokens[@]}"; do
        if [[ ! $tok =~ ^[0-9A-Fa-f]{2}$ ]]; then
            echo "expected.txt:$lineno: '$tok' is not a hex byte" >&2
            exit 2
        fi
        exp_bytes+=("${tok,,}")
        exp_line+=("$lineno")
    done
    first_byte_seen[${tokens[0],,}]=1
done <"$here/expected.txt"

# --- completeness of the table itself ---------------------------------------
missing=()
for ((op = 0; op < 256; op++)); do
    hex=$(printf '%02x' "$op")
    [ "$hex" = a5 ] && continue
    [ -n "${first_byte_seen[$hex]+x}" ] || missing+=("$hex")
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "FAIL: expected.txt starts no instruction with opcode(s): ${missing[*]}"
    failed=1
fi
if [ -n "${first_byte_seen[a5]+x}" ]; then
    echo "FAIL: expected.txt starts an instruction with the reserved opcode a5"
    failed=1
fi

# --- assemble ---------------------------------------------------------------
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/all_opcodes.a51" "$work/"
# KORAL would add flags of its own; stdin is closed so nothing can wait on it.
(cd "$work" && env -u KORAL "$koral" all_opcodes -b </dev/null >koral.out 2>&1)
status=$?
if [ $status -ne 0 ]; then
    echo "FAIL: koral exited with status $status; its output:"
    sed 's/^/    /' "$work/koral.out"
    failed=1
fi
if [ ! -f "$work/all_opcodes.bin" ]; then
    echo "FAIL: koral wrote no all_opcodes.bin"
    exit 1
fi

# --- compare ----------------------------------------------------------------
read -r -a got_bytes <<<"$(od -An -v -tx1 "$work/all_opcodes.bin" | tr '\n' ' ')"
n_exp=${#exp_bytes[@]}
n_got=${#got_bytes[@]}

# Prints the bytes of one stream from offset $2 - 4 to $2 + 4, the byte at
# the offset in brackets.
context() {
    local -n bytes=$1
    local at=$2 i out=""
    for ((i = at - 4; i <= at + 4; i++)); do
        ((i < 0 || i >= ${#bytes[@]})) && continue
        if ((i == at)); then out+="[${bytes[i],,}] "; else out+="${bytes[i],,} "; fi
    done
    echo "${out% }"
}

diff_at=-1
for ((i = 0; i < n_exp && i < n_got; i++)); do
    if [ "${got_bytes[i],,}" != "${exp_bytes[i]}" ]; then
        diff_at=$i
        break
    fi
done
if ((diff_at < 0 && n_exp != n_got)); then
    diff_at=$((n_exp < n_got ? n_exp : n_got))
fi

if ((diff_at >= 0)); then
    printf 'FAIL: image differs from expected.txt at offset %04x\n' "$diff_at"
    printf '  expected: %s\n' "$(context exp_bytes "$diff_at")"
    printf '  got:      %s\n' "$(context got_bytes "$diff_at")"
    if ((diff_at < n_exp)); then
        n=${exp_line[diff_at]}
        printf '  expected.txt:%d: %s\n' "$n" "${line_text[n]}"
    else
        printf '  expected.txt ends at offset %04x, the image has %d more byte(s)\n' \
            "$n_exp" $((n_got - n_exp))
    fi
    if ((n_got < n_exp)); then
        printf '  the image ends at offset %04x, %d byte(s) short\n' "$n_got" $((n_exp - n_got))
    fi
    failed=1
fi

if [ $failed -ne 0 ]; then
    exit 1
fi
echo "PASS: $n_exp bytes match, every opcode covered"
exit 0
