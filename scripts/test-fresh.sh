#!/usr/bin/env bash
# Follows the README on a freshly made Debian 12 root file system, as a new user's machine has it:
# nothing but apt, no package lists. The committed tree (HEAD, copied with `git archive`; changes
# not committed are left out) goes to /root/visor there, and as root it runs
#   ./scripts/test.sh      install, build, and run every test
#   ./scripts/demo.sh      under a private Xvfb display, until it has run Visor for a while
#   ./scripts/package.sh   the Debian package and its lintian check, then installs and removes it
# and checks that the tests left nothing in the home but the tree. Catches a step that works only
# where a package happens to be installed already.
#
#   scripts/test-fresh.sh [COMMAND...]   runs COMMAND in the tree instead of all of the above
#
# Needs root (mmdebstrap, chroot, mounts); installs mmdebstrap when it is missing. Everything
# runs in a mount and process namespace of its own: when it ends, whatever way, its mounts and
# processes go with it, and the root file system is removed.
set -euo pipefail
root_of_tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "test-fresh: needs root (mmdebstrap, chroot, mounts)" >&2; exit 2; }

if ! command -v mmdebstrap >/dev/null; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends mmdebstrap
fi

fresh=$(mktemp -d /var/tmp/visor-fresh.XXXXXX)
cleanup() {
  # The namespace took its mounts along; a mount still here would be a bug, never something to
  # delete through.
  if grep -q " $fresh/" /proc/self/mounts; then
    echo "test-fresh: mounts left under $fresh, not removed" >&2
    return
  fi
  rm -rf --one-file-system "$fresh"
}
trap cleanup EXIT

echo "test-fresh: making a Debian 12 root in $fresh" >&2
# The apt variant: Essential packages and apt. mmdebstrap removes the package lists it used.
mmdebstrap --quiet --variant=apt bookworm "$fresh"
# What the installer of a machine writes and the bare root lacks: a name server, and the names of
# this host (localhost) for the tests' broker.
cp /etc/resolv.conf "$fresh/etc/resolv.conf"
printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$fresh/etc/hosts"
mkdir "$fresh/root/visor"
git -C "$root_of_tree" archive HEAD | tar -C "$fresh/root/visor" -xf -

# What runs inside, as root in /root/visor.
if [ $# -gt 0 ]; then
  inside=$(printf '%q ' "$@")
else
  inside=$(cat <<'EOF'
set -euo pipefail
step() { echo "test-fresh: $* (from $(date -u +%T))"; }
# Installing the packages makes a ~/.ssh (a package's own set-up): the home is looked at after
# them, so that what the tests leave there stands out.
step ./scripts/install-packages.sh
./scripts/install-packages.sh
before=$(cd /root && find . -path ./visor -prune -o -print | sort)

step ./scripts/test.sh
./scripts/test.sh
# The tests kept to their own home in the build tree: checked right after them, before the later
# steps install and run other programs.
after=$(cd /root && find . -path ./visor -prune -o -print | sort)
new=$(comm -13 <(echo "$before") <(echo "$after"))
[ -z "$new" ] || { echo "test-fresh: the tests wrote into the home: $new" >&2; exit 1; }

step ./scripts/demo.sh
# Xvfb chooses its display and says which on descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 3>/tmp/display &
xvfb=$!
for _ in $(seq 300); do [ -s /tmp/display ] && break; sleep 0.1; done
status=0
# timeout signals its whole process group: demo.sh, plcsim and Visor.
DISPLAY=":$(head -1 /tmp/display)" timeout 60 ./scripts/demo.sh >/tmp/demo.log 2>&1 || status=$?
kill "$xvfb"
cat /tmp/demo.log
# Still running when the time was up (124), after it said where the controller is.
[ "$status" -eq 124 ] && grep -q "^demo: simulated controller on /dev/pts/" /tmp/demo.log ||
  { echo "test-fresh: demo.sh ended with status $status" >&2; exit 1; }

step ./scripts/package.sh
./scripts/package.sh
step "the package installed, its service enabled, the package removed"
apt-get install -y -q ./build-package/visor_*.deb
visor --help >/dev/null
systemctl enable visor-headless
# A chroot runs no systemd: what the maintainer scripts ask of a running one is recorded by a
# stand-in for deb-systemd-invoke (dpkg runs them with a PATH of its own, so it takes the place
# of the real one for the removal).
mkdir -p /run/systemd/system
mv /usr/bin/deb-systemd-invoke /usr/bin/deb-systemd-invoke.real
printf '#!/bin/sh\necho "$*" >>/tmp/invoked\n' >/usr/bin/deb-systemd-invoke
chmod 755 /usr/bin/deb-systemd-invoke
apt-get remove -y -q visor
mv /usr/bin/deb-systemd-invoke.real /usr/bin/deb-systemd-invoke
rmdir /run/systemd/system
if [ -e /usr/bin/visor ]; then echo "test-fresh: visor still there after its removal" >&2; exit 1; fi
grep -qx "stop visor-headless.service" /tmp/invoked ||
  { echo "test-fresh: the removal did not stop the service" >&2; exit 1; }
if [ -e /etc/systemd/system/multi-user.target.wants/visor-headless.service ] ||
   [ -L /etc/systemd/system/multi-user.target.wants/visor-headless.service ]; then
  echo "test-fresh: the removal left the service enabled" >&2; exit 1
fi
step done
EOF
  )
fi

start=$(date +%s)
status=0
# A mount namespace of its own (private: nothing propagates back to this machine) and a process
# namespace whose first process is the shell below: when it ends, every process started inside
# ends with it.
unshare --mount --propagation private --pid --fork -- /bin/bash -c '
  set -euo pipefail
  fresh=$1; inside=$2
  mount -t proc proc "$fresh/proc"
  mount --bind /sys "$fresh/sys"
  # A /dev of its own: the usual devices, and pseudo-terminals numbered apart from this machine'"'"'s.
  mount -t tmpfs -o mode=755,nosuid tmpfs "$fresh/dev"
  for device in null zero full random urandom tty; do
    touch "$fresh/dev/$device"
    mount --bind "/dev/$device" "$fresh/dev/$device"
  done
  mkdir "$fresh/dev/pts" "$fresh/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$fresh/dev/pts"
  ln -s pts/ptmx "$fresh/dev/ptmx"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$fresh/dev/shm"
  ln -s /proc/self/fd "$fresh/dev/fd"
  for n in 0 1 2; do ln -s "/proc/self/fd/$n" "$fresh/dev/$(echo stdin stdout stderr | cut -d" " -f$((n + 1)))"; done
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$fresh/tmp"
  exec chroot "$fresh" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/visor && $inside"
' test-fresh "$fresh" "$inside" || status=$?
echo "test-fresh: ended with status $status after $(($(date +%s) - start)) s" >&2
exit "$status"
