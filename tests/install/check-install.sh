#!/bin/sh
# Installs the build into a temporary staging folder (DESTDIR) and checks the desktop
# install: every file in its freedesktop place, a launcher that desktop-file-validate
# accepts and that opens MIDI files, and an installed program that runs on the installed
# libraries alone and plays a song opened the way the launcher opens it.
# Usage: check-install.sh CMAKE BUILD_DIR SONG
set -eu
cmake="$1"
build="$2"
song="$3"
stage="$(mktemp -d "${TMPDIR:-/tmp}/qorvina-install.XXXXXX")"
trap 'rm -rf "$stage"' EXIT INT TERM
fail() { echo "check-install: $*" >&2; exit 1; }

DESTDIR="$stage" "$cmake" --install "$build" --prefix /usr >"$stage.log" 2>&1 ||
    { cat "$stage.log" >&2; rm -f "$stage.log"; fail "cmake --install failed"; }
rm -f "$stage.log"
root="$stage/usr"

program="$root/bin/qorvina"
desktop="$root/share/applications/qorvina.desktop"
icon="$root/share/icons/hicolor/scalable/apps/qorvina.svg"
[ -x "$program" ] || fail "no program at bin/qorvina"
[ -f "$desktop" ] || fail "no launcher at share/applications/qorvina.desktop"
[ -f "$icon" ] || fail "no icon at share/icons/hicolor/scalable/apps/qorvina.svg"
grep -q '<svg' "$icon" || fail "the icon is not an SVG picture"
zentrax="$(find "$root/lib" -name 'libzentrax.so.0' | head -n 1)"
mm="$(find "$root/lib" -name 'libqorvina_mm.so.0' | head -n 1)"
[ -n "$zentrax" ] || fail "no libzentrax.so.0 under lib/"
[ -n "$mm" ] || fail "no libqorvina_mm.so.0 under lib/"
[ "$(dirname "$zentrax")" = "$(dirname "$mm")" ] || fail "the two libraries are in different folders"
# The synthesizer's device module, which libqorvina_mm loads from its own folder.
[ -f "$(dirname "$mm")/libqorvina_fluid.so" ] || fail "no libqorvina_fluid.so beside libqorvina_mm.so.0"
# The window module, which the program loads from the library folder when a window is wanted.
gui="$(dirname "$mm")/libqorvina_gui.so"
[ -f "$gui" ] || fail "no libqorvina_gui.so beside libqorvina_mm.so.0"

# The launcher: valid without a single warning, opening files of the MIDI type.
out="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'Exec=qorvina %F' "$desktop" || fail "the launcher does not pass the files as %F"
grep -qx 'Icon=qorvina' "$desktop" || fail "the launcher names another icon"
grep -q '^MimeType=.*audio/midi;' "$desktop" || fail "the launcher is not for audio/midi"
grep -q '^MimeType=.*audio/x-karaoke;' "$desktop" || fail "the launcher is not for karaoke files"
for type in text/vnd.abc application/vnd.recordare.musicxml+xml application/vnd.recordare.musicxml; do
    grep -q "^MimeType=.*$type;" "$desktop" || fail "the launcher is not for $type"
done
# The karaoke type's MIME package: well-formed and naming the type with its files.
tunings="$root/share/qorvina/tunings"
[ -f "$tunings/richter.tuning" ] || fail "no tuning files at share/qorvina/tunings"
[ "$(find "$tunings" -name '*.tuning' | wc -l)" -eq 11 ] || fail "not the eleven shipped tuning files"
mime="$root/share/mime/packages/qorvina-karaoke.xml"
[ -f "$mime" ] || fail "no MIME package at share/mime/packages/qorvina-karaoke.xml"
grep -q 'type="audio/x-karaoke"' "$mime" || fail "the MIME package does not name audio/x-karaoke"
grep -q 'pattern="\*\.kar"' "$mime" || fail "the MIME package does not claim *.kar"
if command -v update-mime-database >/dev/null 2>&1; then
    # Built into a database of its own beside the system's, *.kar files are karaoke files.
    mkdir -p "$stage/mime/packages"
    tunes="$root/share/mime/packages/qorvina-tunes.xml"
    cp /usr/share/mime/packages/freedesktop.org.xml "$mime" "$tunes" "$stage/mime/packages/"
    update-mime-database "$stage/mime" >/dev/null 2>&1 || fail "update-mime-database refused the package"
    grep -q '^audio/x-karaoke:\*\.kar' "$stage/mime/globs" ||
        grep -q ':audio/x-karaoke:\*\.kar' "$stage/mime/globs2" || fail "*.kar is not audio/x-karaoke"
    for glob in 'text/vnd.abc:\*\.abc' 'application/vnd.recordare.musicxml+xml:\*\.musicxml' \
                'application/vnd.recordare.musicxml:\*\.mxl'; do
        grep -q ":$glob" "$stage/mime/globs2" || fail "no $glob in the MIME database"
    done
fi

# The installed files find each other through RUNPATH relative to themselves, and nothing
# points back into the build tree.
for f in "$program" "$zentrax" "$gui"; do
    dyn="$(readelf -d "$f")"
    echo "$dyn" | grep -q 'RUNPATH.*\$ORIGIN' || fail "$(basename "$f") has no \$ORIGIN RUNPATH"
    if echo "$dyn" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "$(basename "$f") still points into the build tree"
    fi
done
libs="$(env -u LD_LIBRARY_PATH ldd "$program")"
for lib in libzentrax.so.0 libqorvina_mm.so.0; do
    echo "$libs" | grep "$lib" | grep -qF "$stage" || fail "the program does not load the installed $lib: $(echo "$libs" | grep "$lib")"
done

# The installed program runs.
version="$(env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen "$program" --version)" ||
    fail "the installed qorvina --version failed"
case "$version" in
    *0.6*) ;;
    *) fail "unexpected version text: $version" ;;
esac

# A double-click: the launcher's command with %F replaced by the file, offscreen, playing to
# the capture device with settings of its own; it must sound a note, then end on SIGTERM.
command="$(sed -n 's/^Exec=//p' "$desktop" | sed "s|%F|'$song'|")"
capture="$stage/capture.txt"
(
    cd "$stage"
    export PATH="$root/bin:$PATH" XDG_CONFIG_HOME="$stage/config" XDG_DATA_HOME="$stage/data" QORVINA_MIDI_CAPTURE="$capture" \
        QT_QPA_PLATFORM=offscreen
    unset LD_LIBRARY_PATH
    eval "exec $command"
) >"$stage/run.log" 2>&1 &
pid=$!
tries=0
until grep -q ' msg 9' "$capture" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        cat "$stage/run.log" >&2
        fail "the launcher's command did not play $song"
    fi
    sleep 0.05
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status on SIGTERM"
tail -n 1 "$capture" | grep -q ' close$' || fail "the device was not closed at the end"
echo "check-install: ok ($version; the launcher plays $(basename "$song"))"
