#!/bin/bash
# Checks the golden script programs marked "// checked: fpc" against Free Pascal in Delphi mode:
# each must compile with `fpc -Mdelphi`, print exactly its "// expect:" lines and end with the
# status its "// exit:" line gives (0 without one). A development check, not part of ctest:
#   bash scripts/check-programs-fpc.sh [program.pas...]
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
    mapfile -t programs < <(grep -l '^// checked: fpc' "$here"/tests/platform/script/lang/programs/*.pas)
fi
command -v fpc >/dev/null || { echo "fpc not found (apt-get install fp-compiler)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for p in "${programs[@]}"; do
    name=$(basename "$p" .pas)
    cp "$p" "$work/$name.pas"
    if ! (cd "$work" && fpc -Mdelphi -v0 "$name.pas" >"$name.log" 2>&1); then
        echo "FAIL $name: fpc cannot compile it"; sed 's/^/    /' "$work/$name.log"; failed=1; continue
    fi
    (cd "$work" && "./$name" >"$name.out" 2>/dev/null); status=$?
    want_status=$(sed -n 's#^// exit: *\([0-9]*\).*#\1#p' "$p" | head -1)
    grep '^// expect:' "$p" | sed 's#^// expect: \{0,1\}##' >"$work/$name.want"
    if ! diff -u "$work/$name.want" "$work/$name.out" >"$work/$name.diff"; then
        echo "FAIL $name: output differs"; sed 's/^/    /' "$work/$name.diff"; failed=1
    elif [ "$status" != "${want_status:-0}" ]; then
        echo "FAIL $name: exit status $status, expected ${want_status:-0}"; failed=1
    else
        echo "ok   $name"
    fi
done
exit $failed
