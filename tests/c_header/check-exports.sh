#!/bin/sh
# Fails when libzentrax.so exports a name outside the player's functions (the 18 of the
# track store and the engine, those of practice playback (the wait mode too) and the batch calls of the store), or when any is missing.
lib="$1"
expected="MIDIADDTRACKEVENT MIDIALLOCMEMORY MIDIFREEMEMORY MIDIGETTRACKEVENT MIDIGETTRACKLENGTH
MIDIINTTIMERHANDLER MIDIISPLAYING MIDIMONCHAN MIDIPLAYEREND MIDIPLAYERINIT MIDIRESETTRACKS
MIDISEEKPLAY MIDISETFILEFORMAT MIDISETSOLOFLAG MIDISETTEMPO MIDISTARTPLAY MIDISTOPPLAY
MIDITRANSPOSETRACK
MIDISETLOOP MIDISETSPEED MIDISETSPEEDSTEP MIDISETCOUNTIN MIDISETCLICKS MIDISETMETERS
MIDISETMETRONOME MIDISETWAIT MIDIRELEASEWAIT MIDIRELEASEWAITSINCE
MIDIADDTRACKEVENTS MIDIGETTRACKEVENTS"
# Every defined dynamic symbol counts, whatever its kind: weak (W, V) and unique (u)
# symbols are how escaped C++ inline functions and their statics show up. Only the
# linker's own names (_init, _fini, ...) are left out.
actual=$(nm -D --defined-only "$lib" | awk 'NF == 3 {print $3}' | grep -v -E '^_(init|fini|edata|end|_bss_start)$' | sort)
status=0
for name in $actual; do
    case " $(echo $expected) " in
        *" $name "*) ;;
        *) echo "unexpected export: $name"; status=1 ;;
    esac
done
# Every one of them must be there.
required="$expected"
for name in $required; do
    echo "$actual" | grep -qx "$name" || { echo "missing export: $name"; status=1; }
done
exit $status
