#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# postgres.sh start|stop FOLDER: a private PostgreSQL cluster for the
# archive's tests, its data and its Unix socket in FOLDER, no TCP
# (listen_addresses is empty), its superuser e1archive trusted on the
# socket. initdb refuses root, so as root the cluster belongs to the
# postgres user the package creates. stop ends only the server of FOLDER
# and removes FOLDER.
set -eu
folder=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bin" ] || { echo "postgres.sh: PostgreSQL is not installed" >&2; exit 1; }
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}
stop() {
  if [ -f "$folder/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" stop -D "$folder/data" -m immediate -w >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
}
case $1 in
start)
  stop
  # A new folder, never one someone else made at that name meanwhile.
  mkdir -m 700 "$folder"
  [ "$(id -u)" -ne 0 ] || chown postgres: "$folder"
  as_owner "$bin/initdb" -D "$folder/data" -U e1archive --auth=trust --encoding=UTF8 \
    --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 ||
    { cat "$folder/initdb.log" >&2; exit 1; }
  as_owner "$bin/pg_ctl" start -D "$folder/data" -w -l "$folder/server.log" \
    -o "-c listen_addresses='' -c unix_socket_directories='$folder' -c fsync=off" >/dev/null ||
    { cat "$folder/server.log" >&2; exit 1; }
  ;;
stop)
  stop
  ;;
*)
  echo "usage: postgres.sh start|stop FOLDER" >&2
  exit 2
  ;;
esac
