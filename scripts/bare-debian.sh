#!/bin/sh
# Tries the README's two ways of building on a bare Debian, as a newcomer's machine is: a minimal
# system of this machine's release (debootstrap, variant minbase) gets a copy of this tree's files,
# and there, as its root with a plain environment:
#   scripts/run.sh must end serving the register's page, and
#   "Build Plim.exe alone" must leave build/windows/Plim.exe.
# Needs root and Debian's mirror; takes some minutes, mostly downloading and building, on 8 cores.
#   scripts/bare-debian.sh [folder]
# The system is made in the folder (default: a new one under /tmp); a folder that already holds one
# is set up again from its current state, so that a second try need not download it all again.
set -eu
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "scripts/bare-debian.sh: run it as root" >&2; exit 1; }
command -v debootstrap >/dev/null || apt-get install -y -qq --no-install-recommends debootstrap
root=${1:-$(mktemp -d /tmp/bare-debian.XXXXXX)}
. /etc/os-release
[ -x "$root/bin/sh" ] || debootstrap --variant=minbase "$VERSION_CODENAME" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
rm -rf "$root/src"
mkdir "$root/src"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$root/src"

# Runs $1 in the bare system, in /src: with a /proc of its own (in a mount namespace that ends with
# it), nothing of this machine's environment, and 8 cores, so that nproc says 8.
export enter='mount -t proc proc "$0/proc" && exec taskset -c 0-7 chroot "$0" /usr/bin/env -i \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 CMAKE_BUILD_PARALLEL_LEVEL=8 \
  sh -c "cd /src && $1"'

echo "== scripts/run.sh"
# run.sh installs, builds and then serves on the fixed port, which must not be this machine's: its
# first step (the installing) runs here with the network, and then run.sh as a whole in a network
# namespace of its own, where it finds everything installed, and must come to serve the page.
unshare -m sh -c "$enter" "$root" scripts/setup.sh
unshare -n sh -s "$root" <<'EOF'
set -eu
ip link set lo up
setsid unshare -m sh -c "$enter" "$1" scripts/run.sh &
register=$!
until curl -sf -o "$1/page.html" http://127.0.0.1:47938/; do
  kill -0 "$register" 2>/dev/null || { echo "scripts/run.sh ended without serving" >&2; exit 1; }
  sleep 2
done
kill -- "-$register"
grep -q 'data-app="DralenPlim"' "$1/page.html"
echo "== scripts/run.sh served the register's page"
EOF

echo "== Build Plim.exe alone"
unshare -m sh -c "$enter" "$root" 'scripts/setup.sh --windows &&
  cmake --preset windows -DPLIM_TESTS=OFF && cmake --build --preset windows && test -f build/windows/Plim.exe'
echo "== built build/windows/Plim.exe"
