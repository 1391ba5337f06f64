#!/usr/bin/env bash
# Builds the Debian package in release mode (programs, manual, icons; no
# tests), checks it with lintian and dpkg-deb, then installs it on this
# machine, starts the installed programs against the simulator, removes the
# package and checks that nothing of it is left.
#
#   bash scripts/package.sh [--no-install]
set -euo pipefail
cd "$(dirname "$0")/.."

install_check=1
if [ "${1:-}" = "--no-install" ]; then install_check=0; fi

bash scripts/setup.sh

build=build/pkg
# Debian's own compiler and linker flags: hardening, as lintian expects.
# Without -g: the programs are stripped anyway, and the build is quicker.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags=$(dpkg-buildflags --get CXXFLAGS | sed -e 's/^-g //' -e 's/ -g / /g' -e 's/ -g$//')
# Release, with Debian's -O2 in place of CMake's -O3.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DVZR40_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/vzr40-config_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/vzr40-config_*.deb)
echo "package: $deb"

dpkg-deb --info "$deb"
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
for path in \
  ./usr/lib/vzr40-config/vzr40-config ./usr/lib/vzr40-config/vzr40ctl ./usr/lib/vzr40-config/vzr40-sim \
  ./usr/lib/vzr40-config/Language.ENU ./usr/lib/vzr40-config/Language.CHS ./usr/lib/vzr40-config/KZConfig_VZR40.pdf \
  "./usr/bin/vzr40-config -> ../lib/vzr40-config/vzr40-config" \
  "./usr/bin/vzr40ctl -> ../lib/vzr40-config/vzr40ctl" \
  "./usr/bin/vzr40-sim -> ../lib/vzr40-config/vzr40-sim" \
  ./usr/share/applications/org.vzr40.Config.desktop ./usr/share/metainfo/org.vzr40.Config.metainfo.xml \
  ./usr/share/mime/packages/org.vzr40.Config.xml \
  ./usr/share/icons/hicolor/scalable/apps/vzr40-config.svg ./usr/share/icons/hicolor/256x256/apps/vzr40-config.png \
  ./usr/share/icons/hicolor/16x16/apps/vzr40-config.png \
  ./usr/share/man/man1/vzr40-config.1.gz ./usr/share/man/man1/vzr40ctl.1.gz ./usr/share/man/man1/vzr40-sim.1.gz \
  ./usr/share/doc/vzr40-config/copyright ./usr/share/doc/vzr40-config/changelog.gz; do
  if ! grep -qF -- " $path" <<<"$contents"; then
    echo "the package lacks $path" >&2
    exit 1
  fi
done
if grep -q 'Language\.' <<<"$contents" && [ "$(grep -c '/usr/lib/vzr40-config/Language\.' <<<"$contents")" -ne 12 ]; then
  echo "the package does not hold the twelve language files" >&2
  exit 1
fi

appstreamcli validate --no-net dist/org.vzr40.Config.metainfo.xml
desktop-file-validate dist/org.vzr40.Config.desktop
bash scripts/check_file_types.sh
for page in docs/man/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings" >&2
    exit 1
  fi
done

# lintian runs as a user of its own when started as root.
lintian --fail-on error --info --tag-display-limit 0 "$deb"
echo "lintian: no errors"

if [ "$install_check" = 0 ]; then
  exit 0
fi

# Install on this machine, try, remove, and check nothing is left. Only a
# machine without the package takes part: one that has it is left alone.
if dpkg-query -W -f='${Status}' vzr40-config 2>/dev/null | grep -q "install ok installed"; then
  echo "vzr40-config is installed already; the install check needs a machine without it" >&2
  exit 1
fi
work=$(mktemp -d)
sim_pid=""
installed=0
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  if [ "$installed" = 1 ]; then dpkg -r vzr40-config >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q --no-install-recommends "./$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; exit 1; }
installed=1
echo "installed: $(dpkg-query -W -f='${Package} ${Version} ${Status}' vzr40-config)"

