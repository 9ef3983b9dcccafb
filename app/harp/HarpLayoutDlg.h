// The Harp Layout dialog: the chosen harp drawn as a grid of buttons, one per hole for the
// blow and the draw note and one for each bend the instrument offers, each labelled with the
// pitch it sounds. It is where the user picks the harp key (from the list or a fifth up or
// down) and the octave; while a song plays the main window presses the button of the hole
// and technique that sounds and writes its tab text on it.
//
// The dialog is modeless and process-wide: showHarpLayout() creates it or brings it to the
// front, and the functions below reach it while it is open and do nothing once it is closed.
#pragma once

#include "ControlIds.h"
#include "Controls.h"
#include "Dialog.h"
#include "HarpModel.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

/// The controls of HARPLAYOUT, bound by number when the dialog is created. The program's
/// handlers live in Cwm_HarpLayoutDlg.
class Cwm_HarpLayoutBaseDlg : public qorvina::ui::CSimModelessDlg
{
    Q_OBJECT
public:
    explicit Cwm_HarpLayoutBaseDlg(QWidget *owner);

    /// The hole button of this number (10000-10019 blow and draw, 10030-10041 bends);
    /// an invalid accessor for any other number.
    qorvina::ui::CSimButton holeButton(int id) const;

protected:
    /// A notification of the octave scroll bar (10048): scroll code and position.
    virtual void onOctaveScroll(int code, int pos) { (void)code, (void)pos; }
    /// Runs once the controls are bound.
    virtual bool onInitHarpLayout() { return true; }

    bool onInitDialog() override;
    void onVScroll(int id, int code, int pos) override;

    qorvina::ui::CSimButton m_Close;
    qorvina::ui::CSimButton m_Next5th;
    qorvina::ui::CSimButton m_Prev5th;
    qorvina::ui::CSimComboBox m_HarpKeyList;
    qorvina::ui::CSimComboBox m_TuningList;
    qorvina::ui::CSimStatic m_HarpKeyLabel;
    qorvina::ui::CSimScrollBar m_OctaveBar;
    qorvina::ui::CSimStatic m_OctaveLabel;
    qorvina::ui::CSimStatic m_HoleFrame;

private:
    static constexpr int kFirstHoleId = qorvina::res::ctl::harplayout::FirstHole;
    static constexpr int kLastHoleId = qorvina::res::ctl::harplayout::LastHole;
    qorvina::ui::CSimButton m_HoleButtons[kLastHoleId - kFirstHoleId + 1];
};

namespace qorvina::harp {
void chooseHarp(int key, int octave, int tuning);
}

class Cwm_HarpLayoutDlg : public Cwm_HarpLayoutBaseDlg
{
    Q_OBJECT
public:
    explicit Cwm_HarpLayoutDlg(QWidget *owner);
    ~Cwm_HarpLayoutDlg() override;
    /// The Position box: the song's position on the chosen harp.
    void showPosition();

protected:
    bool onInitHarpLayout() override;
    void onOctaveScroll(int code, int pos) override;
    void onCommand(int id) override;
    void onSelChange(int id) override;
    void onOK() override;
    void onCancel() override;

private:
    friend void qorvina::harp::chooseHarp(int key, int octave, int tuning);
    void showOctave();
    void showHarp();
    void fillKeyList();
    void keyChanged();
};

namespace qorvina::harp {

/// Control numbers of the dialog.
namespace harplayout = res::ctl::harplayout;

/// 1 from the dialog's initialisation until it is closed.
extern int16_t harpLayoutOpen;

/// The hole buttons by hole index 0-9: the blow row, the draw row, the three bend rows of the
/// higher reed (1Bend, 2Bend, 3Bend) and the valve bends of the lower reed. The template has
/// the standard harp's bends; every other cell gets a button of its own when the dialog
/// starts, shown only while the chosen tuning has that bend. Each bend button sits in its
/// hole's column in the row of its reed and depth: blow bends above the blow row, draw bends
/// below the draw row, as many rows as the tuning bends deep, the dialog growing to hold them
/// (the standard harp's layout is the template's). Only used while harpLayoutOpen is set.
extern ui::CSimButton blowButtons[kHoleCount];
extern ui::CSimButton drawButtons[kHoleCount];
extern ui::CSimButton bendButtons[3][kHoleCount];
extern ui::CSimButton valveButtons[kHoleCount];

/// Shows the dialog, creating it (owned by parent) when it does not exist or was closed, or
/// brings the open one to the front. Null, after the dialog kit's error box, when it cannot be
/// created; the key and octave keep their values.
Cwm_HarpLayoutDlg *showHarpLayout(QWidget *parent);
/// The open dialog, or null.
Cwm_HarpLayoutDlg *harpLayoutDialog();

/// Where a dialog of frame size dialog goes so that it covers none of the main window's frame
/// mainFrame: beside it on the right, else on the left, else below, within the screen's
/// available area screen and a few pixels apart; none when the screen has no room there.
/// showHarpLayout places a new dialog so while the main window is neither maximised nor
/// full screen.
std::optional<QPoint> placeBeside(const QRect &mainFrame, const QSize &dialog, const QRect &screen);

/// The colour a pressed hole button shows: the view's colour of the technique (green for
/// blow and draw, yellow for the bends).
QColor pressedHoleColour(int technique);
/// The name of the property that holds a hole button's hole number (1-10), which the button
/// shows small in its upper left corner beside the pitch name.
inline constexpr char kHoleNumberProperty[] = "qorvinaHoleNumber";

/// Rebuilds the tab table, then relabels every hole button with its pitch name on the chosen
/// harp and releases it, and lays the bend rows out for the chosen tuning. A bend button of
/// the template the tuning has no bend for is blank and greyed where it stands in the
/// standard harp's layout, and hidden where the tuning bends that hole the other way.
void refreshHoleButtons();
/// The open dialog's Position box after the shown track (and so the song's key) changed.
void refreshHarpLayoutPosition();

/// Chooses the harp key (0-24), octave (0-10) and tuning (an id of tunings()) at once,
/// exactly as a change of key in this dialog does: the note display empties, the tab table and
/// the hole buttons follow, then the harp caption with the counts and the view; an open
/// dialog shows the new key, octave and tuning in its lists. Values out of range are refused (nothing changes).
void chooseHarp(int key, int octave, int tuning);

/// Shows the button of a sounding hole pressed, in its technique's colour, with the note's tab
/// text (on) or released with its pitch name again (off). Nothing while the dialog is closed,
/// for a hole outside 0-9 or for an overblow or overdraw, which has no button.
void highlightHole(int hole, int technique, const char *tabText, bool on);

/// Releases every hole button shown pressed and gives it its pitch name back (the playback
/// position displays are being cleared). Nothing while the dialog is closed.
void releaseAllHighlights();

/// What the dialog has the rest of the program do after a change of key or octave. The main
/// window installs these; without them the statistics are still recounted.
struct HarpLayoutCallbacks {
    /// Writes the key and octave on the transport toolbar's harp key button and recounts the
    /// statistics.
    std::function<void()> refreshHarpCaption;
    /// Empties the transport toolbar's note display.
    std::function<void()> clearNoteDisplay;
    /// The dialog (or Find Harp) chose another harp: key and octave, and with tuningChanged
    /// also the tuning. Told after the dialog has shown the new harp itself.
    std::function<void(bool tuningChanged)> harpChosen;
};
/// Installs the callbacks; returns the previous ones.
HarpLayoutCallbacks setHarpLayoutCallbacks(HarpLayoutCallbacks callbacks);

} // namespace qorvina::harp
