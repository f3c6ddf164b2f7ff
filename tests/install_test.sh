#!/usr/bin/env bash
# cmake --install into a throwaway prefix puts the program, its desktop entry
# and its icon where a desktop finds them, and the entry is valid.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for f in bin/Veltrano share/applications/veltrano.desktop share/icons/hicolor/scalable/apps/veltrano.svg; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/bin/Veltrano" ] || { echo "bin/Veltrano is not executable"; exit 1; }
desktop-file-validate "$prefix/share/applications/veltrano.desktop"
echo "installed and valid: bin/Veltrano, veltrano.desktop, veltrano.svg"
