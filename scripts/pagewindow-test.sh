#!/usr/bin/env bash
# The data tool's page window on an X server shows the stand-in page as its
# headless golden image does: the window read back from the server
# (ImageMagick's import) and compared within a small tolerance.
# usage: pagewindow-test.sh VELMORA-DATA SOURCE-FOLDER WORK-FOLDER
set -euo pipefail
tool=$1 src=$2 work=$3
rm -rf "$work"
mkdir -p "$work/Data"
"$tool" layouts "$src/tools/layouts" "$work/Data/zlayout.big" >/dev/null
"$tool" common "$src/tools/layouts/style.inc" "$work/Data/zcommon.big"
"$tool" page-window "$work" stub.fel --frames 3000 >/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
geometry=""
for _ in $(seq 1 200); do
  geometry=$(xwininfo -name "velmora page stub.fel" 2>/dev/null || true)
  [ -n "$geometry" ] && break
  sleep 0.1
done
[ -n "$geometry" ] || { echo "the page window did not open"; exit 1; }
x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
sleep 2   # past the first presents, both pages drawn
import -window root -crop "640x480+$x+$y" +repage "$work/shot.png"
differ=$(compare -metric AE -fuzz 2% "$work/shot.png" "$src/tests/frontend/golden/page-stub-eng.png" null: 2>&1 || true)
echo "the window differs from the golden image in $differ pixels"
[ "${differ%%.*}" -le 640 ]
