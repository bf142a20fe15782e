#!/usr/bin/env bash
# The designer's balance curve as a picture: builds the game if needed, plays the curve and
# draws it. Arguments go to the game; without any it plays 200 players per skill over 8
# levels from the default save. Examples:
#   scripts/balance.sh
#   scripts/balance.sh --balance 1000 --curve 5 --shopping all --seed 7
#   scripts/balance.sh --data-dir ~/.local/share/slapduel --balance 300 --curve 10
# The JSON and the PNG go to --json FILE (and FILE with .png), by default
# balance/curve-<date>.json under the current directory; the script prints where the picture is.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game="$root/build/bin/slapduel"
if [ ! -x "$game" ]; then
  "$root/scripts/setup.sh"
fi

args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  args=(--balance 200 --curve 8)
fi
json=""
for ((i = 0; i < ${#args[@]}; i++)); do
  if [ "${args[$i]}" = "--json" ] && [ $((i + 1)) -lt ${#args[@]} ]; then
    json="${args[$((i + 1))]}"
  fi
done
if [ -z "$json" ]; then
  mkdir -p balance
  json="balance/curve-$(date +%Y%m%d-%H%M%S).json"
  args+=(--json "$json")
fi

"$game" --headless "${args[@]}"
png="${json%.json}.png"
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" "$root/tools/balance/chart.py" "$json" "$png" >/dev/null
echo "balance: the picture is $(cd "$(dirname "$png")" && pwd)/$(basename "$png")"
