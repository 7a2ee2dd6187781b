#!/usr/bin/env bash
# Takes the measures of how the designer shell is wired, so they can be compared before and after a
# change: the size of the main window's class, the shared state other windows read and write, the
# ways windows reach each other, the language switches in code, include cycles between the files
# of one folder, classes without a comment, and (with --warnings) the compiler warnings of a full
# build of our own code.
#
#   bash scripts/shell-counts.sh              the source measures
#   bash scripts/shell-counts.sh --warnings   also a full build in build-warnings/ (ccache helps)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

subsystems=(src/designer src/data src/components)

count() { printf '%-58s %s\n' "$1" "$2"; }
# grep that prints nothing and succeeds when nothing matches.
g() { grep "$@" || true; }

mainFiles=$( (echo src/designer/formprojeto.h; g -l 'TFormProjeto::' -r src/designer --include='*.cpp') | sort -u)
count "main window class: files" "$(echo "$mainFiles" | wc -l)"
count "main window class: lines" "$(cat $mainFiles | wc -l)"

# QString fields in the public part of the main window's class (a line may declare several).
count "main window: public text fields" "$(awk '
  /^class TFormProjeto/ { inClass = 1 }
  inClass && /^private:/ { inClass = 0 }
  inClass && /^    QString [A-Za-z_]/ && $0 !~ /\(/ { stmt = 1 }
  inClass && stmt && $0 !~ /\(/ { line = $0; sub(/\/\/.*/, "", line); n += gsub(/[A-Za-z_][A-Za-z_0-9]*[ ]*(,|;|=)/, "", line) }
  /;/ { stmt = 0 }
  END { print n + 0 }' src/designer/formprojeto.h)"

# Window classes behind a process-wide guarded slot (an accessor over windowSlot<T>()).
count "process-wide window slots" "$(g -rhoE 'windowSlot<T[A-Za-z_0-9]+>\(\)' "${subsystems[@]}" | sort -u | wc -l)"
count "global window pointers (extern QPointer)" "$(g -rhE '^extern QPointer<' "${subsystems[@]}" | wc -l)"
# Calls of the window accessors (a section or object name in quotes is no use of the window).
for global in FormForma FormProjeto; do
  uses=$(g -rnE "(^|[^\"A-Za-z_0-9])$global\(\)" src --include='*.cpp' --include='*.h' | g -vE "extern QPointer|^[^:]*:[0-9]+:\s*//" )
  count "uses of $global (lines / files)" "$(echo -n "$uses" | grep -c . || true) / $(echo -n "$uses" | cut -d: -f1 | sort -u | grep -c . || true)"
done

# A hook is a static member answering a std::function by reference, spelled out or through a type
# alias of one (`using ScheduleProc = std::function<...>;`).
hookType='std::function<[^;]*>'
for alias in $(g -rhoE 'using +[A-Za-z_][A-Za-z_0-9]* *= *std::function<' "${subsystems[@]}" | sed -E 's/using +([A-Za-z_0-9]+).*/\1/' | sort -u); do
  hookType="$hookType|([A-Za-z_][A-Za-z_0-9]*::)?$alias"
done
count "static hooks on windows (static std::function&)" "$(g -rhE "static ($hookType)& *[A-Za-z]+\(\);" "${subsystems[@]}" | wc -l)"
count "  of which show-modal hooks" "$(g -rhE "static ($hookType)& *[A-Za-z]*[Mm]odal[A-Za-z]*\(\);" "${subsystems[@]}" | wc -l)"
count "windows clicking another window's button" "$(g -rnP '\w+->(?!SetOn|On)\w+Click\(' "${subsystems[@]}" --include='*.cpp' | wc -l)"
count "run state read from a control's enabled state" "$(g -rnE '(BForma[A-Za-z]+|MExecutar|MParar)->(Enabled|isEnabled)\(\)' "${subsystems[@]}" --include='*.cpp' | wc -l)"

modified=$(g -rnE 'Modificado = true' "${subsystems[@]}" --include='*.cpp')
count "\"modified\" set by hand (places / files)" "$(echo -n "$modified" | grep -c . || true) / $(echo -n "$modified" | cut -d: -f1 | sort -u | grep -c . || true)"
count "component list refreshed by hand" "$(g -rnE '(refreshPropertyEditor|AtualizaComponentes)\(\);' "${subsystems[@]}" --include='*.cpp' | g -vE '::(refreshPropertyEditor|AtualizaComponentes)\(' | wc -l)"
count "English/Portuguese switches in code" "$(g -rnE '(==|!=) *(kLanguageEnglish|kEnglish|kLanguagePolish)\b|TextoCopiar == ' "${subsystems[@]}" --include='*.cpp' | wc -l)"

# Include cycles between the files of one folder: a file pair (name.h, name.cpp) is one node,
# and a cycle is a strongly connected group of more than one node.
python3 - <<'PY'
import os, re, collections
include = re.compile(r'^#include "([^"]+)"', re.M)
folders = collections.defaultdict(dict)
for root, _, files in os.walk('src'):
    for f in files:
        if not f.endswith(('.h', '.cpp')):
            continue
        node = os.path.splitext(f)[0]
        edges = folders[root].setdefault(node, set())
        for inc in include.findall(open(os.path.join(root, f), encoding='utf-8', errors='replace').read()):
            d, name = os.path.split(os.path.join('src', inc))
            if d == root and os.path.splitext(name)[0] != node:
                edges.add(os.path.splitext(name)[0])
cycles = []
for folder, graph in sorted(folders.items()):
    index, low, stack, on, counter = {}, {}, [], set(), [0]
    def visit(v):
        index[v] = low[v] = counter[0]; counter[0] += 1
        stack.append(v); on.add(v)
        for w in graph.get(v, ()):
            if w not in graph:
                continue
            if w not in index:
                visit(w); low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop(); on.discard(w); group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                cycles.append(folder + ': ' + ' '.join(sorted(group)))
    for v in sorted(graph):
        if v not in index:
            visit(v)
print('%-58s %d' % ('include cycles inside a folder', len(cycles)))
for c in cycles:
    print('    ' + c)

# Class and struct definitions in headers whose line before is not a comment.
definition = re.compile(r'^(?:template\s*<.*>\s*)?(class|struct)\s+(?:\w+\s+)?([A-Za-z_]\w*)\b[^;]*$')
total, bare = 0, []
for root, _, files in os.walk('src'):
    for f in sorted(files):
        if not f.endswith('.h'):
            continue
        lines = open(os.path.join(root, f), encoding='utf-8', errors='replace').read().split('\n')
        for i, line in enumerate(lines):
            m = definition.match(line.strip())
            if not m or line.strip().endswith(';') or line.startswith('    ' * 2):
                continue
            total += 1
            j = i - 1
            while j >= 0 and re.match(r'^\s*(template|\[\[|#)', lines[j]):
                j -= 1
            if j < 0 or not lines[j].strip().startswith('//') and not lines[j].strip().endswith('*/'):
                bare.append('%s:%d %s' % (os.path.join(root, f), i + 1, m.group(2)))
print('%-58s %d of %d' % ('classes without a comment', len(bare), total))
if os.environ.get('SHELL_COUNTS_LIST'):
    for b in bare:
        print('    ' + b)
PY

if [ "${1:-}" = --warnings ]; then
  [ -f /root/.ccache.env ] && . /root/.ccache.env
  cmake -S . -B build-warnings -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_BENCH=ON >/dev/null
  cmake --build build-warnings --target clean >/dev/null
  cmake --build build-warnings -j "${TESSARY_JOBS:-$(nproc)}" >build-warnings/build.log 2>&1 || true
  count "compiler warnings in our code (distinct places)" \
    "$(g -E '^\.\./(src|tests|bench|fuzz)/.*: warning:' build-warnings/build.log | sort -u | wc -l)"
fi
