#!/bin/bash
# Checks every tracked C++ file against .clang-format without changing anything:
# names each file that differs and exits 1 when there is one.
# Usage: scripts/check-format.sh [-q]   (-q: only the count of files that differ)
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${CLANG_FORMAT:-clang-format}
if ! command -v "${tool}" >/dev/null 2>&1; then
  echo "check-format.sh: ${tool} not found (Debian package clang-format)" >&2
  exit 2
fi
quiet=0
[ "${1:-}" = "-q" ] && quiet=1

files=()
while IFS= read -r -d '' f; do
  files+=("${f}")
done < <(git ls-files -z -- '*.cpp' '*.h')

differ=0
for f in "${files[@]}"; do
  if ! "${tool}" --dry-run -Werror --style=file "${f}" >/dev/null 2>&1; then
    differ=$((differ + 1))
    [ "${quiet}" -eq 1 ] || echo "${f}"
  fi
done
echo "${differ} of ${#files[@]} C++ files differ from .clang-format" >&2
[ "${differ}" -eq 0 ]
