#!/usr/bin/env bash
# The module's dynamic symbol table defines the three entry points and nothing else that
# another object could bind to (-g: global, weak and unique symbols; the sanitizer build
# keeps a few local ones there for its own relocations).
set -euo pipefail
defined=$(nm -D --defined-only -g "$1" | awk '{print $NF}' | sort | tr '\n' ' ')
expected="PT_Finalize PT_Initialize PT_ProcessMessage "
if [ "$defined" != "$expected" ]; then
  echo "defined: $defined"
  echo "expected: $expected"
  exit 1
fi
echo "exports: $defined"
