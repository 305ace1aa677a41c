#!/usr/bin/env bash
# Installing Barsmith as a desktop application: `make install` into a staging
# DESTDIR (file list, the desktop entry and metainfo through their validators,
# the icons, the installed program), the window's class against the desktop
# entry, the web process extension the installed program loads, `make
# uninstall`, and the Debian package from `make package` (installed
# and removed with apt-get when run as root).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build}
app_id=io.barsmith.Barsmith
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
[[ -n "$version" ]] || { echo "no project version in $build/CMakeCache.txt: run 'make build' first" >&2; exit 1; }

work=$(mktemp -d)
# These tests install too: keep the record of a real `make install` intact, and
# start from an empty one.
manifest="$build/installed-files.txt"
saved=()
for file in "$manifest" "$build/install_manifest.txt"; do
  if [[ -f "$file" ]]; then mv "$file" "$work/"; saved+=("$file"); fi
done
restore() {
  rm -f "$manifest" "$build/install_manifest.txt"
  for file in "${saved[@]}"; do mv "$work/$(basename "$file")" "$file"; done
  rm -rf "$work"
}
trap restore EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }
make_quiet() { make --no-print-directory BUILD_DIR="$build" "$@" >"$work/make.log" 2>&1 || { cat "$work/make.log" >&2; fail "make $*"; }; }
# Files and links below a folder, relative to it, sorted.
files_below() { (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort); }

# What an install holds below its prefix: the program, the desktop entry, the
# metainfo, the web process extension, the copyright file, and the icon at
# every size icons/ has plus the scalable one.
expected_files() {
  {
    echo bin/barsmith
    echo "$libdir/barsmith/web-extensions/libbarsmith-web-extension.so"
    echo "share/applications/$app_id.desktop"
    echo "share/metainfo/$app_id.metainfo.xml"
    echo share/doc/barsmith/copyright
    echo "share/icons/hicolor/scalable/apps/$app_id.svg"
    for png in icons/barsmith-*.png; do
      size=${png#icons/barsmith-}
      size=${size%.png}
      echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    done
  } | sed "s|^|$1|" | LC_ALL=C sort
}

step "make install into a staging DESTDIR (default PREFIX /usr/local)"
root="$work/root"
make_quiet install DESTDIR="$root"
diff -u <(expected_files usr/local/) <(files_below "$root") || fail "installed files differ from the expected list"
diff -u <(expected_files "$root/usr/local/") <(LC_ALL=C sort "$manifest") || fail "installed-files.txt differs from the installed files"
[[ -x "$root/usr/local/bin/barsmith" ]] || fail "bin/barsmith is not executable"

step "validators: desktop-file-validate, appstreamcli validate --no-net"
share="$root/usr/local/share"
desktop="$share/applications/$app_id.desktop"
metainfo="$share/metainfo/$app_id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

step "desktop entry and metainfo name the application id and version"
entry_value() { sed -n "s/^$1=//p" "$desktop"; }
[[ "$(entry_value Exec)" == barsmith ]] || fail "Exec is not 'barsmith'"
[[ "$(entry_value Icon)" == "$app_id" ]] || fail "Icon is not the application id"
[[ "$(entry_value StartupWMClass)" == "$app_id" ]] || fail "StartupWMClass is not the application id"
[[ "$(entry_value Categories)" == "AudioVideo;Video;" ]] || fail "Categories are not AudioVideo;Video;"
python3 - "$metainfo" "$app_id" "$version" <<'PY' || fail "metainfo content"
import sys
import xml.etree.ElementTree as ET
path, app_id, version = sys.argv[1:]
root = ET.parse(path).getroot()
checks = {
    'id is the application id': root.findtext('id') == app_id,
    'launchable is the desktop entry': root.findtext("launchable[@type='desktop-id']") == app_id + '.desktop',
    'name': root.findtext('name') == 'Barsmith',
    'summary': bool(root.findtext('summary')),
    'description': root.find('description') is not None and len(root.find('description')) > 0,
    'categories AudioVideo and Video': [c.text for c in root.iter('category')] == ['AudioVideo', 'Video'],
    'OARS content rating': (root.find('content_rating') is not None
                            and root.find('content_rating').get('type', '').startswith('oars-')),
    'newest release is the program version': [r.get('version') for r in root.iter('release')][:1] == [version],
}
failed = [name for name, ok in checks.items() if not ok]
for name in failed:
    print('metainfo: ' + name + ' is wrong', file=sys.stderr)
sys.exit(1 if failed else 0)
PY

step "icons: each PNG is the size of its folder, the SVG is a square drawing"
python3 - "$share/icons/hicolor" "$app_id" <<'PY' || fail "icons"
import pathlib, struct, sys
import xml.etree.ElementTree as ET
base, app_id = pathlib.Path(sys.argv[1]), sys.argv[2]
ok = True
for png in sorted(base.glob(f'*x*/apps/{app_id}.png')):
    data = png.read_bytes()
    width, height = struct.unpack('>II', data[16:24])
    want = png.parent.parent.name
    if not data.startswith(b'\x89PNG\r\n\x1a\n') or f'{width}x{height}' != want:
        print(f'{png}: {width}x{height}, expected {want}', file=sys.stderr)
        ok = False
svg = ET.parse(base / 'scalable/apps' / f'{app_id}.svg').getroot()
view = svg.get('viewBox', '').split()
if svg.tag != '{http://www.w3.org/2000/svg}svg' or len(view) != 4 or view[2] != view[3]:
    print('the scalable icon is not a square SVG drawing', file=sys.stderr)
    ok = False
sys.exit(0 if ok else 1)
PY

step "the installed program answers --version without a display"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/local/bin/barsmith" --version) || fail "--version exited with $?"
[[ "$out" == "Barsmith $version" ]] || fail "--version printed '$out'"

step "the window's class is the application id (the shell matches it to the desktop entry)"
XDG_DATA_HOME="$work/xdg-data" XDG_CACHE_HOME="$work/xdg-cache" \
  bash scripts/with-xvfb.sh bash tests/install/window_class.sh "$root/usr/local/bin/barsmith" "$app_id"

step "the installed program loads its web process extension from below its prefix"
bash scripts/with-xvfb.sh npx tsx tests/install/web_extension.ts "$root/usr/local/bin/barsmith" || fail "web extension of the installed program"

step "make uninstall removes exactly what was installed"
neighbour="$share/applications/other.desktop"
echo "[Desktop Entry]" >"$neighbour"
make_quiet uninstall
[[ "$(files_below "$root")" == usr/local/share/applications/other.desktop ]] \
  || fail "after uninstall: $(files_below "$root" | tr '\n' ' ')"
[[ ! -e "$manifest" ]] || fail "installed-files.txt is still there after uninstall"

step "PREFIX is honoured"
make_quiet install DESTDIR="$work/opt" PREFIX=/opt/barsmith
diff -u <(expected_files opt/barsmith/) <(files_below "$work/opt") || fail "PREFIX=/opt/barsmith"
make_quiet uninstall
[[ -z "$(files_below "$work/opt")" ]] || fail "files left after uninstalling PREFIX=/opt/barsmith"

step "make package builds barsmith_${version}_*.deb"
rm -f "$build"/package/barsmith_*.deb
make_quiet package
debs=("$build"/package/barsmith_"${version}"_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "expected one .deb in $build/package, found: ${debs[*]}"
deb=$(realpath "${debs[0]}")
[[ "$(dpkg-deb -f "$deb" Package)" == barsmith && "$(dpkg-deb -f "$deb" Version)" == "$version" ]] \
  || fail "package name or version"
diff -u <(expected_files usr/) <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '/$' | LC_ALL=C sort) \
  || fail "packaged files differ from the expected list"

step "the package depends on what the program needs at run time, and nothing for building or tests"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
mapfile -t names < <(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep -v '^$')
for wanted in libwebkit2gtk-4.1-0 gstreamer1.0-plugins-bad fonts-liberation fonts-dejavu-core; do
  printf '%s\n' "${names[@]}" | grep -qx -- "$wanted" || fail "Depends lacks $wanted"
done
for name in "${names[@]}"; do
  case "$name" in
    *-dev | build-essential | cmake | pkg-config | brotli | nodejs | npm | xvfb | xauth | xdotool | x11-utils \
      | webkit2gtk-driver | chromium | ffmpeg | unzip | python3 | desktop-file-utils | appstream | googletest)
      fail "Depends names the build or test package $name" ;;
  esac
