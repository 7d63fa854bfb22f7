#!/usr/bin/env bash
# Builds the default install folder with the data tool and starts the game
# from the given build folder, reading that install's registry store.
set -euo pipefail
build=${1:-build/release}
shift || true
# Until the front end's screens set a game up, the install hands the front
# end an exhibition: --side home|away|none (who the keyboard and the pads
# play; none leaves both sides to the computer), --home N and --away N
# (teams 0..32); --no-game keeps the idle main menu and its attract sequence.
side=home home=0 away=7 game=1
while [ $# -gt 0 ]; do
  case $1 in
    --side) side=${2:?--side needs home, away or none}; shift 2 ;;
    --home) home=${2:?--home needs a team number}; shift 2 ;;
    --away) away=${2:?--away needs a team number}; shift 2 ;;
    --no-game) game=0; shift ;;
    *) echo "run.sh: unknown option $1 (--side home|away|none, --home N, --away N, --no-game)" >&2; exit 2 ;;
  esac
done
game_args=()
if [ "$game" = 1 ]; then game_args=(--game "$side $home $away"); fi
here=$(cd "$(dirname "$0")/.." && pwd)
case $build in
  /*) install="$build/install" ;;
  *) install="$here/$build/install" ;;
esac
export VELMORA_REGISTRY="$install.registry"
# The store belongs to this install alone: made afresh on every run.
rm -f "$VELMORA_REGISTRY"
# VELMORA_INSTALL_OPTIONS adds options of the data tool's install (such as
# --no-movies, for a run that cannot wait for the movies to be made).
# shellcheck disable=SC2086
"$build/tools/velmora-data" install "$install" "$here/tools/text" ${VELMORA_INSTALL_OPTIONS:-} "${game_args[@]}"
# The sound driver library is loaded from the install folder.
cp "$build/src/drivers/libkxcsnd.so" "$install/"
# So are the 3D drivers: the accelerator road the install names, and the
# software road it falls back to (the README says how to choose).
cp "$build/src/drivers/libdx6z.so" "$build/src/drivers/libsofttriz.so" "$install/"
exec "$build/src/app/velmora"
