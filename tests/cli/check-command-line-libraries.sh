#!/bin/sh
# The options that print and exit load no window toolkit, no synthesizer and no pitch
# detector: every shared object the dynamic loader maps (LD_DEBUG=libs, modules loaded with
# dlopen included) is checked for Qt, FluidSynth and aubio. A PDF sheet loads the window
# module for its painting, and with it Qt GUI; without the module it says why.
# Usage: check-command-line-libraries.sh QORVINA SONG KARAOKE
set -u
program="$1"
song="$2"
karaoke="$3"
out="$(mktemp -d "${TMPDIR:-/tmp}/qorvina-libs.XXXXXX")"
trap 'rm -rf "$out"' EXIT INT TERM
failed=0

# The shared objects one run initialises, one per line.
loaded() {
    LD_DEBUG=libs LD_DEBUG_OUTPUT="$out/debug" "$@" >/dev/null 2>&1
    cat "$out"/debug.* 2>/dev/null | sed -n 's/.*calling init: //p'
    rm -f "$out"/debug.*
}

for run in "--version" "--help" "--tab $song" "--tab --key G --notes $song" "--rank $song" \
           "--lyrics $karaoke" "--export $out/sheet.txt $song" "--bogus"; do
    # shellcheck disable=SC2086 # the words of each run are its arguments
    libs="$(loaded "$program" $run)"
    [ -n "$libs" ] || { echo "qorvina $run: LD_DEBUG showed nothing"; failed=1; continue; }
    bad="$(echo "$libs" | grep -E 'libQt6|libfluidsynth|libqorvina_fluid|libqorvina_gui|libaubio' || true)"
    if [ -n "$bad" ]; then
        echo "qorvina $run loads what it does not use:"
        echo "$bad"
        failed=1
    fi
done

libs="$(loaded "$program" --export "$out/sheet.pdf" "$song")"
echo "$libs" | grep -q 'libqorvina_gui' || { echo "--export of a PDF did not load the window module"; failed=1; }
echo "$libs" | grep -q 'libQt6Gui' || { echo "--export of a PDF did not load Qt GUI"; failed=1; }
[ -s "$out/sheet.pdf" ] || { echo "--export of a PDF wrote nothing"; failed=1; }

# Without the window module a PDF sheet is refused with the reason, and nothing is written.
rm -f "$out/sheet.pdf"
said="$(QORVINA_GUI_MODULE="$out/none/libqorvina_gui.so" "$program" --export "$out/sheet.pdf" "$song" 2>&1)"
status=$?
[ "$status" -eq 2 ] || { echo "--export without the window module ended with $status, not 2"; failed=1; }
case "$said" in
    *"cannot load the window module"*"nothing was written"*) ;;
    *) echo "--export without the window module said: $said"; failed=1 ;;
esac
[ ! -e "$out/sheet.pdf" ] || { echo "--export without the window module wrote a file"; failed=1; }
exit $failed
