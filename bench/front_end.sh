#!/usr/bin/env bash
# Times the MathML front end on inputs that once took minutes: 80,000 <mi> declared
# latin1 against the same content in UTF-8, and one element with a million
# attributes (refused at once). Prints seconds per input, best of 3.
# Usage: bench/front_end.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target mathdiff >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$build/mathdiff" "$work" <<'PY'
import subprocess, sys, time
binary, work = sys.argv[1], sys.argv[2]
body = ''.join('<mi>\xe9</mi>\n' if i % 2 else '<mi>a</mi>\n' for i in range(80000))
files = {
    'latin1, 80,000 <mi>': ('l1.mml', ('<?xml version="1.0" encoding="latin1"?>\n<math>\n'
                                       + body + '</math>\n').encode('latin1')),
    'UTF-8, the same': ('u8.mml', ('<?xml version="1.0" encoding="UTF-8"?>\n<math>\n'
                                   + body + '</math>\n').encode('utf8')),
    'a million attributes': ('attrs.mml', ('<math><mi ' + ' '.join(
        'a%d="1"' % i for i in range(1000000)) + '>x</mi></math>').encode()),
}
with open(work + '/x.mml', 'w') as f:
    f.write('<math><mi>x</mi></math>')
for name, (file, data) in files.items():
    path = work + '/' + file
    with open(path, 'wb') as f:
        f.write(data)
    best = None
    for _ in range(3):
        start = time.perf_counter()
        run = subprocess.run([binary, '--tokens', path, work + '/x.mml'], capture_output=True)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    note = run.stderr.decode().strip() or 'ok'
    print(f'{name:24} {len(data) / 1e6:5.1f} MB {best:7.2f} s  {note}')
PY
