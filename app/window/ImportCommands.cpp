/*
 * Asks the user the questions that tunes from other formats raise, and saves the loaded song as a
 * MIDI file. The two dialogs collect a choice in their chosen member, and the functions that open
 * them read it after doModal() returns and turn a cancel into -1 or no value. Saving goes through
 * a replaceable function for the file name, so the rest of the path runs the same with or without
 * a real dialog.
 */
#include "ImportCommands.h"

#include "ControlIds.h"
#include "Dialog.h"
#include "SongLoader.h"
#include "TabCommand.h"

#include <QFileDialog>
#include <QFileInfo>

#include <filesystem>

namespace qorvina::shell {
namespace {

namespace tunedlg = res::ctl::choosetune;

QString askWithDialog(QWidget *window, const QString &suggestion)
{
    QString path = QFileDialog::getSaveFileName(window, QStringLiteral("Save As MIDI"), suggestion,
                                                QStringLiteral("Midi Files (*.mid *.midi)"));
    // Only a name without any suffix gets one: "reel" becomes "reel.mid", while "reel.midi" stays.
    // A cancelled dialog's empty path must stay empty, since the caller takes that as cancel.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".mid");
    return path;
}

// Returns a reference to the one stored function, so setMidiFileAsker() can replace it in place.
MidiFileAsker &asker()
{
    static MidiFileAsker current = askWithDialog;
    return current;
}

// The tunes of a file as a list in the Play List's look; Open (or a double click) takes one.
class ChooseTuneDlg : public ui::CSimModalDlg {
public:
    ChooseTuneDlg(QWidget *owner, const std::vector<import::TuneTitle> &tunes)
        : ui::CSimModalDlg("CHOOSETUNE", owner), tunes_(tunes)
    {
    }
    int chosen = -1;

protected:
    bool onInitDialog() override
    {
        list_ = control<ui::CSimListBox>(tunedlg::List);
        QFont small(font().family());
        small.setPixelSize(11);
        list_.setFont(small);
        list_.resetContent();
        // Rows go in file order, so a row's index is also the tune's index in tunes_. The title is
        // filled in last, so a percent sign in it is not read as a place marker.
        for (const import::TuneTitle &t : tunes_)
            list_.addString(QStringLiteral("%1  %2").arg(t.number).arg(
                t.title.empty() ? QStringLiteral("(no title)") : QString::fromStdString(t.title)));
        list_.setCurSel(0);
        return true;
    }
    void onCommand(int id) override
    {
        if (id == tunedlg::Open) {
            // Stored before the dialog ends, because chooseTune() reads it as soon as doModal()
            // returns.
            chosen = list_.curSel();
            endDialog(ui::IDOK);
        } else {
            ui::CSimModalDlg::onCommand(id);
        }
    }
    void onDblClk(int id) override
    {
        if (id == tunedlg::List)
            onCommand(tunedlg::Open);
    }

private:
    // A reference, not a copy: the caller's list must outlive the dialog.
    const std::vector<import::TuneTitle> &tunes_;
    ui::CSimListBox list_;
};

// In the order of Options > Tab Notation, found from the text first.
constexpr import::TabNotation kNotations[] = {import::TabNotation::Auto,      import::TabNotation::Classic,
                                              import::TabNotation::Signs,     import::TabNotation::DrawPlain,
                                              import::TabNotation::Letters,   import::TabNotation::BBends};
namespace notationdlg = res::ctl::tabreading;

class TabReadingDlg : public ui::CSimModalDlg {
public:
    // Starting from the current notation means that OK with no button checked gives that notation
    // back.
    TabReadingDlg(QWidget *owner, import::TabNotation current)
        : ui::CSimModalDlg("TABREADING", owner), chosen(current)
    {
    }
    import::TabNotation chosen;

protected:
    bool onInitDialog() override
    {
        // Button i stands for kNotations[i], so the control numbers must be consecutive and
        // NotationCount no larger than the array.
        for (int i = 0; i < notationdlg::NotationCount; ++i)
            control<ui::CSimRadioButton>(notationdlg::FirstNotation + i).setCheck(kNotations[i] == chosen ? 1 : 0);
        return true;
    }
    void onCommand(int id) override
    {
        // The buttons are read before the base class handles OK.
        if (id == notationdlg::Ok)
            for (int i = 0; i < notationdlg::NotationCount; ++i)
                if (control<ui::CSimRadioButton>(notationdlg::FirstNotation + i).check() == 1)
                    chosen = kNotations[i];
        ui::CSimModalDlg::onCommand(id);
    }
};

} // namespace

std::optional<import::TabNotation> askTabReading(QWidget *owner, import::TabNotation current)
{
    TabReadingDlg dlg(owner, current);
    if (dlg.doModal() != ui::IDOK)
        return std::nullopt;
    return dlg.chosen;
}

MidiFileAsker setMidiFileAsker(MidiFileAsker a)
{
    MidiFileAsker old = std::move(asker());
    // The move above leaves the stored function unspecified, so it must be assigned again here.
    asker() = a ? std::move(a) : askWithDialog;
    return old;
}

int chooseTune(QWidget *owner, const std::vector<import::TuneTitle> &tunes)
{
    ChooseTuneDlg dlg(owner, tunes);
    return dlg.doModal() == ui::IDOK ? dlg.chosen : -1;
}

void installTuneChooser(QWidget *owner)
{
    // The loader keeps this function and the bare owner pointer, so owner must live as long as
    // songs can be loaded.
    midifile::songImportOptions.chooseTune = [owner](const std::vector<import::TuneTitle> &tunes) {
        return chooseTune(owner, tunes);
    };
}

void saveAsMidi(QWidget *window)
{
    if (midifile::loadedTrackCount <= 0) {
        ui::beep();
        return;
    }
    const std::filesystem::path song(midifile::loadedSongPath);
    // For "/songs/reel.abc" the suggestion is "/songs/reel.mid".
    const std::string suggestion = (song.parent_path() / (song.stem().string() + ".mid")).string();
    const QString chosen = asker()(window, QString::fromStdString(suggestion));
    if (chosen.isEmpty())
        return;
    std::vector<uint8_t> bytes = midifile::loadedSongMidi;
    std::string reason;
    // The MIDI bytes in memory come first; only when there are none is the song's file read again.
    if (bytes.empty() && !readMidiFile(midifile::loadedSongPath, bytes))
        reason = "the song's file cannot be read any more";
    // An empty reason means success so far, so a failed read skips the write and its message is
    // kept.
    if (reason.empty())
        reason = writeFileAtomically(chosen.toStdString(), bytes);
    if (!reason.empty())
        ui::messageBox("The song could not be written to " + chosen.toStdString() + ": " + reason +
                           ".\nNothing was written.",
                       "Save As MIDI", ui::MessageIcon::Exclamation);
}

} // namespace qorvina::shell
