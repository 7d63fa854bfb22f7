#!/usr/bin/env bash
# Builds the default install folder with the data tool and starts the game
# from the given build folder, reading that install's registry store.
set -euo pipefail
build=${1:-build/release}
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
"$build/tools/velmora-data" install "$install" "$here/tools/text" ${VELMORA_INSTALL_OPTIONS:-}
# The sound driver library is loaded from the install folder.
cp "$build/src/drivers/libkxcsnd.so" "$install/"
# So are the 3D drivers: the accelerator road the install names, and the
# software road it falls back to (the README says how to choose).
cp "$build/src/drivers/libdx6z.so" "$build/src/drivers/libsofttriz.so" "$install/"
exec "$build/src/app/velmora"