done

if ((EUID != 0)); then
  echo "SKIP: installing the .deb with apt-get needs root (run as root, as CI does, to test it)"
  exit 0
fi

step "apt-get install the .deb, run barsmith from PATH, dpkg -L, apt-get remove"
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"; }
apt_get install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install $deb"; }
removed=false
remove_package() { $removed || apt_get remove barsmith >"$work/apt.log" 2>&1 || cat "$work/apt.log" >&2; removed=true; }
trap 'remove_package; restore' EXIT
[[ "$(command -v barsmith)" == /usr/bin/barsmith ]] || fail "barsmith on PATH is '$(command -v barsmith)'"
out=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY barsmith --version) || fail "barsmith --version from PATH"
[[ "$out" == "Barsmith $version" ]] || fail "barsmith --version printed '$out'"
listed=$(dpkg -L barsmith)
for path in /usr/bin/barsmith "/usr/share/applications/$app_id.desktop" "/usr/share/metainfo/$app_id.metainfo.xml" \
  "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" "/usr/share/icons/hicolor/256x256/apps/$app_id.png"; do
  grep -qx -- "$path" <<<"$listed" || fail "dpkg -L barsmith lacks $path"
done
desktop-file-validate "/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate of the packaged entry"
bash scripts/with-xvfb.sh npx tsx tests/install/web_extension.ts /usr/bin/barsmith || fail "web extension of the packaged program"
remove_package
[[ "$(dpkg-query -W -f='${Status}' barsmith 2>/dev/null || true)" != "install ok installed" ]] || fail "barsmith still installed"
[[ ! -e /usr/bin/barsmith && ! -e "/usr/share/applications/$app_id.desktop" ]] || fail "files left after apt-get remove"
echo "install tests passed"
