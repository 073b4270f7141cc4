#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# check-archive-setup.sh DEB: the head office's first hour, on a throwaway
# copy of this machine. It installs the package DEB there, runs the set-up
# of docs/archive.md (its block ```sh setup) as written, line by line, then
# signs in to the archive it set up and has a site send it the calls of
# docs/examples/calls.json.
#
# The copy is an overlay of / in mount, network and process namespaces of
# its own (so it needs root): what the package, apt, PostgreSQL and the
# archive do there, users made, files written, ports opened, processes left,
# goes when it ends, and this machine is as it was. The copy has no systemd
# running: PostgreSQL's cluster is started as a boot would start it, and a
# stand-in for systemctl starts a unit as systemd would, from the unit's
# own lines (its user, environment, state folder, umask and command; its
# sandbox is not applied), after `systemctl enable` has enabled it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$here")

# The set-up's lines, in order: each line of the block ```sh setup of
# docs/archive.md, those ending in a backslash joined to the next.
setup_lines() {
  awk '
    /^```sh setup$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside && /^[[:space:]]*(#|$)/ { next }
    inside {
      if (sub(/\\$/, "")) { pending = pending $0; next }
      print pending $0; pending = ""
    }
  ' "$source/docs/archive.md"
}

# A stand-in for systemctl in the copy: `systemctl enable --now UNIT`
# enables the unit with the real systemctl, which works without a running
# systemd, then starts it as systemd would. Anything else is refused.
write_systemctl_stand_in() {
  cat >/usr/local/sbin/systemctl <<'END'
#!/usr/bin/env bash
set -euo pipefail
if [ "$#" -ne 3 ] || [ "$1" != enable ] || [ "$2" != --now ]; then
  echo "systemctl (the check's stand-in): only 'enable --now UNIT' is known, not: $*" >&2
  exit 1
fi
name=${3%.service}
unit=/usr/lib/systemd/system/$name.service
/usr/bin/systemctl enable "$name.service"
last() { sed -n "s/^$1=//p" "$unit" | tail -n 1; }
if [ "$(last DynamicUser)" = yes ]; then
  echo "systemctl (the check's stand-in): $unit has DynamicUser=yes, a user no one else can be" >&2
  exit 1
fi
user=$(last User)
group=$(last Group)
group=${group:-$(id -gn "$user")}
# Environment=, then EnvironmentFile= over it: KEY=VALUE, the value in
# double quotes or not.
declare -A environment=()
assign() {
  local line=$1
  line=${line#\"}
  line=${line%\"}
  local key=${line%%=*} value=${line#*=}
  value=${value#\"}
  value=${value%\"}
  environment[$key]=$value
}
while IFS= read -r line; do assign "$line"; done < <(sed -n 's/^Environment=//p' "$unit")
for file in $(sed -n 's/^EnvironmentFile=//p' "$unit"); do
  optional=${file#-}
  if [ -f "$optional" ]; then
    while IFS= read -r line; do
      case $line in '' | '#'* | ';'*) continue ;; esac
      assign "$line"
    done <"$optional"
  elif [ "$optional" = "$file" ]; then
    echo "systemctl (the check's stand-in): $file is missing" >&2
    exit 1
  fi
done
mode=$(last StateDirectoryMode)
for folder in $(last StateDirectory); do
  install -d -o "$user" -g "$group" -m "${mode:-0755}" "/var/lib/$folder"
done
# ExecStart=: each word, ${NAME} in it replaced by NAME's value, is one
# argument, and a word that is $NAME alone is its value's words (none when
# it is empty), as systemd reads them.
read -r -a words <<<"$(last ExecStart)"
command=()
for word in "${words[@]}"; do
  if [[ $word =~ ^\$([A-Za-z_][A-Za-z0-9_]*)$ ]]; then
    read -r -a split <<<"${environment[${BASH_REMATCH[1]}]-}"
    command+=("${split[@]}")
    continue
  fi
  while [[ $word =~ \$\{([A-Za-z_][A-Za-z0-9_]*)\} ]]; do
    word=${word/"${BASH_REMATCH[0]}"/"${environment[${BASH_REMATCH[1]}]-}"}
  done
  command+=("$word")
done
variables=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
for key in "${!environment[@]}"; do variables+=("$key=${environment[$key]}"); done
log=/var/log/$name.check.log
mask=$(last UMask)
umask "${mask:-0022}"
setsid runuser -u "$user" -g "$group" -- env -i "${variables[@]}" "${command[@]}" \
  </dev/null >>"$log" 2>&1 &
echo "$!" >"/run/$name.check.pid"
echo "systemctl (the check's stand-in): started $name as $user: ${command[*]}"
END
  chmod 755 /usr/local/sbin/systemctl
}

# PostgreSQL's clusters, started as a boot starts them; a machine whose
# postgresql made none gets the one it would have made.
start_postgresql() {
  systemd-tmpfiles --create postgresql-common.conf
  if [ -z "$(pg_lsclusters -h)" ]; then
    pg_createcluster "$(ls /usr/lib/postgresql | sort -V | tail -n 1)" main >/dev/null
  fi
  pg_lsclusters -h | while read -r version cluster _; do
    pg_ctlcluster "$version" "$cluster" start
  done
}

# Fails with the message.
fail() {
  echo "check-archive-setup: $*" >&2
  exit 1
}

# The answer's status of an HTTP request to the archive, its body in
# $work/body and its headers in $work/headers.
request() {
  curl -sS -o "$work/body" -D "$work/headers" -w '%{http_code}' "$@"
}

# In the copy: installs the package, sets the archive up by the page's
# block, and uses it.
in_copy() {
  local deb=$1
  work=$(mktemp -d)
  # The copy has no network: apt is left with this machine's own packages,
  # so that installing one it has is nothing to do, as on a machine whose
  # package lists are those it installed from.
  rm -f /var/lib/apt/lists/*_Packages* /var/lib/apt/lists/*Release* /var/cache/apt/*.bin
  echo "Installing $deb with apt, as the README says"
  DEBIAN_FRONTEND=noninteractive apt-get install --yes -qq "$deb" </dev/null >/dev/null
  getent passwd e1archive >/dev/null || fail "the package made no user e1archive"
  [ -d /etc/e1logger ] || fail "the package made no folder /etc/e1logger"
  start_postgresql
  write_systemctl_stand_in

  declare -A passwords=()
  local token="" line user
  while IFS= read -r line; do
    echo "\$ $line"
    if [[ $line =~ --add-user\ ([^ ]+) ]]; then
      user=${BASH_REMATCH[1]}
      passwords[$user]="$user: uma senha de teste"
      printf '%s\n' "${passwords[$user]}" | bash -c "$line" || fail "the set-up stopped at: $line"
    elif [[ $line == *--add-site* ]]; then
      token=$(bash -c "$line" </dev/null) || fail "the set-up stopped at: $line"
      [[ $token =~ ^[0-9a-f]{64}$ ]] || fail "--add-site printed \"$token\", not a token"
    else
      bash -c "$line" </dev/null || fail "the set-up stopped at: $line"
    fi
  done < <(setup_lines)
  [ -n "$token" ] && [ -n "${passwords[ana]-}" ] || fail "the set-up adds no site or no user ana"

  # The archive as its users and sites see it.
  local listen=127.0.0.1:8080 status
  if [ -f /etc/e1logger/archive.conf ]; then
    listen=$(sed -n 's/^LISTEN=//p' /etc/e1logger/archive.conf | tail -n 1)
  fi
  local archive="http://$listen"
  for _ in $(seq 100); do
    curl -s -o /dev/null "$archive/" && break
    sleep 0.1
  done
  status=$(request --data-urlencode user=ana --data-urlencode "password=${passwords[ana]}" \
    "$archive/login") || true
  [ "$status" = 303 ] || fail "ana's sign-in was answered $status: $(cat /var/log/e1archive.check.log)"
  local cookie
  cookie=$(sed -n 's/^[Ss]et-[Cc]ookie: \([^;]*\).*/\1/p' "$work/headers" | head -n 1)
  status=$(request -H "Cookie: $cookie" "$archive/api/me")
  [ "$status" = 200 ] && grep -q '"role": *"admin"' "$work/body" ||
    fail "ana's session was answered $status: $(cat "$work/body")"
  echo "ana signed in as an admin"

  # A site sends the ready call list's calls with its token.
  (umask 077 && printf '%s\n' "$token" >"$work/token")
  e1decode --write-capture /usr/share/doc/e1logger/examples/calls.json "$work/trunk.e1cap"
  e1decode --store "$work/Chamadas.db" --archive "$archive" --archive-token-file "$work/token" \
    "$work/trunk.e1cap" >/dev/null
  status=$(request -H "Cookie: $cookie" "$archive/api/calls")
  [ "$status" = 200 ] || fail "ana's search was answered $status: $(cat "$work/body")"
  for number in 4002 2125550000 4010; do
    grep -q "\"$number\"" "$work/body" || fail "the archive has no call to $number: $(cat "$work/body")"
  done
  if ! kill -0 "$(cat /run/e1archive.check.pid)" 2>/dev/null ||
    grep -qi 'permission denied' /var/log/e1archive.check.log; then
    fail "the archive stopped or was refused: $(cat /var/log/e1archive.check.log)"
  fi
  echo "The site Recife sent its calls, and ana finds them."
}

# In the namespaces: the overlay of /, and the copy entered.
in_namespaces() {
  local deb=$1 copy
  copy=$(mktemp -d)
  mount -t tmpfs tmpfs "$copy"
  mkdir "$copy/upper" "$copy/work" "$copy/root"
  mount -t overlay overlay -o "lowerdir=/,upperdir=$copy/upper,workdir=$copy/work" "$copy/root"
  mount -t proc proc "$copy/root/proc"
  mount --rbind /dev "$copy/root/dev"
  mount -t tmpfs tmpfs "$copy/root/run"
  mount -t tmpfs tmpfs "$copy/root/tmp"
  # The source tree and the package where they are, whatever holds them,
  # and read-only.
  local folder
  for folder in "$source" "$(dirname "$deb")"; do
    mkdir -p "$copy/root$folder"
    mount --bind "$folder" "$copy/root$folder"
    mount -o remount,bind,ro "$copy/root$folder"
  done
  ip link set lo up
  chroot "$copy/root" "$here/check-archive-setup.sh" --in-copy "$deb"
}

case ${1:-} in
--in-copy) in_copy "$2" ;;
--in-namespaces) in_namespaces "$2" ;;
-* | '')
  echo "usage: check-archive-setup.sh DEB" >&2
  exit 2
  ;;
*)
  deb=$(realpath "$1")
  [ "$(id -u)" -eq 0 ] || exec sudo "$0" "$deb"
  unshare --mount --net --pid --fork --propagation private "$0" --in-namespaces "$deb"
  ;;
esac
