#!/usr/bin/env bash
# Makes the README's pictures with no hardware: builds what is missing, starts the simulated
# controller on a pseudo-terminal and Visor with the demo settings on a private Xvfb display, then
# drives it with xdotool: "Recibir" for the main window with live panels, and the trend graph with
# two curves on moving values, bound and ticked in "Seteos gráficos" by clicks at the controls'
# places. Writes docs/main-window.png and docs/trend-graph.png.
#   scripts/screenshots.sh [seconds of recording for the graph, 70 by default]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
docs="$root/docs"
record_seconds=${1:-70}

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || bash "$root/scripts/install-packages.sh"
done
if [ ! -e "$build/build.ninja" ]; then
  bash "$root/scripts/install-packages.sh"
  cmake -S "$root" -B "$build" -G Ninja
fi
ninja -C "$build" visor plcsim demo_settings

# A private copy of the program: its settings file lives beside it.
work=$(mktemp -d /tmp/visor-screenshots-XXXXXX)
cp "$build/visor" "$work/visor"
"$build/tools/demo_settings/demo_settings" "$work/visor.ini"

xvfb_pid="" plcsim_pid="" visor_pid=""
cleanup() {
  for pid in $visor_pid $plcsim_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb chooses a free display itself and writes its number to the file on descriptor 3 once it
# takes clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 3>"$work/display" &
xvfb_pid=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

coproc PLCSIM { exec "$build/tools/plcsim/plcsim"; }
plcsim_pid=$PLCSIM_PID
pty=""
read -r -t 5 -u "${PLCSIM[0]}" pty || true
[ -n "$pty" ] || { echo "screenshots: plcsim did not start" >&2; exit 1; }

VISOR_COM2="$pty" "$work/visor" >/dev/null 2>&1 &
visor_pid=$!

# The window of the given title (a regular expression), once it shows. An accent is matched by
# ".": the desktop may be told the title in another encoding than the script's.
window() { xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }
# Clicks at a control's centre, given as its twips rectangle in the window.
click() {
  local win=$1 left=$2 top=$3 width=$4 height=$5
  xdotool mousemove --window "$win" $(((left + width / 2) / 15)) $(((top + height / 2) / 15)) click 1
  sleep 0.3
}
keys() {
  local win=$1
  shift
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  for k in "$@"; do xdotool key --clearmodifiers "$k"; sleep 0.3; done
}
# A box's text replaced and applied with Enter.
type_in() {
  local win=$1 text=$2
  shift 2
  click "$win" "$@"
  keys "$win" ctrl+a
  xdotool type --delay 50 "$text"
  keys "$win" Return
}
shot() {
  import -window "$1" "$2"
  echo "screenshots: $2"
}

main=$(window "Visor para Windows")
sleep 1

# The graph first, so that its curves start with the reading: linked to panel 1, a range of 100
# samples at a period the three panels' cycle can follow, curve 1 on item 0 (a counter), curve 2
# on item 2 (a slow sine), both drawn.
keys "$main" alt+a Right Right Right 1  # Gráfico > "Vinculado panel &1"
keys "$main" ctrl+g
graph=$(window "Gr.+fico")
click "$graph" 7440 60 915 555  # "&Seteos"
settings=$(window "Seteos gr.+ficos")
type_in "$settings" 100 780 1260 495 285   # txtX2
type_in "$settings" 0.5 2520 180 495 285   # txtTimeAdq
click "$settings" 60 2460 1815 315         # cbBind_1
keys "$settings" Down Down
click "$settings" 2160 2160 255 315        # chkCurvaEnabled_0
click "$settings" 2160 2460 255 315        # chkCurvaEnabled_1
click "$settings" 2760 4980 975 315        # "&Cerrar"

# "&Recibir"; the graph window steps off the screen while the main window is taken.
eval "$(xdotool getwindowgeometry --shell "$graph")"
xdotool windowmove --sync "$graph" 2000 0
keys "$main" alt+c r
sleep 6
mkdir -p "$docs"
shot "$main" "$docs/main-window.png"
xdotool windowmove --sync "$graph" "$X" "$Y"
xdotool windowraise "$graph"
sleep "$record_seconds"
shot "$graph" "$docs/trend-graph.png"
