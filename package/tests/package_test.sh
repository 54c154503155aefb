#!/usr/bin/env bash
# Packages the build the other tests made, unpacks the package into a scratch
# root and checks it as an office PC would meet it: the files, the control
# fields, the menu entry, dependencies that cover every library the programs
# link, and the unpacked molvik-cli working on scratch databases in a scratch
# home, with its data outside the package's folders.
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build_dir="$1"
version="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() { # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  "$@" || fail "$what"
}

# --- the package ------------------------------------------------------------
(cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb="$work/out/tarvek_${version}_amd64.deb"
[[ -f "$deb" ]] || { ls "$work/out" >&2; echo "FAIL: no $deb" >&2; exit 1; }

field() { dpkg-deb --field "$deb" "$1"; }
check "dpkg-deb --info reads the package" dpkg-deb --info "$deb" >/dev/null
check "Package is tarvek" test "$(field Package)" = tarvek
check "Version is the project's $version, not $(field Version)" test "$(field Version)" = "$version"
check "Architecture is amd64" test "$(field Architecture)" = amd64

# One package name a line, without versions or alternatives.
names() { tr ',|' '\n\n' | sed 's/(.*//; s/^ *//; s/ *$//' | grep -v '^$' | sort -u; }
depends="$(field Depends | names)"
listed() { grep -qx "$1" <<<"$depends"; }

# --- the files --------------------------------------------------------------
root="$work/root"
dpkg -x "$deb" "$root"
for file in usr/bin/molvik usr/bin/molvik-cli; do
  check "$file is an executable" test -x "$root/$file"
done
for file in usr/share/tarvek/マニュアル.html usr/share/tarvek/templates/見積書_縦.xlsx \
  usr/share/tarvek/templates/custmor.xlsx usr/share/applications/tarvek.desktop \
  usr/share/icons/hicolor/scalable/apps/tarvek.svg; do
  check "the package holds $file" test -s "$root/$file"
done
for size in 16 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/tarvek.png"
  check "the ${size}px icon is a ${size} x ${size} PNG" grep -q "PNG image data, $size x $size," <(file "$png")
done
check "nothing but the programs' own folders" test -z "$(cd "$root" && find . -type f | grep -Ev '^\./usr/(bin|share/(tarvek|applications|icons))/')"

# --- the menu entry ---------------------------------------------------------
desktop="$root/usr/share/applications/tarvek.desktop"
check "desktop-file-validate accepts the menu entry" desktop-file-validate "$desktop"
check "the entry is named 「Tarvek 見積」" grep -qx 'Name=Tarvek 見積' "$desktop"
check "the entry stands in Office" grep -qx 'Categories=Office;' "$desktop"
check "the entry starts the packaged program" test -x "$root/usr/bin/$(sed -n 's/^Exec=//p' "$desktop" | cut -d' ' -f1)"
check "the entry shows the packaged icon" grep -qx 'Icon=tarvek' "$desktop"

# --- dependencies -----------------------------------------------------------
# Every library the programs link comes from a package that Depends names
# (one dpkg -S for all of them: each call reads dpkg's whole database).
sonames="$(for program in molvik molvik-cli; do
  objdump -p "$root/usr/bin/$program" | awk '$1 == "NEEDED" { print $2 }'
done | sort -u)"
owners="$(dpkg -S $(sed 's|^|*/x86_64-linux-gnu/|' <<<"$sonames") 2>/dev/null | grep -v '^diversion' || true)"
for soname in $sonames; do
  owner="$(awk -v name="/$soname" 'substr($NF, length($NF) - length(name) + 1) == name { sub(/:.*/, "", $1); print $1; exit }' <<<"$owners")"
  if [[ -z "$owner" ]]; then
    fail "the programs need $soname, which no installed package holds"
  elif ! listed "$owner"; then
    fail "the programs need $soname of $owner, which Depends does not name"
  fi
done
for program in molvik molvik-cli; do
  check "$program finds every library it links" test -z "$(ldd "$root/usr/bin/$program" | grep 'not found')"
done
# The Firebird client, its embedded engine and gbak; Qt with its X11 plugin
# and Japanese texts; the fonts: some are loaded or started at run time,
# which no binary says.
for package in libfbclient2 libqt6gui6 firebird3.0-server-core firebird3.0-utils \
  qt6-translations-l10n fonts-ipaexfont-gothic fonts-ipaexfont-mincho fonts-noto-cjk; do
  check "Depends names $package" listed "$package"
done
for package in $depends; do
  check "the dependency $package is a package this machine has" dpkg-query -W "$package" >/dev/null
done
check "LibreOffice is no dependency" test -z "$(grep -i libreoffice <<<"$depends")"
check "LibreOffice is suggested" grep -q libreoffice-calc <<<"$(field Suggests)"

# --- the unpacked programs at work ------------------------------------------
home="$work/home"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
cli="$root/usr/bin/molvik-cli"

check "molvik-cli --version says Tarvek $version" test "$("$cli" --version)" = "Tarvek $version"

scratch="$work/scratch"
mkdir -p "$scratch"
"$cli" --db "$scratch/DATA.FDB" --zip "$scratch/ZIP.FDB" init >"$work/init.log" 2>&1 || fail "init on scratch databases: $(cat "$work/init.log")"
check "init creates the main database" test -s "$scratch/DATA.FDB"
check "init creates the postal-code dictionary" test -s "$scratch/ZIP.FDB"
check "init says what it created" grep -q "^created" "$work/init.log"
"$cli" --db "$scratch/DATA.FDB" backup "$scratch/DATA.GBK" >"$work/backup.log" 2>&1 || fail "backup through gbak: $(cat "$work/backup.log")"
check "the backup finds gbak and writes the file" test -s "$scratch/DATA.GBK"

# Without --db the installed program starts up on its default databases, in
# the user's data folder, and puts the default templates into the user's
# folders; nothing is written beside the programs.
"$cli" version >"$work/version.log" 2>&1 || fail "version on the default databases: $(cat "$work/version.log")"
check "version names the program's version" grep -qx "Tarvek	$version" "$work/version.log"
data="$XDG_DATA_HOME/Tarvek"
check "the default database lives in the user's data folder" test -s "$data/data/DATA.FDB"
check "the postal-code dictionary lives there too" test -s "$data/data/ZIP/ZIP.FDB"
check "the list templates go to the user's data folder" test -s "$data/print/custmor.xlsx"
check "the estimate templates go to the user's Documents" test -s "$HOME/Documents/Tarvek/excel/見積書_縦.xlsx"
check "nothing is written into the unpacked package" test -z "$(find "$root" -newer "$deb" -type f)"

if ((failures)); then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "package $(basename "$deb") ok: $(du -k "$deb" | cut -f1) KB"
