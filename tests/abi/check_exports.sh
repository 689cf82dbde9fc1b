#!/usr/bin/env bash
# The module's dynamic symbol table defines the three entry points and nothing else.
set -euo pipefail
defined=$(nm -D --defined-only "$1" | awk '{print $NF}' | sort | tr '\n' ' ')
expected="PT_Finalize PT_Initialize PT_ProcessMessage "
if [ "$defined" != "$expected" ]; then
  echo "defined: $defined"
  echo "expected: $expected"
  exit 1
fi
echo "exports: $defined"
