#!/usr/bin/env bash
# What the Windows zip holds: one folder with kestrival.exe, README.txt,
# res/ byte for byte as the native build drew it, the licence texts of the
# game, its font and every library inside, and exactly the DLLs that the
# exe and those DLLs import and Windows does not have itself; all within 2 MB.
#
# zip-contents.sh ZIP NATIVE_RES SCRATCH
set -euo pipefail
source "$(dirname "$0")/../support/fail.sh"
zip=$1
native_res=$2
scratch=$3
objdump=x86_64-w64-mingw32-objdump
[ -r "$zip" ] || fail "no zip at $zip"
# Small enough to download anywhere: within 2 MB.
size=$(stat -c %s "$zip")
[ "$size" -le 2000000 ] || fail "the zip is $size bytes, more than 2 MB"
rm -rf "$scratch"
mkdir -p "$scratch"
unzip -q "$zip" -d "$scratch"
tops=$(find "$scratch" -mindepth 1 -maxdepth 1)
[ "$(echo "$tops" | wc -l)" -eq 1 ] && [ -d "$tops" ] || fail "the zip does not unpack to one folder"
dir=$tops
[ "$(basename "$dir")" = "$(basename "$zip" .zip)" ] || fail "the folder is $(basename "$dir"), not named after the zip"

for f in kestrival.exe README.txt licenses/kestrival/LICENSE licenses/font/copyright \
  licenses/SDL2/LICENSE.txt licenses/SDL2_ttf/LICENSE.txt licenses/FreeType/FTL.TXT \
  licenses/libspng/LICENSE; do
  [ -s "$dir/$f" ] || fail "$f is missing or empty"
done
grep -q "res" "$dir/README.txt" && grep -qi "escape" "$dir/README.txt" || fail "README.txt says nothing of res or the controls"
# The Windows build writes it with the project's version (the zip's name
# carries it too), and with Windows' line ends.
version=$(basename "$zip" .zip | sed -n 's/^kestrival-\(.*\)-win64$/\1/p')
first=$(head -n 1 "$dir/README.txt")
[ "$first" = "Kestrival $version for Windows (64-bit)"$'\r' ] ||
  fail "README.txt begins '$first', not 'Kestrival $version for Windows (64-bit)' with a CR LF"

headers=$("$objdump" -p "$dir/kestrival.exe")
grep -q '^Subsystem.*(Windows GUI)' <<<"$headers" ||
  fail "kestrival.exe is not a graphical program (a console window would open beside it)"

# res/ is the native build's, file for file.
diff -r "$native_res" "$dir/res" >/dev/null || fail "res/ differs from the native build's $native_res"

# Windows' own DLLs (and the API sets that stand for them).
system_dll() {
  case "${1,,}" in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | oleaut32.dll | \
      imm32.dll | winmm.dll | version.dll | setupapi.dll | msvcrt.dll | comdlg32.dll | dinput8.dll | \
      dxgi.dll | d3d9.dll | d3d11.dll | opengl32.dll | hid.dll | cfgmgr32.dll | api-ms-win-*) return 0 ;;
  esac
  return 1
}
imports() { "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }

declare -A needed
queue=("$dir/kestrival.exe")
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  for dll in $(imports "$file"); do
    if system_dll "$dll"; then
      continue
    fi
    case "${dll,,}" in
      libgcc* | libstdc++* | libwinpthread*) fail "$(basename "$file") imports the compiler's $dll" ;;
    esac
    [ -e "$dir/$dll" ] || fail "$(basename "$file") imports $dll, which is neither in the folder nor Windows' own"
    if [ -z "${needed[$dll]:-}" ]; then
      needed[$dll]=1
      queue+=("$dir/$dll")
    fi
  done
done
for dll in "$dir"/*.dll; do
  [ -n "${needed[$(basename "$dll")]:-}" ] || fail "$(basename "$dll") is in the folder but nothing imports it"
done
for lib in SDL2.dll SDL2_ttf.dll libfreetype.dll; do
  [ -n "${needed[$lib]:-}" ] || fail "$lib is not among the DLLs the game loads"
done
echo "$size bytes; one folder: kestrival.exe, ${#needed[@]} DLLs ($(echo "${!needed[@]}" | tr ' ' '\n' | sort | tr '\n' ' ')), res/ as native, README.txt, licences"
