#!/usr/bin/env bash
# The installer is the same bytes whoever builds it, wherever and whenever:
# made again twice from the zip's files, unpacked in two other folders, with
# other file dates, time zones and locales, each must equal the one shipped.
#
#   setup-same-bytes.sh SETUP ZIP VERSION ICON SCRATCH
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/fail.sh"
[ $# -eq 5 ] || { echo "usage: setup-same-bytes.sh SETUP ZIP VERSION ICON SCRATCH" >&2; exit 2; }
setup=$(realpath -m "$1")
zip=$(realpath -m "$2")
version=$3
icon=$(realpath -m "$4")
scratch=$(realpath -m "$5")
[ -r "$setup" ] || fail "no installer at $setup (scripts/package-windows makes it)"
[ -r "$zip" ] || fail "no zip at $zip"
rm -rf "$scratch"
mkdir -p "$scratch/one" "$scratch/another place"
make_setup="$here/../../packaging/windows/make-setup"

# builder FOLDER TZ LOCALE DATE: unpacks the zip into FOLDER, dates every
# file DATE, and makes the installer there.
builder() {
  local folder=$1 zone=$2 locale=$3 date=$4
  unzip -q "$zip" -d "$folder"
  local files
  files=$(find "$folder" -mindepth 1 -maxdepth 1 -type d)
  find "$files" -exec touch -h -d "$date" {} +
  cp "$icon" "$folder/icon.ico"
  touch -d "$date" "$folder/icon.ico"
  (cd "$folder" && TZ=$zone LC_ALL=$locale "$make_setup" "$files" "$version" icon.ico setup.exe) \
    >"$folder/make-setup.log" 2>&1 || fail "make-setup failed in $folder: $(tail -n 3 "$folder/make-setup.log")"
}
builder "$scratch/one" UTC C.UTF-8 "2001-02-03 04:05:06"
builder "$scratch/another place" Pacific/Kiritimati C "2030-12-31 23:59:59"

for made in "$scratch/one/setup.exe" "$scratch/another place/setup.exe"; do
  cmp -s "$setup" "$made" || fail "$made differs from $setup: $(cmp "$setup" "$made" | head -n 1), $(stat -c %s "$setup") and $(stat -c %s "$made") bytes"
done
echo "two more builds, in other folders with other dates, zones and locales: the same $(stat -c %s "$setup") bytes"
