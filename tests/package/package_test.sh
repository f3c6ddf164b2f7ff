#!/usr/bin/env bash
# The Debian packages, built from this tree twice into a throwaway folder and
# never installed (script/package-test installs them):
# - the second build runs in another folder, under umask 002 and another time
#   zone, and without the build-time tests; its .deb files are the first's,
#   bit for bit;
# - lintian --pedantic reports no error and no warning on either build;
# - hardening-check finds every protection in the binary;
# - the AppStream metadata in the package is valid;
# - the package holds what cmake --install installs (manual pages gzipped) and
#   the copyright and changelog, each with root's ownership and the modes
#   lintian expects; the -dbgsym package holds the binary's debug file;
# - its Depends, derived by dpkg-shlibdeps, name the Qt 6 libraries, it
#   recommends the Wayland platform plugin, and its version is the changelog's.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build_dir=$1
source_dir=$2
out=$(mktemp -d "${TMPDIR:-/tmp}/veltrano-package-XXXXXX")
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

build=$source_dir/script/lib/build-packages.sh
echo "first build: $out/one, umask 022, TZ=UTC"
(umask 022 && TZ=UTC "$build" "$out/one")
echo "second build: $out/two/elsewhere, umask 002, TZ=AAA+14, nocheck"
(umask 002 && TZ=AAA+14 DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" "$build" "$out/two/elsewhere" -Pnocheck)

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$out/one/veltrano_${version}_${arch}.deb
dbgsym=$out/one/veltrano-dbgsym_${version}_${arch}.deb
for f in "$deb" "$dbgsym"; do
  name=$(basename "$f")
  if [ ! -f "$f" ]; then
    fail "no $name"
  elif cmp -s "$f" "$out/two/elsewhere/$name"; then
    echo "reproducible: $(sha256sum "$f" | cut -d' ' -f1)  $name"
  else
    fail "$name differs between the two builds"
    sha256sum "$f" "$out/two/elsewhere/$name"
  fi
done
[ -f "$deb" ] && [ -f "$dbgsym" ] || exit 1

root=$out/root
dpkg-deb -x "$deb" "$root"

# Every protection, except two the platform decides: "Fortify Source
# functions: no, only unprotected functions found!" (the program calls none of
# the C functions that have a checked variant), and control-flow protection
# while the C library's start files have no IBT/SHSTK marking, which the linker
# needs from every object to mark the binary.
crt_cet=$(readelf -n "$(gcc -print-file-name=Scrt1.o)" 2>/dev/null | grep -c 'x86 feature: IBT, SHSTK' || true)
report=$(hardening-check "$root/usr/bin/Veltrano" || true)
echo "$report"
while IFS= read -r line; do
  case $line in
    *": no, only unprotected functions found!") ;;
    " Control flow integrity: no, not found!") [ "$crt_cet" -eq 0 ] || fail "hardening-check:$line" ;;
    *": no"*) fail "hardening-check:$line" ;;
  esac
done <<<"$report"

appstreamcli validate-tree --no-net --strict "$root" || fail "the AppStream metadata in the package is not valid"

# The files: what cmake --install puts in place, man pages gzipped, plus the
# copyright and changelog.
expected=$(mktemp -d "$out/install-XXXXXX")
DESTDIR=$expected cmake --install "$build_dir" --prefix /usr >/dev/null
want=$( (cd "$expected" && find . -type f -o -type l) | sed 's|^\./||; s|^\(usr/share/man/.*\)$|\1.gz|'
        printf '%s\n' usr/share/doc/veltrano/copyright usr/share/doc/veltrano/changelog.gz)
contents=$(dpkg-deb --contents "$deb")
have=$(awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' <<<"$contents")
if [ "$(sort <<<"$want")" != "$(sort <<<"$have")" ]; then
  fail "the package's files are not what cmake --install installs:"
  diff <(sort <<<"$want") <(sort <<<"$have") | sed -n 's/^</  missing:/p; s/^>/  extra:/p' || true
fi
while read -r mode owner _ _ _ path; do
  case $mode in
    d*) [ "$mode" = drwxr-xr-x ] ;;
    -*) if [[ $path == ./usr/bin/* ]]; then [ "$mode" = -rwxr-xr-x ]; else [ "$mode" = -rw-r--r-- ]; fi ;;
    *) false ;;
  esac || fail "mode $mode of $path"
  [ "$owner" = root/root ] || fail "owner $owner of $path"
done <<<"$contents"

build_id=$(readelf -n "$root/usr/bin/Veltrano" | sed -n 's/^ *Build ID: //p')
debug_file=./usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
dpkg-deb --contents "$dbgsym" | awk '{print $6}' | grep -qxF "$debug_file" ||
  fail "the -dbgsym package lacks $debug_file"

depends=$(dpkg-deb --field "$deb" Depends)
names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")  # package names without versions
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb --field "$deb" Recommends)" = qt6-wayland ] || fail "Recommends: $(dpkg-deb --field "$deb" Recommends)"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "Version $(dpkg-deb --field "$deb" Version), changelog $version"

if [ "$failures" -ne 0 ]; then
  echo "package: $failures check(s) failed"
  exit 1
fi
echo "package: $(basename "$deb") reproducible, lintian-clean, hardened, valid metadata; Depends: $depends"
