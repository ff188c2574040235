#!/usr/bin/env bash
# Shows Visor working with no hardware: installs what is needed, builds, starts the simulated
# controller on a pseudo-terminal, and runs Visor with port 2 on it. Press "Recibir".
# Arguments are passed to plcsim (for example --verbose, or --plc 1@9600; see plcsim --help).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "demo: no display (DISPLAY is not set); run it from a desktop session" >&2
  exit 1
fi

bash "$root/scripts/install-packages.sh"
cmake -S "$root" -B "$build" -G Ninja
ninja -C "$build" visor plcsim demo_settings

# The program opens no port without a settings file; the demo's file selects port 2 at 4800,e,8,2.
if [ ! -e "$build/visor.ini" ]; then
  "$build/tools/demo_settings/demo_settings" "$build/visor.ini"
else
  echo "demo: keeping $build/visor.ini (remove it to start again from the demo settings)"
fi

coproc PLCSIM { exec "$build/tools/plcsim/plcsim" "$@"; }
plcsim_pid=$PLCSIM_PID
stop_plcsim() { kill "$plcsim_pid" 2>/dev/null || true; wait "$plcsim_pid" 2>/dev/null || true; }
trap stop_plcsim EXIT
pty=""
read -r -t 5 -u "${PLCSIM[0]}" pty || true
if [ -z "$pty" ]; then
  echo "demo: plcsim did not start" >&2
  exit 1
fi

export VISOR_COM2="$pty"
echo "demo: simulated controller on $pty (VISOR_COM2); controllers 1 and 2 at 4800, 7 at 9600 unless told otherwise."
echo "demo: press \"Recibir\" to start reading."
status=0
"$build/visor" || status=$?
exit $status
