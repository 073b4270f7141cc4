#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# audiosink.sh start|stop FOLDER: a PulseAudio daemon with one null sink,
# its socket in FOLDER/pulse (the tests' XDG_RUNTIME_DIR), so that Qt
# Multimedia has an audio output on a machine without a sound card. Its
# process is the one named in FOLDER/pulse/pid: stop ends only that one.
set -eu
folder=$2
export XDG_RUNTIME_DIR="$folder"
export HOME="$folder"
case $1 in
start)
  mkdir -p "$folder"
  chmod 700 "$folder"
  pulseaudio --check 2>/dev/null && pulseaudio --kill
  pulseaudio --daemonize=yes --exit-idle-time=-1 --no-cpu-limit -n --use-pid-file=yes \
    --load="module-null-sink sink_name=e1logger_tests" \
    --load="module-native-protocol-unix auth-anonymous=1" \
    --log-target="file:$folder/pulseaudio.log"
  tries=0
  until pulseaudio --check 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "audiosink: PulseAudio did not start" >&2; exit 1; }
    sleep 0.1
  done
  ;;
stop)
  pulseaudio --check 2>/dev/null && pulseaudio --kill
  exit 0
  ;;
*)
  echo "usage: audiosink.sh start|stop FOLDER" >&2
  exit 2
  ;;
esac
