#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Unpacks a download archive into an empty folder and runs the end-to-end
# tests of PRESET's build against the program unpacked there, so that what a
# person downloads is what was tested. The build is configured back to its
# own program afterwards. LCM_JOBS, if set, is the number of tests run at
# once.
#
#   tools/test-archive.sh PRESET ARCHIVE    (ARCHIVE: .zip or .tar.gz)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1
archive=$(realpath "$2")
unpacked=$(mktemp -d)
restore() {
  cmake --preset "$preset" -DLCM_TEST_PROGRAM= >/dev/null
  rm -rf "$unpacked"
}
trap restore EXIT
case $archive in
  *.zip) python3 -m zipfile -e "$archive" "$unpacked" ;;
  *.tar.gz) tar -xzf "$archive" -C "$unpacked" ;;
  *) echo "test-archive.sh: $archive is neither .zip nor .tar.gz" >&2; exit 2 ;;
esac
top=$(basename "$archive"); top=${top%.zip}; top=${top%.tar.gz}
program=$unpacked/$top/lcm
[ -f "$program" ] || program=$program.exe
chmod +x "$program"  # a zip unpacked by Python keeps no modes
echo "end-to-end tests of $program, unpacked from $(basename "$archive")"
cmake --preset "$preset" -DLCM_TEST_PROGRAM="$program" >/dev/null
ctest --preset "$preset" -L e2e ${LCM_JOBS:+-j "$LCM_JOBS"}
