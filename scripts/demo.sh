# SPDX-License-Identifier: Apache-2.0
# A demonstration on a virtual display: drives the program with the mouse as
# an operator would, then summarises what it logged and recorded. It runs
# twice: simulated boards that also record their trunk to a capture, then a
# capture board that replays that capture in the same window.
# Sourced by run.sh; expects $bin, the folder of the built program.

run_demo() {
  local capture="$bin/demo-trunk.e1cap"
  local simulated="$bin/demo-simulated.json" replayed="$bin/demo-capture.json"
  rm -f "$capture"
  # The demonstration's simulated boards, recording board 1's trunk.
  sed '$d' "${AMBARO_CONFIG:-$PWD/scripts/demo-ambaro.json}" >"$simulated"
  sed -i '$s/$/,/' "$simulated"
  printf '  "record": "%s"\n}\n' "$capture" >>"$simulated"
  echo "Simulated boards, recording their trunk to $capture"
  AMBARO_CONFIG="$simulated" run_window demo-simulated.png
  if [ ! -s "$capture" ]; then
    echo "The capture was not written."
    return 1
  fi
  sed "s|@CAPTURE@|$capture|" scripts/demo-capture.json >"$replayed"
  echo
  echo "A capture board replaying $capture in the same window"
  AMBARO_CONFIG="$replayed" run_window demo-capture.png
}

# run_window SCREENSHOT: one session in the window; the screenshot is saved
# beside the program under that name.
run_window() {
  local screenshot=$1
  local display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  trap "kill $xvfb 2>/dev/null" RETURN
  export DISPLAY="$display"
  sleep 1

  local started
  started=$(date +%s)
  AMBARO_CONFIG="${AMBARO_CONFIG:-$PWD/scripts/demo-ambaro.json}" "$bin/e1logger" &
  local program=$!
  local window
  window=$(xdotool search --sync --name "Exemplo de Logger para placas Marandu E1" | head -n 1)

  # Buttons by their place in the window (centre of each).
  click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 1; }
  local inicia=(72 35) ativa=(72 63) desativa=(206 35) finaliza=(206 63) salvar=(300 111)

  echo "Clicking \"Inicia Ambaro\" and \"Ativa Logger\"..."
  click "${inicia[@]}"
  click "${ativa[@]}"
  echo "Watching a minute of traffic (five times faster than the trunk's own pace)..."
  sleep 60
  import -window root "$bin/$screenshot"
  echo "Clicking \"Salvar Log\", \"Desativa Logger\" and \"Finaliza Ambaro\", then closing..."
  click "${salvar[@]}"
  click "${desativa[@]}"
  click "${finaliza[@]}"
  # The window closes once the library is stopped, as the close button would.
  kill -TERM "$program"
  for _ in $(seq 20); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.5
  done
  if kill -0 "$program" 2>/dev/null; then
    echo "The window did not close; stopping the program."
    kill -KILL "$program"
  fi
  wait "$program" 2>/dev/null || true

  summarise_demo "$started" "$screenshot"
}

summarise_demo() {
  local started=$1 screenshot=$2
  local lines_in=$(($(wc -l <"$bin/Log_Entrantes.txt") - 1))
  local lines_out=$(($(wc -l <"$bin/Log_Saintes.txt") - 1))
  echo
  echo "Summary"
  echo "  status log:     $(wc -l <"$bin/Log.txt") lines"
  echo "  incoming calls: $lines_in"
  echo "  outgoing calls: $lines_out"
  echo "  recordings made:"
  local count=0 wav size
  while IFS= read -r wav; do
    size=$(stat -c %s "$wav")
    # PCM 16-bit mono at 8 kHz: 16000 bytes a second after a 44-byte header.
    printf '    %s  %d.%01d s\n' "${wav#"$bin"/}" $(((size - 44) / 16000)) $((((size - 44) % 16000) / 1600))
    count=$((count + 1))
  done < <(find "$bin" -name 'GLogger*.wav' -newermt "@$started" | sort)
  echo "    ($count in all)"
  echo
  echo "Files: $bin/Log.txt, Log_Entrantes.txt, Log_Saintes.txt; recordings in $bin/<hour>/;"
  echo "a screenshot of the window in $bin/$screenshot."
}
