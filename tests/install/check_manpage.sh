#!/usr/bin/env bash
# Checks the man page with groff (every warning enabled) or, failing that,
# with mandoc's linter. Exits 77 (skipped) when neither tool is installed.
# Argument: the source directory.
set -u
page="$1/doc/koral.1"
[ -f "$page" ] || { echo "FAIL man page: $page not found"; exit 1; }
if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -ww -z -man "$page" 2>&1)
  status=$?
  tool=groff
elif command -v mandoc >/dev/null 2>&1; then
  warnings=$(mandoc -T lint -W warning "$page" 2>&1)
  status=$?
  tool=mandoc
else
  echo "skipped: neither groff nor mandoc is installed"
  exit 77
fi
if [ "$status" != 0 ] || [ -n "$warnings" ]; then
  echo "FAIL man page ($tool, status $status):"
  echo "$warnings"
  exit 1
fi
echo "ok man page ($tool)"
