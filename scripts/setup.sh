#!/usr/bin/env bash
# Installs the system packages the build and the tests need. Safe to run again:
# it asks apt only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git clang-format
  libboost1.81-dev libcurl4-openssl-dev nlohmann-json3-dev libsqlite3-dev sqlite3
  libspdlog-dev libfmt-dev libsodium-dev libzip-dev libexpat1-dev
  libpng-dev libjpeg-dev libwebp-dev zlib1g-dev libicu-dev libglib2.0-dev
  libayatana-appindicator3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  wrk python3 imagemagick
  libreoffice-writer-nogui poppler-utils fonts-noto-cjk
  libreoffice-calc-nogui xlsx2csv zip
  chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Node and npm build the web interface; a newer Node installed otherwise is kept.
command -v node > /dev/null || missing+=(nodejs)
command -v npm > /dev/null || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The web toolchain (Vite and its Vue plugin) needs Node 20.19 or newer.
node_version=$(node -p 'process.versions.node')
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
  echo "setup: Node $node_version is too old; the web build needs Node 20.19 or newer." >&2
  echo "setup: install a newer Node (for example from the Node.js project's Debian packages) and run again." >&2
  exit 1
fi

bash "$(dirname "$0")/web-deps.sh"
