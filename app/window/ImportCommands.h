// The window's side of the tunes that are not MIDI files: File > Save As MIDI... (the song
// as the Standard MIDI File it is played from) and the list of tunes an ABC file with
// several offers to choose from.
#pragma once

#include "ImportTypes.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace qorvina::shell {

/// Save As MIDI: asks for the file (the song's name with .mid, in its folder) and writes the
/// loaded song there, converted or, for a MIDI file, as it is; says so when it cannot.
void saveAsMidi(QWidget *window);

/// The file dialog of Save As MIDI, a seam for tests: the chosen path, or an empty text when
/// cancelled. An empty function restores the program's own; returns the previous one.
using MidiFileAsker = std::function<QString(QWidget *window, const QString &suggestion)>;
MidiFileAsker setMidiFileAsker(MidiFileAsker asker);

/// The Choose Tune dialog (template CHOOSETUNE) over owner: the index of the tune chosen, or
/// -1 when cancelled.
int chooseTune(QWidget *owner, const std::vector<import::TuneTitle> &tunes);

/// The Read Tabs As dialog (template TABREADING) showing current: the notation chosen, or
/// nothing when cancelled.
std::optional<import::TabNotation> askTabReading(QWidget *owner, import::TabNotation current);

/// Makes the loader ask with the Choose Tune dialog over owner (the main window).
void installTuneChooser(QWidget *owner);

} // namespace qorvina::shell
