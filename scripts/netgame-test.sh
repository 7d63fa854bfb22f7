#!/usr/bin/env bash
# Two velmora-sim processes play one network game over a loopback TCP link
# for a fixed number of ticks: both must print the same ticks, event log
# digest and box score. Usage: netgame-test.sh BUILD-FOLDER [TICKS]
set -euo pipefail
build=$1
ticks=${2:-6000}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-netgame-XXXXXX")
trap 'kill $hostpid 2>/dev/null || true; rm -rf "$work"' EXIT
export VELMORA_REGISTRY="$work/install.registry"
"$build/tools/velmora-data" install "$work/install" "$here/tools/text" --no-movies --no-speech > /dev/null
sim="$build/tools/velmora-sim"
"$sim" netgame --seed 7 --host 0 --ticks "$ticks" --period 2 --install "$work/install" > "$work/host.out" 2> "$work/host.err" &
hostpid=$!
port=""
for _ in $(seq 1 300); do
  port=$(sed -n 's/^velmora-sim: listening on port \([0-9]*\)$/\1/p' "$work/host.out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the host did not listen"; cat "$work/host.err"; exit 1; }
"$sim" netgame --seed 7 --join "127.0.0.1:$port" --ticks "$ticks" --period 2 --install "$work/install" > "$work/join.out" 2> "$work/join.err" || { echo "the joining machine failed"; cat "$work/join.err"; exit 1; }
wait $hostpid || { echo "the host failed"; cat "$work/host.err"; exit 1; }
grep -v '^velmora-sim: listening' "$work/host.out" > "$work/host.game"
head -n 1 "$work/host.game"
if ! cmp -s "$work/host.game" "$work/join.out"; then
  echo "the two machines disagree:"
  diff "$work/host.game" "$work/join.out" || true
  exit 1
fi
grep -q "^ticks $ticks," "$work/host.game" || { echo "fewer ticks than asked"; exit 1; }
echo "both machines agree"
