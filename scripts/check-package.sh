#!/usr/bin/env bash
# CI: builds the Debian packages, checks them with lintian, installs them and uses what was
# installed: tagsift-cli --version and a render, the man page, the example program built
# against the engine with find_package and with pkg-config.
#
# Usage: scripts/check-package.sh [--system] [BUILD_DIR]
#   --system  install with apt into this machine (root; CI); without it the packages are
#             unpacked into a scratch folder and used from there (CMAKE_PREFIX_PATH).
set -euo pipefail
cd "$(dirname "$0")/.."
SYSTEM=0
if [ "${1:-}" = "--system" ]; then
  SYSTEM=1
  shift
fi
BUILD=${1:-build}
START=$(date +%s)
bash scripts/install-deps.sh --package

# Packages install under /usr; the build itself does not change.
cmake -S . -B "$BUILD" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
rm -f "$BUILD"/*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
debs=("$BUILD"/*.deb)
echo "built: ${debs[*]##*/}"
lintian --fail-on error --no-tag-display-limit "${debs[@]}"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
if [ "$SYSTEM" = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends "${debs[@]/#/./}" >/dev/null
  PREFIX=/usr
else
  for d in "${debs[@]}"; do dpkg-deb -x "$d" "$WORK/root"; done
  PREFIX=$WORK/root/usr
fi
LIBDIR=$PREFIX/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ "$SYSTEM" = 1 ] || export LD_LIBRARY_PATH=$LIBDIR

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[ "$("$PREFIX/bin/tagsift-cli" --version)" = "tagsift-cli $version" ]
[ "$("$PREFIX/bin/tagsift" --version)" = "tagsift $version" ]
echo "installed programs report version $version"

examples=$PREFIX/share/doc/tagsift-cli/examples
"$PREFIX/bin/tagsift-cli" render "$examples/letter.txt" -o "$WORK/letter.txt" \
  --csv "A=$examples/customers.csv"
grep -q "Dear Alice Johnson," "$WORK/letter.txt"
echo "installed tagsift-cli rendered examples/letter.txt"

zcat "$PREFIX/share/man/man1/tagsift-cli.1.gz" | groff -man -Tutf8 -ww -z
[ -f "$PREFIX/share/bash-completion/completions/tagsift-cli" ]
[ -f "$PREFIX/share/applications/org.tagsift.Tagsift.desktop" ]

# The example program, through the CMake package and through pkg-config.
cmake -S "$PREFIX/share/doc/librtfreport-dev/examples/embed" -B "$WORK/embed" \
  -DCMAKE_PREFIX_PATH="$PREFIX" >/dev/null
cmake --build "$WORK/embed" >/dev/null
"$WORK/embed/embed" "$WORK/invoice.rtf"
grep -q "Invoice for Nowak & Sons" "$WORK/invoice.rtf"
grep -q "Stapler: 1 x 12" "$WORK/invoice.rtf"
# shellcheck disable=SC2046
c++ -o "$WORK/embed-pc" "$PREFIX/share/doc/librtfreport-dev/examples/embed/embed.cpp" \
  $(PKG_CONFIG_PATH=$LIBDIR/pkgconfig pkg-config --cflags --libs rtfreport)
"$WORK/embed-pc" "$WORK/invoice-pc.rtf"
cmp "$WORK/invoice.rtf" "$WORK/invoice-pc.rtf"
echo "the example program built against the installed engine (CMake and pkg-config) and ran"

if [ "$SYSTEM" = 1 ]; then
  # The CI machine is left as it was.
  apt-get purge -y -qq tagsift tagsift-cli librtfreport-dev "librtfreport${version%%.*}" >/dev/null
fi
echo "package check passed in $(($(date +%s) - START)) s"
