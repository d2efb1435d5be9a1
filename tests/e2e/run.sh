#!/usr/bin/env bash
# Runs koral on one fixture directory and compares what it produced with the
# reference files beside the fixture, byte for byte.
#
#   run.sh KORAL_BINARY CASE_DIR
#
# The case directory holds the sources and, optionally, a file `cmd` with the
# shell command to run (default: `koral <dirname>`). After the run, every new
# file NAME must match NAME-ref (sub/NAME matches sub/NAME-ref in the case's
# subfolder); the console output is compared with
# stdout-ref, standard error with stderr-ref (when either is non-empty) and
# the exit status with status-ref. A reference whose output was not produced
# is a failure as well.
#
# Version text. The banner and the first line of a listing carry the
# program's version ("Version X.Y.Z"). So that a version bump does not
# rewrite every reference, the exact version text that `koral --version`
# reports is replaced by "Version @VERSION@" in the outputs before they are
# compared or stored, and the references hold that placeholder. Only text
# outputs are masked: the console output, standard error and files named
# *.lst, *.hex or *.mot. Everything else (binary images above all) is
# compared as it is, since replacing text of another length inside an image
# would move every byte after it. A new text output that carries the version
# shows up at the next version bump and is then added to that list.
#
# Byte claims. A statement in a top-level source (NAME.a51 or NAME.asm) whose
# comment is nothing but lower-case hex byte pairs, each separated by one
# blank, claims exactly those bytes:
#
#         MOV     DPTR,#1234h     ; 90 12 34
#
# When the run produced NAME.lst, the claim is compared with the bytes the
# listing shows for that line: its row (same line number, same source text)
# and the `*` rows that continue it. A macro invocation's claim covers only
# its own row, not the `+` rows of the expansion. Include files are not
# checked. A claim that differs, or a line the listing does not show, is a
# failure. Unlike the references, claims are written by hand, so they catch
# a fault that a careless update of the references would bless.
#
# Updating. With KORAL_UPDATE_REFS=1 the references are rewritten instead,
# and a reference whose output is no longer produced (a file, or standard
# error that stayed empty) is deleted, so that the diff shows it. One case:
#
#   KORAL_UPDATE_REFS=1 bash tests/e2e/run.sh build/koral tests/e2e/NAME
#
# every case, ending with `git status --short` of the fixtures:
#
#   make update-refs
#
# Review the change with git diff before committing it. Byte claims are
# still checked in this mode, and make update-refs prints the wrong ones.
set -u
koral_bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
case_dir=$(cd "$2" && pwd)
case_name=$(basename "$case_dir")
update=${KORAL_UPDATE_REFS:-0}

version=$(env -u KORAL "$koral_bin" --version </dev/null 2>/dev/null | tr -d '\r' |
  sed -n 's/^- KORAL Macro Assembler \(Version [^ ]*\)$/\1/p')
if [ -z "$version" ]; then
  echo "FAIL $case_name: no version text in the output of koral --version"
  exit 1
