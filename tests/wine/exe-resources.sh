#!/usr/bin/env bash
# What kestrival.exe in the zip carries for Explorer, the taskbar and the
# file's properties, read back with icoutils' wrestool: the icon group at
# every size of the desktop's icon (the page's larger ones are not the
# exe's), each picture the same as the native
# build's, and the version information (product name, the project's version,
# the licence's copyright line); and the build's .ico, which the exe carries
# and the installer shows, holding those sizes in their order.
#
# exe-resources.sh ZIP NATIVE_ICONS "SIZE..." ICO VERSION LICENSE SCRATCH
set -euo pipefail
source "$(dirname "$0")/../support/fail.sh"
zip=$1
native_icons=$2
want=$3
ico=$4
version=$5
licence=$6
scratch=$7
for tool in wrestool icotool compare strings od unzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps windows)"
done
rm -rf "$scratch"
mkdir -p "$scratch/icons"
unzip -q "$zip" '*/kestrival.exe' -d "$scratch/unpacked"
exe=$(find "$scratch/unpacked" -name kestrival.exe)
[ -n "$exe" ] || fail "no kestrival.exe in $zip"

# The .ico: each size, square, in the order given.
in_order=$(icotool -l "$ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | tr '\n' ' ')
[ "$in_order" = "$(for s in $want; do printf '%sx%s ' "$s" "$s"; done)" ] ||
  fail "$ico holds ${in_order:-nothing}, expected $want in that order (square)"

# The icon group: one, holding each size once.
wrestool -l "$exe" >"$scratch/resources.txt"
groups=$(grep -c -- '--type=14 ' "$scratch/resources.txt" || true)
[ "$groups" -eq 1 ] || fail "$groups icon groups in kestrival.exe, expected 1 ($(cat "$scratch/resources.txt"))"
wrestool -x --type=14 "$exe" >"$scratch/group.ico"
icotool -l "$scratch/group.ico" >"$scratch/group.txt"
want="$(tr ' ' '\n' <<<"$want" | sort -n | tr '\n' ' ')"
[ -n "${want// /}" ] || fail "no icon sizes given"
got=$(sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' "$scratch/group.txt" | sort -n | tr '\n' ' ')
[ "$got" = "$(for s in $want; do printf '%sx%s ' "$s" "$s"; done)" ] ||
  fail "the icon group holds ${got:-nothing}, expected every size of $want(square)"
grep -v -- '--bit-depth=32' "$scratch/group.txt" && fail "an icon picture is not 32 bits a pixel"
icotool -x -o "$scratch/icons" "$scratch/group.ico"
for size in $want; do
  picture=$(find "$scratch/icons" -name "*_${size}x${size}x32.png")
  [ -n "$picture" ] || fail "the ${size} pixel picture could not be extracted"
  differing=$(compare -metric AE "$picture" "$native_icons/$size/kestrival.png" null: 2>&1 || true)
  [ "$differing" = "0" ] || fail "the ${size} pixel icon in the exe differs from the native build's in $differing pixels"
done

# The version information: the strings Explorer shows and the numbers.
wrestool -x --raw --type=16 "$exe" >"$scratch/version.bin"
[ -s "$scratch/version.bin" ] || fail "kestrival.exe has no version information"
strings -el "$scratch/version.bin" >"$scratch/version.txt"
value() { # the string that follows the key in the version block
  awk -v key="$1" 'found { print; exit } $0 == key { found = 1 }' "$scratch/version.txt"
}
copyright=$(grep -m 1 '^Copyright ' "$licence")
for pair in "ProductName=Kestrival" "ProductVersion=$version" "FileVersion=$version" \
  "OriginalFilename=kestrival.exe" "LegalCopyright=$copyright"; do
  key=${pair%%=*}
  [ "$(value "$key")" = "${pair#*=}" ] || fail "$key is \"$(value "$key")\", expected \"${pair#*=}\""
done
# VS_FIXEDFILEINFO: its signature, then the structure's version, then the
# file and the product version as major.minor and patch.build, 16 bits each.
IFS=. read -r major minor patch <<<"$version"
hex=$(od -An -tx1 -v "$scratch/version.bin" | tr -d ' \n')
fixed=${hex#*bd04effe}
[ "$fixed" != "$hex" ] || fail "the version information has no fixed part"
number() { # the little-endian 16-bit field at byte N of the fixed part
  local at=$(($1 * 2))
  echo $((16#${fixed:$((at + 2)):2}${fixed:$at:2}))
}
for start in 4 12; do # file version, product version
  got="$(number $((start + 2))).$(number "$start").$(number $((start + 6))).$(number $((start + 4)))"
  [ "$got" = "$major.$minor.$patch.0" ] || fail "a version number is $got, expected $major.$minor.$patch.0"
done
echo "kestrival.exe: icons of ${want% } pixels as drawn; Kestrival $version, \"$copyright\""
