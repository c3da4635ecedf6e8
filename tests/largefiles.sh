#!/usr/bin/env bash
# Loads files too large, too long or too strange for the test suite through corvella-render and
# checks that each is read or refused with its reason: never a crash, a hang or memory without
# end; and that a million layers are drawn within 20 s and 2 GB. Not run in CI; it takes a few
# minutes on an idle machine (each case may take up to 15 on a busy one) and writes at most
# 2.3 GB at a time into TMPDIR (each case deletes its file before the next one is made).
#   tests/largefiles.sh
#   CORVELLA_RENDER=build/bench/app/corvella-render tests/largefiles.sh   a program built already
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${CORVELLA_RENDER:-}" ]; then
    render=$(realpath "$CORVELLA_RENDER")
else
    source tools/ensure-packages.sh
    corvella_ensure_packages
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCORVELLA_BUILD_TESTS=OFF >/dev/null
    cmake --build build/release --target corvella-render -j "$(nproc)" >/dev/null
    render=$PWD/build/release/corvella-render
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/corvella-large.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

# check NAME EXPECTED-STATUS PATTERN COMMAND...: runs the command with a time limit and compares
# its exit status and the last line it printed on stderr.
check() {
    local name=$1 status=$2 pattern=$3
    shift 3
    local got=0 start=$SECONDS
    timeout 900 "$@" 2>err.txt || got=$?
    local said
    said=$(tail -n 1 err.txt)
    if [ "$got" -eq "$status" ] && [[ $said =~ $pattern ]]; then
        echo "ok    $name ($((SECONDS - start)) s): ${said:-exit $got}"
    else
        echo "FAIL  $name ($((SECONDS - start)) s): exit $got, ${said:-nothing said}"
        failures=$((failures + 1))
    fi
}

printf '#CORVELLA\n"A,1";"B,2"\n"A,3";"B,1"\n' >ok.dat

python3 - <<'PY'
line = b';'.join(b'"Layer %d,%d"' % (i, i * 7 % 100) for i in range(40)) + b'\n'
with open('big.dat', 'wb') as f:
    f.write(b'#CORVELLA\n')
    f.write(line * (200_000_000 // len(line)))
PY
for run in 1 2 3 4 5 6 7 8; do
    cp big.dat changing.dat
    "$render" changing.dat -o big.png -q 2>err.txt &
    sleep 0.$run
    truncate -s 0 changing.dat
    status=0
    wait $! || status=$?
    said=$(tail -n 1 err.txt)
    if [ "$status" -lt 2 ]; then
        echo "ok    truncated while loading, run $run: exit $status ${said}"
    else
        echo "FAIL  truncated while loading, run $run: exit $status ${said}"
        failures=$((failures + 1))
    fi
done
rm -f big.dat changing.dat

mkfifo pipe.dat
cat ok.dat >pipe.dat &
check "named pipe" 0 '^$' "$render" pipe.dat -o pipe.png
check "process substitution" 0 '^$' "$render" <(cat ok.dat) -o subst.png
check "standard input" 0 '^$' "$render" - -o stdin.png <ok.dat
check "/dev/zero" 1 'neither a data file' "$render" /dev/zero -o zero.png
check "/dev/urandom" 1 'Cannot load' "$render" /dev/urandom -o random.png

{ echo '#CORVELLA'; head -c 2200000000 /dev/zero | tr '\0' '\n'; } >lines.dat
check "2.2 G empty lines" 1 'lines; at most 2,147,483,647 can be read' "$render" lines.dat -o x.png
rm lines.dat
{ echo '#CORVELLA'; head -c 700000000 /dev/zero | tr '\0' '\n'; } >lines.dat
check "700 M empty lines" 1 'more than a layer can hold' "$render" lines.dat -o x.png
rm lines.dat
{ printf '#CORVELLA\n"'; head -c 1100000000 /dev/zero | tr '\0' 'n'; printf ',1"\n'; } >name.dat
check "a name of 1.1 GB" 1 'Line 2 holds 1,100,000,004 bytes' "$render" name.dat -o x.png
rm name.dat
{ printf 'time,'; head -c 1100000000 /dev/zero | tr '\0' 'n'; printf '\n1,2\n'; } >wide.csv
check "a header cell of 1.1 GB" 1 'Line 1 holds' "$render" wide.csv -o x.png
rm wide.csv

python3 - <<'PY'
rows = b''.join(b'%d,s%d,%d\n' % (t, s, t + s) for t in range(1000) for s in range(100))
with open('long.csv', 'wb') as f:
    f.write(b'time,series,value\n')
    for _ in range(2_200_000_000 // len(rows)):
        f.write(rows)
PY
check "a long table of 2.2 GB" 0 '^$' "$render" long.csv -o long.png -q
rm long.csv

python3 -c "
import sys
sys.stdout.write('#CORVELLA\n' + ';'.join('\"L%d,%d\"' % (i, 1 + i % 997) for i in range(1000000)) + '\n')" >million.dat
# Drawn, not refused: within 20 s and 2 GB of memory.
python3 - "$render" <<'PY' || failures=$((failures + 1))
import resource, subprocess, sys, time
start = time.monotonic()
status = subprocess.run([sys.argv[1], 'million.dat', '-o', 'million.png', '-q']).returncode
seconds = time.monotonic() - start
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024 / 1024
ok = status == 0 and seconds <= 20 and peak <= 2
print('%s  1,000,000 layers x 1 time point: exit %d, %.1f s, %.2f GB' %
      ('ok   ' if ok else 'FAIL ', status, seconds, peak))
sys.exit(0 if ok else 1)
PY
rm million.dat

python3 -c "
import sys
sys.stdout.write('#CORVELLA\n' + ''.join('\"L%d,1\"\n' % i for i in range(30000)))" >layers.dat
# 3.6 GB of layers under a limit of 2 GB, where systemd can give the process one.
limited=()
if systemd-run --user --scope -q -p MemoryMax=2G true 2>/dev/null; then
    limited=(systemd-run --user --scope -q -p MemoryMax=2G)
fi
if [ ${#limited[@]} -gt 0 ]; then
    check "30,000 new layers within 2 GB" 1 \
        '30,000 layers × 30,000 time points need 3.6 GB; .* are available' \
        "${limited[@]}" "$render" layers.dat -o x.png
else
    echo "skip  30,000 new layers within 2 GB: systemd-run --user cannot limit memory here"
fi

echo
[ "$failures" -eq 0 ] && echo "All cases read or refused soundly." || echo "$failures case(s) failed."
[ "$failures" -eq 0 ]
