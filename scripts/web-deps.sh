#!/usr/bin/env bash
# Installs the web interface's npm modules with `npm ci`, only when package-lock.json differs
# from the one of the last install (a copy of it is kept inside node_modules as the stamp).
set -euo pipefail
web=$(cd "$(dirname "$0")/../web" && pwd)
stamp="$web/node_modules/.zentavoro-lock.json"
if [ -f "$stamp" ] && cmp -s "$web/package-lock.json" "$stamp"; then
  exit 0
fi
echo "web: npm ci"
(cd "$web" && npm ci --no-audit --no-fund)
cp "$web/package-lock.json" "$stamp"
