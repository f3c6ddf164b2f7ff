#!/usr/bin/env bash
# cmake --install into a throwaway root: what the install rules put in place
# fits together. No list of files is kept here; the install manifest is the
# list, and each file is checked against what refers to it:
# - every program in bin/ is executable and has a manual page;
# - the desktop entry is valid, its Exec names an installed program and its
#   Icon an installed icon of the hicolor theme, each PNG the size its folder
#   says;
# - the AppStream metadata is valid (its launchable names the installed desktop
#   entry; appstreamcli checks that) and the program it provides is installed;
# - the manual page and the metadata carry the version and date of the latest
#   debian/changelog entry.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build_dir=$1
source_dir=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build_dir" --prefix /usr >/dev/null
usr=$root/usr
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

mapfile -t installed <"$build_dir/install_manifest.txt"
echo "installed: ${installed[*]}"
for f in "${installed[@]}"; do
  [ -f "$root$f" ] || fail "$f is in the install manifest but not installed"
done

programs=()
for p in "$usr"/bin/*; do
  name=$(basename "$p")
  programs+=("$name")
  [ -x "$p" ] || fail "bin/$name is not executable"
  [ -f "$usr/share/man/man1/$name.1" ] || fail "bin/$name has no manual page share/man/man1/$name.1"
done
[ ${#programs[@]} -gt 0 ] || fail "no program in bin/"

desktops=("$usr"/share/applications/*.desktop)
[ -f "${desktops[0]}" ] || fail "no desktop entry in share/applications"
for d in "${desktops[@]}"; do
  [ -f "$d" ] || continue
  desktop-file-validate "$d" || fail "$(basename "$d") is not valid"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$d")
  [ -x "$usr/bin/$exec_name" ] || fail "$(basename "$d"): Exec=$exec_name is not an installed program"
  icon=$(sed -n 's/^Icon=//p' "$d")
  icons=("$usr"/share/icons/hicolor/*/apps/"$icon".{png,svg})
  found=0
  for i in "${icons[@]}"; do
    [ -f "$i" ] || continue
    found=1
    folder=$(basename "$(dirname "$(dirname "$i")")")
    if [[ $i == *.png ]]; then
      size=$(file -b "$i" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1x\2/p')
      [ "$size" = "$folder" ] || fail "${i#"$root"} is ${size:-not a PNG}, not $folder"
    fi
  done
  [ "$found" -eq 1 ] || fail "$(basename "$d"): Icon=$icon is not in share/icons/hicolor"
done

metainfos=("$usr"/share/metainfo/*.metainfo.xml)
[ -f "${metainfos[0]}" ] || fail "no AppStream metadata in share/metainfo"
appstreamcli validate-tree --no-net --strict "$root" || fail "the AppStream metadata is not valid"

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
# The day as the entry writes it ("Wed, 23 Dec 2026 10:30:00 +0000"), whatever its offset.
date=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Date | awk '{print $2, $3, $4}' | date -f - +%F)
for m in "${metainfos[@]}"; do
  [ -f "$m" ] || continue
  for b in $(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$m"); do
    [ -x "$usr/bin/$b" ] || fail "$(basename "$m") provides $b, which is not installed"
  done
  release=$(sed -n 's|.*<release version="\([^"]*\)" date="\([^"]*\)".*|\1 \2|p' "$m" | head -n1)
  [ "$release" = "$version $date" ] || fail "$(basename "$m"): latest release \"$release\", changelog \"$version $date\""
done
for name in "${programs[@]}"; do
  page=$usr/share/man/man1/$name.1
  [ -f "$page" ] || continue
  th=$(grep -m1 '^\.TH ' "$page" || true)
  [[ $th == *"\"$date\" \"Veltrano $version\""* ]] || fail "$name.1: \"$th\" lacks the changelog's $date and $version"
done

if [ "$failures" -ne 0 ]; then
  echo "install: $failures check(s) failed"
  exit 1
fi
echo "install: ${#installed[@]} files, all in place and consistent with each other and with version $version of $date"
