#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# swift.sh start|stop FOLDER [WORKERS]: a private OpenStack Swift with its
# S3 API (s3api) for the archive's tests and benchmarks, on loopback ports
# of its own, everything it keeps in FOLDER: its configuration and rings
# (swift_dir, so that the package's /etc/swift stays untouched), one
# device, its logs and a memcached for tempauth's tokens. start returns
# once an object has been stored through it, and leaves in FOLDER:
#   endpoint     the S3 endpoint, http://127.0.0.1:PORT
#   credentials  its access key and secret on two lines (chmod 600)
#   bucket       a bucket made for the tests: name each object under a
#                prefix of its own
#   *.pid        each server's process, the leader of its process group
# Each server calls setsid(), so stop signals each group, which reaches its
# workers, and removes FOLDER. WORKERS (default 1) is each server's number
# of worker processes.
set -eu
folder=$2
workers=${3:-1}
python=/usr/bin/python3
for server in proxy account container object; do
  [ -x /usr/bin/swift-$server-server ] ||
    { echo "swift.sh: swift-$server-server is not installed" >&2; exit 1; }
done
command -v memcached >/dev/null || { echo "swift.sh: memcached is not installed" >&2; exit 1; }

stop() {
  for pidfile in "$folder"/*.pid; do
    [ -f "$pidfile" ] || continue
    pid=$(cat "$pidfile")
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  done
  for pidfile in "$folder"/*.pid; do
    [ -f "$pidfile" ] || continue
    pid=$(cat "$pidfile")
    tries=0
    while kill -0 "$pid" 2>/dev/null && [ $tries -lt 50 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
    kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
  done
  rm -rf "$folder"
}

# Five free loopback ports: the proxy, account, container and object
# servers and memcached; a sixth, closed, takes the servers' UDP log lines.
free_ports() {
  "$python" - <<'EOF'
import socket
held = []
for _ in range(6):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    held.append(s)
print(" ".join(str(s.getsockname()[1]) for s in held))
EOF
}

write_server_conf() { # name port
  cat >"$folder/$1-server.conf" <<EOF
[DEFAULT]
bind_ip = 127.0.0.1
bind_port = $2
workers = $workers
user = $user
swift_dir = $folder
devices = $folder/devices
mount_check = false
log_udp_host = 127.0.0.1
log_udp_port = $log_port

[pipeline:main]
pipeline = $1-server

[app:$1-server]
use = egg:swift#$1

[$1-replicator]
[$1-updater]
[$1-auditor]
EOF
}

make_ring() { # name port
  (
    cd "$folder"
    swift-ring-builder "$1.builder" create 4 1 1 >/dev/null
    swift-ring-builder "$1.builder" add "r1z1-127.0.0.1:$2/d1" 1 >/dev/null
    swift-ring-builder "$1.builder" rebalance >/dev/null 2>&1 || true
    [ -f "$1.ring.gz" ] || { echo "swift.sh: cannot make the $1 ring" >&2; exit 1; }
  )
}

start_server() { # name command...
  name=$1
  shift
  "$@" >"$folder/$name.log" 2>&1 &
  echo $! >"$folder/$name.pid"
}

case $1 in
start)
  stop
  mkdir -m 700 "$folder"
  mkdir -p "$folder/devices/d1"
  user=$(id -un)
  set -- start $(free_ports)
  proxy_port=$2 account_port=$3 container_port=$4 object_port=$5 memcached_port=$6 log_port=$7
  cat >"$folder/swift.conf" <<EOF
[swift-hash]
swift_hash_path_suffix = e1archive-tests
swift_hash_path_prefix = e1archive-tests

[storage-policy:0]
name = only
default = yes
EOF
  write_server_conf account "$account_port"
  write_server_conf container "$container_port"
  write_server_conf object "$object_port"
  cat >"$folder/proxy-server.conf" <<EOF
[DEFAULT]
bind_ip = 127.0.0.1
bind_port = $proxy_port
workers = $workers
user = $user
swift_dir = $folder
log_udp_host = 127.0.0.1
log_udp_port = $log_port

[pipeline:main]
pipeline = catch_errors gatekeeper healthcheck proxy-logging cache listing_formats s3api tempauth proxy-logging proxy-server

[app:proxy-server]
use = egg:swift#proxy
account_autocreate = true

[filter:s3api]
use = egg:swift#s3api
location = us-east-1

[filter:tempauth]
use = egg:swift#tempauth
user_e1archive_tests = secret-of-the-tests .admin

[filter:catch_errors]
use = egg:swift#catch_errors

[filter:gatekeeper]
use = egg:swift#gatekeeper

[filter:healthcheck]
use = egg:swift#healthcheck

[filter:proxy-logging]
use = egg:swift#proxy_logging

[filter:cache]
use = egg:swift#memcache
memcache_servers = 127.0.0.1:$memcached_port

[filter:listing_formats]
use = egg:swift#listing_formats
EOF
  for ring in account container object; do
    eval "make_ring $ring \$${ring}_port"
  done
  start_server memcached memcached -l 127.0.0.1 -p "$memcached_port" -U 0 -u "$user" -m 16
  for server in account container object proxy; do
    start_server $server "$python" /usr/bin/swift-$server-server "$folder/$server-server.conf" -v
  done
  echo "http://127.0.0.1:$proxy_port" >"$folder/endpoint"
  (umask 077 && printf 'e1archive:tests\nsecret-of-the-tests\n' >"$folder/credentials")
  echo "e1archive-tests" >"$folder/bucket"
  # Ready once a container (the tests' bucket) and an object in it are
  # stored through the proxy with tempauth's token.
  "$python" - "$proxy_port" <<'EOF' || { tail -n 20 "$folder"/*.log >&2; stop; exit 1; }
import sys, time, urllib.request, urllib.error
base = "http://127.0.0.1:%s" % sys.argv[1]
def request(method, path, headers, body=None):
    call = urllib.request.Request(base + path, data=body, method=method, headers=headers)
    with urllib.request.urlopen(call, timeout=5) as answer:
        return answer.headers
deadline = time.monotonic() + 60
while True:
    try:
        token = request("GET", "/auth/v1.0", {"X-Auth-User": "e1archive:tests",
                                              "X-Auth-Key": "secret-of-the-tests"})["X-Auth-Token"]
        auth = {"X-Auth-Token": token}
        request("PUT", "/v1/AUTH_e1archive/e1archive-tests", auth)
        request("PUT", "/v1/AUTH_e1archive/e1archive-tests/ready", auth, b"ready")
        break
    except (urllib.error.URLError, ConnectionError, OSError) as error:
        if time.monotonic() > deadline:
            sys.exit("swift.sh: Swift did not start: %s" % error)
        time.sleep(0.1)
EOF
  ;;
stop)
  stop
  ;;
*)
  echo "usage: swift.sh start|stop FOLDER [WORKERS]" >&2
  exit 2
  ;;
esac
