#!/bin/sh
# scripts/run-example without a display: a demo that plays until its time is up ends with
# status 0 and says where the sound went; a program that fails, or writes no sound, still
# fails. A stand-in for qorvina keeps it short.
#   check-run-example.sh SOURCE_DIR
set -u
SRC="$1"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/app"
fail() { echo "check-run-example: $*" >&2; exit 1; }

# run CASE STUB_BODY EXPECTED_STATUS EXPECTED_TEXT
run() {
    printf '#!/bin/sh\n%s\n' "$2" > "$WORK/app/qorvina"
    chmod +x "$WORK/app/qorvina"
    status=0
    (cd "$SRC" && env -u DISPLAY -u WAYLAND_DISPLAY RUN_SECONDS=1 sh scripts/run-example "$WORK") \
        > "$WORK/out.txt" 2>&1 || status=$?
    [ "$status" -eq "$3" ] || { cat "$WORK/out.txt" >&2; fail "$1: exit status $status, not $3"; }
    grep -q "$4" "$WORK/out.txt" || { cat "$WORK/out.txt" >&2; fail "$1: no \"$4\" in the output"; }
}

run "plays its time" 'echo RIFF > "$QORVINA_SYNTH_WAV"; exec sleep 30' 0 "the sound of the demo is in $WORK/example.wav"
run "the program fails" 'exit 3' 3 "qorvina failed (exit status 3)"
run "no sound" 'exec sleep 30' 1 "no sound was written"
echo "check-run-example: ok"
