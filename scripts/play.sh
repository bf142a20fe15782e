#!/usr/bin/env bash
# Builds the game (installing what is missing), starts the demo studio's products server on a
# free loopback port and runs the game in a window against it; the server stops when the game
# exits. Extra arguments go to the game, e.g. scripts/play.sh --size 720x1280
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"

game="$root/build/bin/slapduel"
server="$root/build/bin/slapduel-server"
work=$(mktemp -d "${TMPDIR:-/tmp}/slapduel-play.XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

"$server" demo --db "$work/studio.db" --ads-root "$work/ads" --resources "$root/resources" >/dev/null
token=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
"$server" serve --db "$work/studio.db" --ads-root "$work/ads" --listen 127.0.0.1:0 --admin-token "$token" \
  >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
url=""
for _ in $(seq 200); do
  line=$(head -n 1 "$work/server.out" 2>/dev/null || true)
  case "$line" in
    "listening on "*) url=${line#listening on }; break ;;
  esac
  if ! kill -0 "$server_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ -z "$url" ]; then
  echo "play: the demo server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
echo "play: demo studio server at $url (dashboard: $url/dashboard?token=$token)"

server_args=()
if "$game" --help 2>&1 | grep -q -- '--server'; then
  server_args=(--server "$url")
else
  echo "play: this build of the game does not take --server yet; it plays offline"
fi
rc=0
"$game" --resources "$root/resources" "${server_args[@]}" "$@" || rc=$?
exit "$rc"
