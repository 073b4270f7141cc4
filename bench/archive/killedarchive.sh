#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# killedarchive.sh BUILD [ROUNDS]: a site sends its calls and recordings
# while the archive's side is killed with SIGKILL, round after round, in
# turn PostgreSQL (its server and its backends) and e1archive, each then
# started again; at the end every call is in the archive exactly once, and
# every recording with its hash. Everything runs on loopback, in a folder
# of its own under /tmp, removed at the end.
set -eu
build=$1
rounds=${2:-6}
here=$(dirname "$0")
folder=$(mktemp -d /tmp/e1archive-killed.XXXXXX)
# The cluster belongs to the postgres user when this runs as root.
chmod 755 "$folder"
cluster=$folder/pg
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
port=$((20000 + $$ % 20000))
server="host=$cluster user=e1archive"
database="$server dbname=killed"
archive=
finish() {
  [ -z "$archive" ] || kill -9 "$archive" 2>/dev/null || true
  sh "$here/../../tests/archive/postgres.sh" stop "$cluster" || true
  rm -rf "$folder"
}
trap finish EXIT
as_owner() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
sql() { "$bin/psql" -At -h "$cluster" -U e1archive -d killed -c "$1"; }

sh "$here/../../tests/archive/postgres.sh" start "$cluster"
"$bin/createdb" -h "$cluster" -U e1archive killed
mkdir -p "$folder/recordings" "$folder/site"
"$build/bin/e1archive" --database "$database" --add-site Recife >"$folder/site/token"
chmod 600 "$folder/site/token"

# 240 calls on the 30 channels, each recorded, 20 s apart per channel.
{
  echo '{"start": "2026-12-14T09:00:00Z", "calls": ['
  i=0
  while [ $i -lt 240 ]; do
    [ $i -eq 0 ] || echo ','
    printf '{"channel": %d, "direction": "incoming", "at": %d.1, "ani": "8133%06d", "dnis": "2000", "ring": 0.5, "hold": 12, "callerAudio": {"type": "tone", "frequency": 700}}' \
      $((i % 30 + 1)) $((i / 30 * 20)) $i
    i=$((i + 1))
  done
  echo ']}'
} >"$folder/site/calls.json"
"$build/bin/e1decode" --write-capture "$folder/site/calls.json" "$folder/site/trunk.e1cap" >/dev/null

serve() {
  "$build/bin/e1archive" --database "$database" --listen "127.0.0.1:$port" \
    --recordings "$folder/recordings" 2>>"$folder/archive.log" &
  archive=$!
  sleep 1
}
send() {
  "$build/bin/e1decode" --record "$folder/site/rec" --store "$folder/site/calls.db" \
    --archive "http://127.0.0.1:$port" --archive-token-file "$folder/site/token" \
    "$folder/site/trunk.e1cap" >/dev/null 2>>"$folder/site.log" &
  sender=$!
}
killPostgres() {
  postmaster=$(head -n 1 "$cluster/data/postmaster.pid")
  children=$(ps -o pid= --ppid "$postmaster" | tr '\n' ' ')
  kill -9 "$postmaster" $children
  while kill -0 "$postmaster" 2>/dev/null; do sleep 0.1; done
  sleep 1
  as_owner "$bin/pg_ctl" start -D "$cluster/data" -w -l "$cluster/server.log" \
    -o "-c listen_addresses='' -c unix_socket_directories='$cluster'" >/dev/null
}

serve
round=1
started=$(date +%s)
while [ $round -le "$rounds" ]; do
  send
  # Somewhere within the first seconds of sending.
  sleep "0.$(( ($$ + round * 37) % 9 + 1 ))"
  if [ $((round % 2)) -eq 1 ]; then
    echo "round $round: PostgreSQL killed with SIGKILL, started again"
    killPostgres
  else
    echo "round $round: e1archive killed with SIGKILL, started again"
    kill -9 "$archive"
    wait "$archive" 2>/dev/null || true
    serve
  fi
  wait "$sender" || true
  round=$((round + 1))
done
# What waits goes on the next runs.
tries=0
while [ "$(sql "SELECT count(*) FROM calls WHERE recording_received IS NOT NULL")" != 240 ] &&
  [ $tries -lt 10 ]; do
  send
  wait "$sender" || true
  tries=$((tries + 1))
done
echo "sent in $(( $(date +%s) - started )) s, with $tries runs after the rounds;" \
  "the site saw sending stop $(grep -c 'sending to the archive stopped' "$folder/site.log" || true) times"

calls=$(sql "SELECT count(*) FROM calls")
distinct=$(sql "SELECT count(DISTINCT (site, id)) FROM calls")
kept=$(sql "SELECT count(*) FROM calls WHERE recording_received IS NOT NULL")
matching=0
for row in $(sql "SELECT archive_id || ':' || recording_sha256 FROM calls WHERE recording_received IS NOT NULL"); do
  id=${row%%:*}
  [ "$(sha256sum "$folder/recordings/$id.wav" | cut -d ' ' -f 1)" = "${row#*:}" ] && matching=$((matching + 1))
done
files=$(find "$folder/recordings" -type f | wc -l)
echo "calls in the archive: $calls ($distinct distinct), recordings kept: $kept, of their hash: $matching, files: $files"
[ "$calls" -eq 240 ] && [ "$distinct" -eq 240 ] && [ "$kept" -eq 240 ] && [ "$matching" -eq 240 ] &&
  [ "$files" -eq 240 ] || { echo "killedarchive: something was lost or kept twice" >&2; exit 1; }
echo "nothing lost, nothing twice"
