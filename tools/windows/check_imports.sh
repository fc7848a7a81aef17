#!/usr/bin/env bash
# Fails when a program or DLL in the folder imports a DLL that is neither in the folder
# nor one that every 64-bit Windows has. Usage: tools/windows/check_imports.sh FOLDER
set -euo pipefail
folder=$1
# The system's own DLLs that the game and SDL may use.
system='^(kernel32|user32|gdi32|winmm|imm32|ole32|oleaut32|version|advapi32|setupapi|shell32|ws2_32|iphlpapi|msvcrt|ucrtbase|cfgmgr32|hid|dinput8|dxgi|d3d9|d3d11|d3d12|dwmapi|opengl32|shcore|uxtheme|winspool|comdlg32|bcrypt|api-ms-win-[a-z0-9-]+)\.dll$'
status=0
for file in "$folder"/*.exe "$folder"/*.dll; do
  while read -r dll; do
    lower=$(echo "$dll" | tr 'A-Z' 'a-z')
    if [ -f "$folder/$dll" ] || [[ "$lower" =~ $system ]]; then continue; fi
    echo "$(basename "$file") needs $dll, which is neither beside it nor part of Windows"
    status=1
  done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
exit $status
