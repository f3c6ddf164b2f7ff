#!/usr/bin/env bash
# Builds Veltrano's source and binary packages with dpkg-buildpackage from a
# clean copy of this tree (the files git tracks, plus new ones it does not
# ignore) and checks them with lintian. Leaves in OUTDIR the .dsc, the source
# tarball, the .deb and -dbgsym .deb, the .buildinfo and the .changes; the
# copy and the build log go once the build is done (the log is shown when it
# fails).
#
# Usage: build-packages.sh OUTDIR [dpkg-buildpackage options...]
# VELTRANO_JOBS sets the parallel jobs (default: all processors).
# Exits non-zero when the build fails or lintian --pedantic reports any error
# or warning (informational and pedantic tags are printed, not failed on).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:?usage: build-packages.sh OUTDIR [dpkg-buildpackage options...]}
shift
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
tree=$out/veltrano-$version
log=$out/build.log
rm -rf "$tree"
rm -f "$out"/veltrano_* "$out"/veltrano-dbgsym_*
mkdir "$tree"
trap 'rm -rf "$tree"' EXIT

# The copy: what a fresh clone of this tree holds, whatever the build folders
# or untracked files beside it.
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$top" ls-files -z --cached --others --exclude-standard |
    (cd "$top" && while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done) |
    tar -C "$top" --null -T - -cf - | tar -C "$tree" -xf -
else
  tar -C "$top" --exclude=./.git --exclude=./build --exclude='./obj-*' -cf - . | tar -C "$tree" -xf -
fi
# File modes as a umask of 022 gives them, whatever the builder's umask, and
# every file's time the changelog's: both go into the source tarball, and the
# times of files installed as they are (icons, desktop entry) into the .deb.
chmod -R u+rwX,go+rX,go-w "$tree"
find "$tree" -exec touch -h -d "@$(dpkg-parsechangelog -l "$top/debian/changelog" -S Timestamp)" {} +

if ! (cd "$tree" && dpkg-buildpackage --build=full -us -uc -j"${VELTRANO_JOBS:-$(nproc)}" "$@") >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "build-packages: dpkg-buildpackage failed; the whole log is $log" >&2
  exit 1
fi
rm -f "$log"

changes=$out/veltrano_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes
allow_root=()
if [ "$(id -u)" -eq 0 ]; then allow_root=(--allow-root); fi
status=0
tags=$(lintian "${allow_root[@]}" --pedantic --display-info --fail-on error,warning "$changes" 2>&1) || status=$?
echo "lintian --pedantic: ${tags:-no tags}"
if [ "$status" -ne 0 ]; then
  echo "build-packages: lintian reports errors or warnings" >&2
  exit 1
fi
