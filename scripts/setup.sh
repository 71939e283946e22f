#!/usr/bin/env bash
# Installs the system packages the build and the tests need. Safe to run again:
# it asks apt only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git clang-format
  libboost1.81-dev libcurl4-openssl-dev nlohmann-json3-dev libsqlite3-dev sqlite3
  libspdlog-dev libfmt-dev libsodium-dev libzip-dev libexpat1-dev
  libpng-dev libjpeg-dev libwebp-dev libicu-dev libglib2.0-dev
  libayatana-appindicator3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  wrk python3 imagemagick
  libreoffice-writer-nogui poppler-utils fonts-noto-cjk
  libreoffice-calc-nogui xlsx2csv zip
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
