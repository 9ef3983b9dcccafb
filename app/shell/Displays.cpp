#include "Displays.h"
#include "Tempo.h"
#include "NoteStrip.h"

#include "Bottomtoolbar2Dlg.h"
#include "HarpLayoutHooks.h"
#include "MainWnd.h"
#include "Practice.h"
#include "ShellState.h"
#include "SongState.h"

#include "HarpModel.h"
#include "HoleUsage.h"
#include "TabLayout.h"

#include <cmath>

namespace qorvina::shell {

void clearPositionDisplays()
{
    beatCounter.setText(QString());
    noteDisplay.setText(QString());
    // A light left on from the last beat would claim a beat that nothing is playing.
    beatLight.setCheck(0);
    scrollDragging = 0;
    releaseAllHarpHoles();
}

void refreshTempoDisplays()
{
    // The tempo in force: the song's, scaled by the practice speed (rounded to the nearest
    // beat per minute; at 100 % as it always was).
    const int32_t tempo = songTempo();
    int bpm = tempo > 0 ? static_cast<int>(midifile::wholeBpmOf(tempo)) : 0;
    if (tempo > 0 && practice::speed() != 100)
        bpm = static_cast<int>(std::lround(static_cast<double>(midifile::kMicrosPerMinute) * practice::speed() / (100.0 * tempo)));
    tempoText.setText(QStringLiteral("Tempo: %1 bpm").arg(bpm));
    tempoBar.setPos(bpm);
}

void refreshHarpKeyCaption()
{
    // "C Harp (+0va)", with the tuning's name after it when the harp is not a Richter.
    harpKeyButton.setText(QString::fromLatin1(harp::currentHarpName()));
    harp::recountStatistics();
}

void invalidateNoteStrip() { harp::invalidateNoteStrip(); }

void setCommandChecked(int id, bool checked)
{
    if (mainWindow)
        mainWindow->setCommandChecked(id, checked);
}

} // namespace qorvina::shell
