#!/usr/bin/env bash
# Installs the Debian packages the build needs; with --test also the readers the tests check
# reports against, with --bench the plotter and Node for the benchmark page. Idempotent: does nothing when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libicu-dev zlib1g-dev libjpeg62-turbo-dev libpng-dev libzint-dev
  libsqlite3-dev sqlite3 nlohmann-json3-dev libcli11-dev libfmt-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2
  libgtest-dev libgmock-dev libbenchmark-dev
)
if [ "${1:-}" = "--test" ]; then
  # Barcodes decoded back; reports opened by an office suite and exported to PDF and PNG.
  PACKAGES+=(zbar-tools libreoffice-writer-nogui libreoffice-draw-nogui)
  # A single-node cluster for the batch test of Slurm job arrays.
  PACKAGES+=(slurm-wlm munge)
  # The desktop entry, metainfo and shell completion checked with their own tools.
  PACKAGES+=(desktop-file-utils appstream bash-completion zsh groff-base)
  # The house rules CI checks: formatting and clang-tidy.
  PACKAGES+=(clang-format clang-tidy)
fi
if [ "${1:-}" = "--bench" ]; then
  PACKAGES+=(gnuplot-nox)
  # Node may come from elsewhere (a newer release); Debian's only when there is none.
  command -v node >/dev/null && command -v npm >/dev/null || PACKAGES+=(nodejs npm)
fi
if [ "${1:-}" = "--package" ]; then
  # Building and checking the Debian packages (scripts/check-package.sh).
  PACKAGES+=(dpkg-dev file lintian groff-base)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
