#!/usr/bin/env bash
# Builds the default install folder with the data tool (when there is one)
# and starts the game from the given build folder.
set -euo pipefail
build=${1:-build/release}
exec "$build/src/shell/velmora"
