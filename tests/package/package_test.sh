#!/usr/bin/env bash
# The Debian package, built from this build into a throwaway folder and never
# installed: it holds the program, desktop entry, icon, manual page, copyright
# and changelog; its Depends come from dpkg-shlibdeps and name the Qt 6
# libraries; lintian finds no errors. (script/package-test installs it.)
set -euo pipefail
build_dir=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build_dir/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
debs=("$out"/*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "cpack made no .deb"; exit 1; }

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for f in usr/bin/Veltrano usr/share/applications/veltrano.desktop \
         usr/share/icons/hicolor/scalable/apps/veltrano.svg usr/share/man/man1/Veltrano.1.gz \
         usr/share/doc/veltrano/copyright usr/share/doc/veltrano/changelog.gz; do
  grep -qx "./$f" <<<"$contents" || { echo "not in the package: $f"; exit 1; }
done

depends=$(dpkg-deb --field "$deb" Depends)
names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")  # package names without versions
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -qxF "$lib" <<<"$names" || { echo "Depends lacks $lib: $depends"; exit 1; }
done

allow_root=()
if [ "$(id -u)" -eq 0 ]; then allow_root=(--allow-root); fi
lintian "${allow_root[@]}" --fail-on error "$deb"
echo "$(basename "$deb"): contents, Depends ($depends) and lintian are fine"
