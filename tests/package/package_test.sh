#!/usr/bin/env bash
# package_test.sh BUILD_DIR: builds the Debian package, checks it as a packager would (control
# fields, lintian, AppStream and desktop file validation, stripped binaries without a library
# search path, a manual page for every command), unpacks it into a scratch root and runs the
# installed programs there as a normal user with a fresh home and no write access to the
# installation.
set -euo pipefail
build=$1
walk=$2        # installed-walk
smtp_sink=$3   # tests/mail/smtp_sink.py
scratch=$(mktemp -d)
user=
sink_pid=
cleanup() {
  [ -n "$sink_pid" ] && kill "$sink_pid" 2>/dev/null || true
  [ -n "$user" ] && userdel "$user" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/out/*.deb | head -n 1)

# --- Control fields ------------------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
# Plugins Qt loads at run time: the help viewer's SQLite driver, the X11 platform and the image
# formats (libqt6gui6), SVG pictures and icons (libqt6svg6), printing (libqt6printsupport6); the
# reader of earlier installations' tables (pxlib1); the fleet server's client (libpq5); the keyring
# that keeps a remembered password (libqt6keychain1, linked, so the shared-library scan must name it).
for p in libqt6sql6-sqlite libqt6gui6 libqt6svg6 libqt6printsupport6 pxlib1 libpq5 libqt6keychain1; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
grep -q "xdg-utils" <<<"$(field Recommends)" || fail "Recommends lacks xdg-utils"
grep -q "postgresql" <<<"$(field Suggests)" || fail "Suggests lacks postgresql"
grep -q "pdf-viewer" <<<"$(field Recommends)" || fail "Recommends lacks a PDF viewer"
[ "$(field Description | wc -l)" -gt 2 ] || fail "no long description"
! grep -Eq "\.invalid|example\.(org|com)" <<<"$(field Maintainer)" || fail "placeholder maintainer: $(field Maintainer)"

# --- lintian: no error and no warning that an override in the package does not explain ----------
lintian --tag-display-limit 0 --fail-on error,warning "$deb" >"$scratch/lintian.txt" 2>&1 \
  || { cat "$scratch/lintian.txt"; fail "lintian"; }
cat "$scratch/lintian.txt"

dpkg -x "$deb" "$scratch/root"
root=$scratch/root

# --- Desktop integration ----------------------------------------------------------------------
desktop-file-validate "$root/usr/share/applications/varnek.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.varnekinstruments.varnek.metainfo.xml" \
  || fail "appstreamcli validate"

# --- Files ------------------------------------------------------------------------------------
for f in usr/bin/varnek usr/bin/varnek-cli usr/bin/varnek-mfrdb \
         usr/lib/varnek/varnek-demo usr/lib/varnek/varnek-transceiver-sim \
         usr/share/varnek/varnek.conf usr/share/varnek/manufacturerdb/ozrdata.DB \
         usr/share/varnek/doc/varnek-users-manual.pdf usr/share/varnek/doc/varnek.qhc \
         usr/share/doc/varnek/copyright usr/share/doc/varnek/changelog.gz \
         usr/share/applications/varnek.desktop usr/share/metainfo/com.varnekinstruments.varnek.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/varnek.svg; do
  [ -e "$root/$f" ] || fail "missing in package: $f"
done
# Development tools stay out of the command path; every command there has its manual page.
for exe in "$root"/usr/bin/*; do
  name=$(basename "$exe")
  [ -f "$root/usr/share/man/man1/$name.1.gz" ] || fail "no manual page for $name"
  zcat "$root/usr/share/man/man1/$name.1.gz" | grep -q "^\.SH OPTIONS\|^\.SH DESCRIPTION" || fail "empty manual page for $name"
done
[ ! -e "$root/usr/bin/varnek-transceiver-sim" ] || fail "the simulator is in /usr/bin"
for exe in "$root"/usr/bin/* "$root"/usr/lib/varnek/*; do
  if readelf -d "$exe" | grep -Eq "\((RUNPATH|RPATH)\)"; then fail "$exe has a library search path"; fi
  if readelf -S "$exe" | grep -q "\.debug_info"; then fail "$exe is not stripped"; fi
done

# --- The installed programs as a normal user ---------------------------------------------------
# A fresh home, the installation owned by root and not writable, the working directory / .
home=$scratch/home
mkdir -p "$home"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  user=varnek-pkg-$$
  useradd --no-create-home --home-dir "$home" --shell /bin/sh "$user" || fail "cannot add a test user"
  chown "$user" "$home"
  chmod 755 "$scratch"
  run_as=(runuser -u "$user" --)
fi
as_user() {
  (cd / && "${run_as[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/.local/share" \
      XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" TMPDIR="$home/tmp" \
      QT_QPA_PLATFORM=offscreen "$@")
}
mkdir -p "$home/tmp"
[ -z "$user" ] || chown "$user" "$home/tmp"
touch "$scratch/start"

out=$(as_user "$root/usr/bin/varnek-cli" sensors --csv)
[ "$(echo "$out" | head -n 1)" = "ID,STATION,POS,PHASE,STAPOSPHA,TYPE,MODE,FREQUENCY,SYSVOLTAGE,RATVOLTAGE,OPVOLTAGE,A_ID,UPDATED,MODEMNO" ] \
  || fail "unexpected output: $out"
# The installed program keeps its database in the user's data directory, not in the package.
[ -f "$home/.local/share/varnek/lcmdata/arrester.DB" ] || fail "lcmdata not in the user's data directory"
# The installed manufacturer data opens with the installed default settings.
as_user "$root/usr/bin/varnek-mfrdb" dump "$root/usr/share/varnek/manufacturerdb/ozrdata.DB" \
  --settings "$root/usr/share/varnek/varnek.conf" | head -n 1 | grep -q '^Arrester type' \
  || fail "installed manufacturer data does not open"
as_user "$root/usr/bin/varnek" --help | grep -q "^Usage: varnek" || fail "varnek --help"

# varnek --demo makes its data in the user's data directory with the installed generator and
# starts the installed simulator; the program then runs until it is stopped.
set +e
as_user timeout 30 "$root/usr/bin/varnek" --demo >"$scratch/demo.log" 2>&1
status=$?
set -e
[ "$status" -eq 124 ] || { cat "$scratch/demo.log"; fail "varnek --demo ended with $status"; }
! grep -q "^varnek: " "$scratch/demo.log" || { cat "$scratch/demo.log"; fail "varnek --demo failed"; }
demo=$home/.local/share/varnek/demo
[ -f "$demo/lcmdata/arrester.DB" ] || { cat "$scratch/demo.log"; fail "no demo data in $demo"; }
grep -q "^/dev/" "$demo/sim.out" || { cat "$demo/sim.err"; fail "the simulator gave no device"; }

# The oscillogram report previewed and saved as PDF, and the mailed report sent to a local
# server, by the same user with the installation's paths.
mkdir -p "$scratch/mail"
/usr/bin/python3 "$smtp_sink" --dir "$scratch/mail" --mode normal >"$scratch/sink.out" &
sink_pid=$!
for _ in $(seq 200); do grep -q "^PORT " "$scratch/sink.out" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/^PORT //p' "$scratch/sink.out")
[ -n "$port" ] || fail "the mail server did not start"
as_user "$walk" "$root/usr/bin" "$demo" "$home/report.pdf" "$port" || fail "the report walk failed"
head -c 5 "$home/report.pdf" | grep -q "%PDF-" || fail "no PDF from the report preview"
cache=$home/.cache/varnek
for f in Total.bmp Probe.bmp report.htm; do [ -s "$cache/$f" ] || fail "$f not in the user's cache directory"; done
ls "$cache"/harm1_*.bmp "$cache"/harm3_*.bmp >/dev/null || fail "mail pictures not in the user's cache directory"
python3 - "$scratch/mail/1.json" <<'PY' || fail "the mail did not arrive with its attachments"
import json, sys
names = [a["filename"] for a in json.load(open(sys.argv[1]))["attachments"]]
assert names[0] == "report.htm" and names[1].startswith("harm1_") and names[2].startswith("harm3_"), names
PY

# Nothing was written into the installation or beside the working directory.
changed=$(find "$root" -newer "$scratch/start" -print | head -n 5)
[ -z "$changed" ] || fail "written into the installation: $changed"
echo "package ok: $(basename "$deb")"