export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" VZR40_PORT_DIR="$work/ports"
mkdir -p "$VZR40_PORT_DIR"
/usr/bin/vzr40-sim --port 1 </dev/null >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
  grep -q '^ready ' "$work/sim.log" && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q '^ready ' "$work/sim.log" || { cat "$work/sim.log" >&2; echo "the simulator did not start" >&2; exit 1; }

/usr/bin/vzr40ctl --port 1 probe >"$work/probe.txt"
grep -q '^serial: 0123456789$' "$work/probe.txt" || { cat "$work/probe.txt" >&2; exit 1; }

# The window program: up and shown, then up with the door station, holding
# the port (a second program is told it is busy).
VZR40_QUIT_WHEN_SHOWN=1 timeout 60 xvfb-run -a /usr/bin/vzr40-config >"$work/shown.txt" 2>&1
grep -q '^shown$' "$work/shown.txt" || { cat "$work/shown.txt" >&2; exit 1; }
cat >"$work/hold.sh" <<'EOF'
/usr/bin/vzr40-config >"$1/gui.log" 2>&1 &
gui=$!
held=1
for _ in $(seq 150); do
  if /usr/bin/vzr40ctl --port 1 --wait 1 probe 2>&1 | grep -q 'busy'; then held=0; break; fi
  kill -0 "$gui" 2>/dev/null || break
  sleep 0.2
done
kill -TERM "$gui" 2>/dev/null
wait "$gui" 2>/dev/null
exit "$held"
EOF
timeout 120 xvfb-run -a sh "$work/hold.sh" "$work" || { cat "$work/gui.log" >&2; echo "vzr40-config did not take the port" >&2; exit 1; }
test -f "$XDG_CONFIG_HOME/vzr40-config/Config.xml" || { echo "no Config.xml in the XDG folder" >&2; exit 1; }
# A double click in a file manager: the file type is known by its name, and
# the program is the one that opens it, with the file.
if [ -f /usr/share/mime/globs2 ]; then
  for type in application/x-vzr40-device:ddx application/x-vzr40-cards:acd; do
    grep -q ":${type%%:*}:\*\.${type##*:}$" /usr/share/mime/globs2 \
      || { echo "the installed file types do not know *.${type##*:}" >&2; exit 1; }
  done
fi
if [ -f /usr/share/applications/mimeinfo.cache ]; then
  grep -q '^application/x-vzr40-device=.*org\.vzr40\.Config\.desktop' /usr/share/applications/mimeinfo.cache \
    || { echo "the desktop does not open device files with vzr40-config" >&2; exit 1; }
fi
cp tests/data/windows_device.ddx "$work/site.ddx"
VZR40_QUIT_WHEN_SHOWN=1 timeout 60 xvfb-run -a /usr/bin/vzr40-config "$work/site.ddx" >"$work/opened.txt" 2>&1
grep -q '^shown$' "$work/opened.txt" || { cat "$work/opened.txt" >&2; exit 1; }
echo "the desktop knows *.ddx and *.acd and opens them with vzr40-config, which started with a device file"
echo "vzr40-config started from /usr/bin, showed its window and held COM1; Config.xml in \$XDG_CONFIG_HOME"

files=$(dpkg-query -L vzr40-config)
dpkg -r vzr40-config >/dev/null
installed=0
if dpkg-query -W -f='${Status}' vzr40-config 2>/dev/null | grep -qv "not-installed"; then
  echo "after dpkg -r: $(dpkg-query -W -f='${Status}' vzr40-config)" >&2
  exit 1
fi
left=""
while IFS= read -r path; do
  case "$path" in
    /usr/lib/vzr40-config* | /usr/bin/vzr40* | */vzr40-config* | */org.vzr40.Config* | */vzr40ctl* | */vzr40-sim*)
      if [ -e "$path" ] || [ -L "$path" ]; then left+="$path"$'\n'; fi ;;
  esac
done <<<"$files"
if [ -n "$left" ]; then
  printf 'left after dpkg -r:\n%s' "$left" >&2
  exit 1
fi
echo "removed with dpkg -r: nothing of the package is left"
