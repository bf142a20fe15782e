#!/usr/bin/env bash
# Builds the game (installing what is missing) and starts it in a window.
# Extra arguments go to the game, e.g. scripts/play.sh --size 720x1280
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
exec "$root/build/bin/slapduel" --resources "$root/resources" "$@"
