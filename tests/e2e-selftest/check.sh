#!/usr/bin/env bash
# Proves that the end-to-end runner checks byte claims. byte_claims/ holds
# right and wrong claims and references that match its outputs, so the run
# must fail with exactly the reports below: none for a right claim, one for
# each wrong claim, and no other complaint.
# Argument: the koral binary.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
expected="FAIL byte_claims: byte_claims.a51:5 claims 74 03, byte_claims.lst lists 74 02
FAIL byte_claims: byte_claims.a51:6 claims 90 12, byte_claims.lst lists 90 12 34
FAIL byte_claims: byte_claims.a51:7 claims 00 00, byte_claims.lst lists 00
FAIL byte_claims: byte_claims.a51:9 claims 01 02 03 04 05 06, byte_claims.lst lists 01 02 03 04 05 06 07
FAIL byte_claims: byte_claims.a51:11 claims 3c, byte_claims.lst lists 3b
FAIL byte_claims: byte_claims.a51:15 claims 00, byte_claims.lst does not list the line"

# KORAL_UPDATE_REFS passes through: make update-refs refreshes the
# references of byte_claims/ like those of any other case.
out=$(bash "$here/../e2e/run.sh" "$1" "$here/byte_claims")
status=$?
if [ "$status" = 1 ] && [ "$out" = "$expected" ]; then
  echo "ok byte claims"
  exit 0
fi
echo "FAIL byte claims: the runner exited with status $status and reported:"
echo "$out"
echo "--- expected status 1 and:"
echo "$expected"
exit 1
