#include "Displays.h"
#include "SongModel.h"
#include "Tempo.h"
#include "NoteStrip.h"

#include "TransportControls.h"
#include "HarpLayoutHooks.h"
#include "Practice.h"
#include "ShellState.h"
#include "SongState.h"

#include "HarpModel.h"
#include "HoleUsage.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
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

namespace {

// The caption in the button's own face when it fits on one line; two lines (a tuning's name
// under the harp) in the largest face that holds both, so that no caption is ever cut.
void fitHarpKeyCaption(QAbstractButton *button)
{
    if (!button)
        return;
    const QFont face = button->parentWidget() ? button->parentWidget()->font() : button->font();
    const QStringList lines = button->text().split(QLatin1Char('\n'));
    const int width = button->width() - 6, height = button->height() - 2;
    QFont f = face;
    if (lines.size() > 1) {
        int px = QFontInfo(face).pixelSize();
        for (; px > 7; --px) {
            f.setPixelSize(px);
            const QFontMetrics fm(f);
            const bool fits = std::all_of(lines.begin(), lines.end(),
                                          [&](const QString &l) { return fm.horizontalAdvance(l) <= width; });
            if (fits && fm.lineSpacing() * lines.size() <= height)
                break;
        }
        f.setPixelSize(px);
    }
    button->setFont(f);
}

} // namespace

QString harpKeyCaption()
{
    // "C Harp (+0va)"; the tuning's name under it when the harp is not a Richter.
    const song::SongModel &model = song::shownSong();
    QString text = QString::fromStdString(harp::harpName(model.harpKey(), model.harpOctave(), harp::Richter));
    const int tuning = model.harpTuning();
    if (tuning != harp::Richter && tuning >= 0 && tuning < harp::tuningCount())
        text += QLatin1Char('\n') + QString::fromStdString(harp::tuningAt(tuning).name);
    return text;
}

void refreshHarpKeyCaption()
{
    harpKeyButton.setText(harpKeyCaption());
    fitHarpKeyCaption(harpKeyButton.button());
    harp::recountStatistics();
}

void invalidateNoteStrip() { harp::invalidateNoteStrip(); }

} // namespace qorvina::shell
