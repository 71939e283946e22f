#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of src/, tests/, bench/ or tools/ differs from
# .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "format check: clang-format is not installed (make setup installs it)"
  exit 1
fi

mapfile -t files < <(find src tests bench tools -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
unformatted=()
for file in "${files[@]}"; do
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done

if ((${#unformatted[@]})); then
  echo "format check: these files differ from .clang-format (fix with clang-format -i):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "format check: ${#files[@]} files formatted"
