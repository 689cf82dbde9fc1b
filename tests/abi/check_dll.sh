#!/usr/bin/env bash
# The DLL as a 32-bit Windows host loads it: PE i386, exporting exactly the three entry points
# by their plain names, each standard-call (it pops its 20, 4 and 16 bytes of arguments), and
# importing only Windows' own DLLs (the C++ runtime is linked in).
# Usage: check_dll.sh DLL OBJDUMP
set -euo pipefail
dll=$1
objdump=$2
headers=$("$objdump" -p "$dll")

grep -q 'file format pei-i386' <<<"$headers" || { echo "not a PE i386 file: $dll"; exit 1; }

exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | awk '$1 == "[" && NF == 3 {print $3}' | sort -u | tr '\n' ' ')
if [ "$exports" != "PT_Finalize PT_Initialize PT_ProcessMessage " ]; then
  echo "exports: $exports"
  echo "expected: PT_Finalize PT_Initialize PT_ProcessMessage"
  exit 1
fi

# Each entry's every return pops its arguments: 5, 1 and 4 cells of 4 bytes.
symbols=$("$objdump" -t "$dll")
for entry in PT_Initialize:0x14 PT_Finalize:0x4 PT_ProcessMessage:0x10; do
  name=${entry%%:*}
  pops=${entry##*:}
  symbol=$(grep -o "_${name}@[0-9]*" <<<"$symbols" | head -1)
  [ -n "$symbol" ] || { echo "no symbol for $name"; exit 1; }
  # The function's own block (and its cold part, which the compiler splits off), to the blank
  # line after each.
  returns=$("$objdump" -d "$dll" |
    awk -v sym="<$symbol>:" -v cold="<$symbol.cold>:" '$2 == sym || $2 == cold {on=1; next} /^$/ {on=0} on' |
    grep -E '\sret' || true)
  if [ -z "$returns" ] || grep -qv "ret *\$$pops\$" <<<"$returns"; then
    echo "$name does not return with ret \$$pops:"
    echo "$returns"
    exit 1
  fi
done

system_dlls='^(kernel32|user32|gdi32|comctl32|comdlg32|advapi32|shell32|ole32|oleaut32|msvcrt|riched20|msftedit|uxtheme|imm32|winmm|version|shlwapi|ntdll)\.dll$'
imports=$(awk '/DLL Name:/ {print $3}' <<<"$headers")
for dll_name in $imports; do
  if ! tr 'A-Z' 'a-z' <<<"$dll_name" | grep -Eq "$system_dlls"; then
    echo "imports a DLL that is not Windows' own: $dll_name"
    exit 1
  fi
done
echo "exports: $exports; imports: $(tr '\n' ' ' <<<"$imports")"
