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
    /* In batches: the second record fits, the third finds the slot full, slot 16 is out of
       range; the read stops at the slot's capacity. */
    {
        const TrackEvent more[3] = {{120, 3, 0x80, 60, 0}, {240, 3, 0x90, 62, 90}, {0, 3, 0x90, 64, 90}};
        int16_t results[3] = {9, 9, 9};
        TrackEvent back[4];
        if (MIDIADDTRACKEVENTS(0, more, 3, results) != 1 || results[0] != ZX_OK ||
            results[1] != ZX_ERR_SLOT_FULL || results[2] != ZX_ERR_SLOT_FULL)
            return 9;
        if (MIDIADDTRACKEVENTS(16, more, 1, results) != 0 || results[0] != ZX_ERR_RANGE)
            return 10;
        if (MIDIGETTRACKEVENTS(0, 0, 4, back) != 2 || back[1].time != 120 || back[1].status != 0x80)
            return 11;
    }
    /* The engine's exports link from C too; nothing plays without a start. */
    if (MIDIPLAYERINIT() != ZX_OK || MIDIISPLAYING() != 0 || MIDISTOPPLAY(0) != 0)
        return 4;
    /* Practice playback: values in range are taken, values outside are refused. */
    {
        const int32_t meters[6] = {0, 4, 96, 384, 3, 96};
        if (MIDISETLOOP(96, 480) != ZX_OK || MIDISETLOOP(480, 96) != ZX_ERR_RANGE ||
            MIDISETLOOP(-1, -1) != ZX_OK)
            return 5;
        if (MIDISETSPEED(75) != ZX_OK || MIDISETSPEED(ZX_SPEED_MAX + 1) != ZX_ERR_RANGE ||
            MIDISETSPEEDSTEP(5, 100) != ZX_OK || MIDISETSPEEDSTEP(-1, 100) != ZX_ERR_RANGE)
            return 6;
        if (MIDISETCOUNTIN(4, 4, 96) != ZX_OK || MIDISETCOUNTIN(4, 0, 96) != ZX_ERR_RANGE ||
            MIDISETCLICKS(ZX_CLICK_CHANNEL, ZX_CLICK_ACCENT, ZX_CLICK_BEAT, 100) != ZX_OK ||
            MIDISETCLICKS(16, 76, 77, 100) != ZX_ERR_RANGE)
            return 7;
        if (MIDISETMETERS(2, meters) != ZX_OK || MIDISETMETERS(1, 0) != ZX_ERR_RANGE ||
            MIDISETMETRONOME(1) != ZX_OK || MIDISETMETRONOME(0) != ZX_OK)
            return 8;
        /* The wait mode: nothing plays, so there is no hold to release. */
        if (MIDISETWAIT(1) != ZX_OK || MIDIRELEASEWAIT(-1) != ZX_ERR_RANGE || MIDIRELEASEWAIT(0) != ZX_ERR_RANGE ||
            MIDIRELEASEWAITSINCE(-1, 40) != ZX_ERR_RANGE || MIDISETWAIT(0) != ZX_OK || MPN_WAIT != 8 ||
            ZX_MAX_HEARD_AGO != 2000)
            return 12;
        MIDISETSPEED(100);
        MIDISETSPEEDSTEP(0, 100);
        MIDISETCOUNTIN(0, 4, 96);
        MIDISETMETERS(0, 0);
    }
    MIDIFREEMEMORY();
    return (e.time == 96 && e.channel == 3 && e.status == 0x90 && e.data1 == 60 && e.data2 == 100) ? 0 : 3;
}
