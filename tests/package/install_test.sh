#!/usr/bin/env bash
# cmake --install into a throwaway prefix puts the program, its desktop entry,
# its icon and its manual page where a desktop and man find them, and the
# entry is valid.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for f in bin/Veltrano share/applications/veltrano.desktop share/icons/hicolor/scalable/apps/veltrano.svg \
         share/man/man1/Veltrano.1.gz; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/bin/Veltrano" ] || { echo "bin/Veltrano is not executable"; exit 1; }
desktop-file-validate "$prefix/share/applications/veltrano.desktop"
echo "installed and valid: bin/Veltrano, veltrano.desktop, veltrano.svg, Veltrano.1.gz"