fi
# The version as a sed pattern: its dots must match only dots.
version_re=$(printf '%s' "$version" | sed 's/[][\/.*^$]/\\&/g')

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/run"
ln -s "$koral_bin" "$work/bin/koral"
for f in "$case_dir"/*; do
  case "$f" in *-ref) continue ;; esac
  cp -r "$f" "$work/run/"
done
# References of outputs in subfolders are no input of the run.
find "$work/run" -mindepth 2 -type f -name '*-ref' -delete
before=$(cd "$work/run" && find . -type f | sort)

cmd="koral $case_name"
[ -f "$case_dir/cmd" ] && cmd=$(cat "$case_dir/cmd")

(
  cd "$work/run" || exit 99
  unset KORAL
  export PATH="$work/bin:$PATH" SOURCE_DATE_EPOCH=1766361600 LC_ALL=C
  eval "$cmd" </dev/null >"$work/stdout" 2>"$work/stderr"
  echo $? >"$work/status"
)

after=$(cd "$work/run" && find . -type f | sort)
produced=$(comm -13 <(echo "$before") <(echo "$after") | sed 's|^\./||')

failed=0

# Byte claims are read from the sources as given, before anything is masked.
claim_re=';[[:space:]]*[0-9a-f]{2}( [0-9a-f]{2})*[[:space:]]*$'
bytes_re='^[[:space:]]*([0-9a-f]{2}( [0-9a-f]{2})*)[[:space:]]*$'
statement_re='^[[:space:]]*[^[:space:];]'
comment_at() { # line -> offset of the ';' that starts its comment, or nothing
  local line=$1 i c quote=""
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [ -n "$quote" ]; then
      if [ "$c" = "\\" ]; then
        i=$((i + 1))
      elif [ "$c" = "$quote" ]; then
        quote=""
      fi
    elif [ "$c" = "'" ] || [ "$c" = '"' ]; then
      quote=$c
    elif [ "$c" = ";" ]; then
      echo "$i"
      return
    fi
  done
}
# A listing row: address, blank or '=', bytes, padding, the line number
# between blanks or marked >NNNN<, the source text.
row_re='^[0-9a-f]{4}[ =]([0-9a-f]*) *[ >]([0-9]{4,})[ <](.*)$'
spaced() { # hex digits without blanks -> pairs separated by blanks
  local s=$1 out=""
  while [ -n "$s" ]; do
    out+="${s:0:2} "
    s=${s:2}
  done
  printf '%s' "${out% }"
}
check_claims() { # source listing
  local src=$1 lst=$2 line n=0 at claim num cur=""
  local -A want=() text=() got=() found=()
  while IFS= read -r line || [ -n "$line" ]; do
    n=$((n + 1))
    line=${line%$'\r'}
    # Cheap test first; then the comment proper, which starts at the first
    # semicolon outside a string, must be nothing but the bytes.
    [[ $line =~ $claim_re ]] || continue
    at=$(comment_at "$line")
    if [ -z "$at" ] || ! [[ ${line:at+1} =~ $bytes_re ]]; then continue; fi
    claim=${BASH_REMATCH[1]}
    # Only a statement claims bytes, not a comment line.
    [[ ${line:0:at} =~ $statement_re ]] || continue
    want[$n]=$claim
    text[$n]=$line
  done <"$src"
  [ ${#want[@]} = 0 ] && return

  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    [[ $line =~ $row_re ]] || continue
    num=$((10#${BASH_REMATCH[2]}))
    if [ -n "$cur" ]; then
      if [ "$num" = "$cur" ] && [ "${BASH_REMATCH[3]}" = "*" ]; then
        got[$cur]+=${BASH_REMATCH[1]}
        continue
      fi
      cur=""
    fi
    if [ -n "${want[$num]+x}" ] && [ -z "${found[$num]+x}" ] &&
      [ "${BASH_REMATCH[3]}" = "${text[$num]}" ]; then
      found[$num]=1
      got[$num]=${BASH_REMATCH[1]}
      cur=$num
    fi
  done <"$lst"

  local listed src_name lst_name
  src_name=$(basename "$src")
  lst_name=$(basename "$lst")
  for n in $(printf '%s\n' "${!want[@]}" | sort -n); do
    if [ -z "${found[$n]+x}" ]; then
      echo "FAIL $case_name: $src_name:$n claims ${want[$n]}, $lst_name does not list the line"
      failed=1
      continue
    fi
    listed=$(spaced "${got[$n]}")
    if [ "$listed" != "${want[$n]}" ]; then
      echo "FAIL $case_name: $src_name:$n claims ${want[$n]}, $lst_name lists ${listed:-no bytes}"
      failed=1
    fi
  done
}
for src in "$case_dir"/*.a51 "$case_dir"/*.asm; do
  [ -f "$src" ] || continue
  stem=$(basename "${src%.*}")
  echo "$produced" | grep -qxF "$stem.lst" && check_claims "$src" "$work/run/$stem.lst"
done

mask() { # output-file reference-name
  case "$2" in
    stdout | stderr | *.lst | *.hex | *.mot) sed -i "s/$version_re/Version @VERSION@/g" "$1" ;;
  esac
}

compare() { # output-file reference-name
  local out=$1 ref="$case_dir/$2-ref"
  mask "$out" "$2"
  if [ "$update" = 1 ]; then
    # An output in a subfolder of the run has its reference in that subfolder.
    mkdir -p "$(dirname "$ref")"
    cp "$out" "$ref"
    return
  fi
  if [ ! -f "$ref" ]; then
    echo "FAIL $case_name: $2 was produced but has no reference $2-ref"
    failed=1
  elif ! cmp -s "$out" "$ref"; then
    echo "FAIL $case_name: $2 differs from $2-ref"
    diff <(cat -A "$ref") <(cat -A "$out") | head -40
    failed=1
  fi
}

for f in $produced; do compare "$work/run/$f" "$f"; done
compare "$work/stdout" stdout
compare "$work/status" status
if [ -s "$work/stderr" ]; then
  compare "$work/stderr" stderr
elif [ -f "$case_dir/stderr-ref" ]; then
  if [ "$update" = 1 ]; then rm "$case_dir/stderr-ref"; else compare "$work/stderr" stderr; fi
fi

# A reference whose output was not produced is a failure too, or stale when
# updating.
while IFS= read -r ref; do
  name=${ref#"$case_dir"/}
  name=${name%-ref}
  case "$name" in stdout | stderr | status) continue ;; esac
  echo "$produced" | grep -qxF "$name" && continue
  if [ "$update" = 1 ]; then
    rm "$ref"
  else
    echo "FAIL $case_name: expected output $name was not produced"
    failed=1
  fi
done < <(find "$case_dir" -type f -name '*-ref' | sort)
[ "$failed" = 0 ] && echo "ok $case_name"
exit $failed
