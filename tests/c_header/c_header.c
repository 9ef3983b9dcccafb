/* Compiles the public header as plain C and calls the track store and the engine through it. */
#include "zentrax.h"

int main(void)
{
    int32_t caps[ZX_TRACK_SLOTS] = {2};
    TrackEvent e = {0, 0, 0, 0, 0};
    MIDISETFILEFORMAT(1);
    if (MIDIALLOCMEMORY(caps) != ZX_OK)
        return 1;
    if (MIDIADDTRACKEVENT(0, 3, 96, 0x90, 60, 100) != ZX_OK)
        return 2;
    MIDIGETTRACKEVENT(0, 0, &e);
    /* The engine's exports link from C too; nothing plays without a start. */
    if (MIDIPLAYERINIT() != ZX_OK || MIDIISPLAYING() != 0 || MIDISTOPPLAY(0) != 0)
        return 4;
    MIDIFREEMEMORY();
    return (e.time == 96 && e.channel == 3 && e.status == 0x90 && e.data1 == 60 && e.data2 == 100) ? 0 : 3;
}
