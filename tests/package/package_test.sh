#!/usr/bin/env bash
# package_test.sh BUILD_DIR: cpack -G DEB, dpkg -x into a scratch root, run varnek-cli from there
# against a fresh user directory, and check what the package holds.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/out/*.deb | head -n 1)
dpkg -x "$deb" "$scratch/root"

for f in usr/bin/varnek usr/bin/varnek-cli usr/bin/varnek-mfrdb \
         usr/share/varnek/varnek.conf usr/share/varnek/manufacturerdb/ozrdata.DB \
         usr/share/varnek/doc/varnek-users-manual.pdf usr/share/varnek/doc/varnek.qhc \
         usr/share/applications/varnek.desktop usr/share/metainfo/com.varnekinstruments.varnek.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/varnek.svg; do
  [ -e "$scratch/root/$f" ] || { echo "missing in package: $f"; exit 1; }
done

export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$HOME"
out=$("$scratch/root/usr/bin/varnek-cli" sensors --csv)
[ "$(echo "$out" | head -n 1)" = "ID,STATION,POS,PHASE,STAPOSPHA,TYPE,MODE,FREQUENCY,SYSVOLTAGE,RATVOLTAGE,OPVOLTAGE,A_ID,UPDATED,MODEMNO" ] \
  || { echo "unexpected output: $out"; exit 1; }
# The installed program keeps its database in the user's data directory, not in the package.
[ -f "$XDG_DATA_HOME/varnek/lcmdata/arrester.DB" ] || { echo "lcmdata not in the user's data directory"; exit 1; }
[ ! -e "$scratch/root/usr/bin/lcmdata" ] || { echo "lcmdata created beside the installed executable"; exit 1; }
# The installed manufacturer data opens with the installed default settings.
"$scratch/root/usr/bin/varnek-mfrdb" dump "$scratch/root/usr/share/varnek/manufacturerdb/ozrdata.DB" \
  --settings "$scratch/root/usr/share/varnek/varnek.conf" | head -n 1 | grep -q '^Arrester type' \
  || { echo "installed manufacturer data does not open"; exit 1; }
echo "package ok: $(basename "$deb")"
