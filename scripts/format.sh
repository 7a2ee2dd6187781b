#!/usr/bin/env bash
# Lays the C++ sources out as .clang-format says, or with --check only reports the files that
# differ (and fails), which is how the test suite keeps the tree in that layout.
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$format" ]; then
  echo "format: clang-format is not installed (bash scripts/setup.sh installs it)" >&2
  exit 2
fi

mapfile -t files < <(find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
if [ "${1:-}" = "--check" ]; then
  # One line per file that would change; running without --check changes them.
  differ=$(printf '%s\0' "${files[@]}" \
    | { xargs -0 -n 16 -P "$(nproc)" "$format" --dry-run --Werror 2>&1 || true; } \
    | sed -n 's/^\(\(src\|tests\|bench\|fuzz\)\/[^:]*\.\(cpp\|h\)\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
  [ -z "$differ" ] && exit 0
  sed 's/$/: not laid out as .clang-format says (bash scripts\/format.sh fixes it)/' <<<"$differ"
  exit 1
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$(nproc)" "$format" -i
