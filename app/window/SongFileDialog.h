// The File Open dialog: Qt's own file dialog (the same on every desktop, and one whose
// matching ignores letter case, so "*.MID" finds the lower-case names Linux files usually
// have), with the song patterns behind its one filter, a size that shows its columns, and
// a mend for choosing several files after a folder was typed into the name field.
#pragma once

#include <QFileDialog>
#include <QStringList>

namespace qorvina::shell {

/// The dialog's filters: "Midi Files (*.MID)" first, as the program has always shown it, then
/// karaoke files and every kind of MIDI file (";;" between them).
QString songFileFilter();
/// The names the first filter lets through, in any letter case: those of every filter
/// (*.MID, *.kar, *.midi, *.rmi, *.m3u ...), each once.
QStringList songFilePatterns();
/// The names one of the filters lets through: the first one's as above, another's those of
/// its text.
QStringList songFilePatterns(const QString &filter);

class SongFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit SongFileDialog(QWidget *owner);
    /// The files chosen, valid after the dialog was accepted.
    QStringList chosenFiles() const { return chosen_; }
    /// Files (not folders) selected in the dialog's list or detail view.
    QStringList filesSelectedInView() const;

    /// Runs the dialog in folder (Qt's choice when it is ""); the chosen files, or none
    /// when it was cancelled.
    static QStringList choose(QWidget *owner, const QString &folder = {});

public slots:
    void accept() override;

private:
    void applyPatterns();
    QStringList chosen_;
};

} // namespace qorvina::shell
