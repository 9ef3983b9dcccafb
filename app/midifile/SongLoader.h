// Loading a song: the file is read twice, once to count the records each track slot
// needs and once to store them in the player's track store, sized exactly in between.
// Leaves the song state that playback, the view and the track list work from.
#pragma once

#include "FileByteSource.h"
#include "MidiFileReader.h"
#include "QorvinaVersion.h"
#include "SongImport.h"
#include "SongWindow.h"
#include "zentrax.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qorvina::midifile {

/// The program's version as it shows it ("0.6beta", from the build's project version), and
/// its title: the first part of every window title and the about box's first line.
inline constexpr char kVersionText[] = QORVINA_VERSION_TEXT;
inline constexpr char kApplicationTitle[] = "Qorvina " QORVINA_VERSION_TEXT;
/// What the program is, under its title in the about box (the project's description).
inline constexpr char kApplicationDescription[] = QORVINA_DESCRIPTION;
inline constexpr int kSlotCount = 16;
/// Track names are shown cut to this many characters.
inline constexpr int kTrackNameLength = 30;

// ---- Song state

/// Track chunks 0..15 the storing pass started; 0 = no song loaded.
extern int16_t loadedTrackCount;
/// The file the song in the track store was read from (the path the last LoadMidiFile was
/// given); what it names counts only while loadedTrackCount > 0. The play list may have been
/// emptied or moved on since, while the song is still shown.
extern std::string loadedSongPath;
/// Largest time (ticks) of the channel messages stored; 0 when none.
extern int32_t songLength;
/// Channel messages the store refused because their slot was full. 32 bits, so that
/// any number of refusals is reported truly.
extern int32_t skippedEventCount;
/// Tempo events met by the storing pass.
extern int32_t tempoEventCount;
/// Per MIDI channel, the program of its last program change; 0 when none.
extern std::array<uint8_t, kSlotCount> channelPrograms;
/// Per slot: while loading the track's name (format 1) or "?"; afterwards the text of
/// the slot's item in the track list.
extern std::array<std::string, kSlotCount> trackLabels;
/// Per slot, the records the counting pass found: the capacities of the track store.
extern std::array<int32_t, kSlotCount> slotEventCounts;
/// A key-signature meta event: when it comes (ticks) and the key it names.
struct KeySignatureEvent {
    int32_t tick = 0;
    int8_t sharpsFlats = 0; ///< sharps 1-7, flats -1 to -7
    bool minor = false;
};
/// The key-signature events of the song in the order of the file, any track; empty before
/// a load and for a song without one.
extern std::vector<KeySignatureEvent> keySignatures;
/// The earliest key-signature event at or before tick (the first in the file among equals);
/// null when there is none.
const KeySignatureEvent *keySignatureAtOrBefore(int32_t tick);
/// Per slot, the semitones its notes were transposed by since the song was loaded (the
/// Transpose dialog's doing), so that a song's settings can say how it was played.
extern std::array<int16_t, kSlotCount> slotTranspose;
/// The slot shown in the track list, whose notes are drawn and which playback monitors.
extern int16_t selectedTrack;
/// The file the current pass reads.
extern FileByteSource midiFileHandle;

/// A time-signature event of the song: beats per bar and the beat's note value as a power
/// of two (2 = quarter, 3 = eighth), from tick on.
struct TimeSignature {
    int32_t tick;
    int16_t numerator;
    int16_t denominatorPower;
    bool operator==(const TimeSignature &) const = default;
};
/// The song's time signatures in time order (every track's; of several at one tick the
/// last read), from the storing pass; empty when the song has none.
extern std::vector<TimeSignature> songTimeSignatures;

/// The counting pass: records per slot.
class EventCountReader final : public DirectMidiFileReader<EventCountReader> {
public:
    int16_t readByte() override { return static_cast<int16_t>(midiFileHandle.get()); }
    ByteRun bufferedBytes() const
    {
        return {midiFileHandle.bufferedNext(), midiFileHandle.bufferedEnd()};
    }
    void skipBufferedBytes(std::size_t n) { midiFileHandle.skipBuffered(n); }
    int16_t onChannelMessage(int16_t type, int16_t channel, int16_t data1, int16_t data2) override;
    int16_t onTempo(int32_t microsPerQuarter) override;
    int16_t onWarning(const char *text) override;

    /// Set when a stray byte was met in a track.
    int16_t sawUnexpectedBytes = 0;
};

/// The storing pass: channel messages and tempo events into the track store. Its
/// format, division and tempo are the song's after a load.
class SongLoadReader final : public DirectMidiFileReader<SongLoadReader> {
public:
    int16_t readByte() override { return static_cast<int16_t>(midiFileHandle.get()); }
    ByteRun bufferedBytes() const
    {
        return {midiFileHandle.bufferedNext(), midiFileHandle.bufferedEnd()};
    }
    void skipBufferedBytes(std::size_t n) { midiFileHandle.skipBuffered(n); }
    int16_t onHeader(int16_t format, int16_t trackCount, int16_t division) override;
    int16_t onTrackStart() override;
    int16_t onTrackEnd() override;
    int16_t onMetaEvent(int16_t type, int16_t length, const uint8_t *data) override;
    int16_t onChannelMessage(int16_t type, int16_t channel, int16_t data1, int16_t data2) override;
    int16_t onProgram(int16_t channel, int16_t program) override;
    int16_t onTempo(int32_t microsPerQuarter) override;
    int16_t onKeySignature(int16_t sharpsFlats, int16_t minor) override;
    int16_t onTimeSignature(int16_t numerator, int16_t denominator, int16_t clocks,
                            int16_t thirtySeconds) override;

    /// Hands the records gathered since the last flush to the track store in one batch,
    /// counting what it refused as the single-record calls did.
    void flush();

private:
    static constexpr int kPendingRecords = 512;

    /// Records of the current chunk on their way to the store, in the order of the file
    /// (channel messages and tempo records alike, so that a slot's order stays the file's),
    /// written straight into the batch.
    void store(int16_t channel, int16_t status, int16_t data1, int16_t data2)
    {
        if (pendingCount_ == kPendingRecords || pendingSlot_ != trackIndex) [[unlikely]]
            makeRoom();
        pending_[static_cast<std::size_t>(pendingCount_++)] =
            TrackEvent{currentTime, static_cast<uint16_t>(channel), static_cast<uint16_t>(status),
                       static_cast<uint16_t>(data1), static_cast<uint16_t>(data2)};
    }
    /// Flushes a full batch or one of another chunk before the next record is gathered.
    [[gnu::noinline]] void makeRoom();

    std::array<TrackEvent, kPendingRecords> pending_{};
    std::array<int16_t, kPendingRecords> results_{};
    int pendingCount_ = 0;
    int16_t pendingSlot_ = 0;
    /// The time of the batch's last channel message (its largest: one batch holds records
    /// of one chunk, whose times never go back); INT32_MIN when it holds none.
    int32_t pendingChannelTime_ = INT32_MIN;
};

extern EventCountReader countReader;
extern SongLoadReader songReader;

/// How songs that are not MIDI files are converted: the ABC tune to open (and who chooses
/// one of several), the tab notation. The harp of a text tab is the window's at each load.
extern import::ImportOptions songImportOptions;
/// The loaded song as the Standard MIDI File it was converted to; empty for a song read from
/// a MIDI file (and when none is loaded).
extern std::vector<uint8_t> loadedSongMidi;

/// Reads the file at path into the track store, converting an ABC tune, a MusicXML score or
/// a text tab first. 0 when the store was allocated and the storing pass ran; -1 when the
/// file cannot be opened or converted or the store cannot be had.
int16_t LoadMidiFile(const std::string &path);
/// Forgets the loaded song as a first start has none: the track store freed, no tracks,
/// length, words, meters, file or converted bytes, the first track shown, every transposition
/// and the tempo back to the reader's 120 bpm. The player must be stopped.
void UnloadMidiFile();
/// The same for a file already converted (or found to be a MIDI file) by importSongFile.
int16_t LoadMidiFile(const std::string &path, import::ImportResult &&song);

/// The message for a file that could not be converted: what it is, where reading failed and
/// that nothing was changed.
std::string importFailureText(const std::string &path, const import::ImportResult &song);

/// What LoadListedSong returns for a file that could not be converted (or a tune choice
/// cancelled): the song shown before stays loaded and shown.
inline constexpr int16_t kSongKept = 2;

/// Loads the play-list entry at cursor and moves the cursor one further. 0 when the
/// cursor is at or past the end (nothing done) or the file's format was refused;
/// kSongKept when a file that is not a MIDI file could not be converted; 1 after any
/// other attempt, successful or not.
int16_t LoadListedSong(SongWindow &window, const std::vector<std::string> &paths,
                       int16_t &cursor);

/// Fills the track list from the track store (16 items, one per slot) and chooses
/// selectedTrack; returns the items, which are also left in trackLabels.
std::vector<std::string> buildTrackList();

} // namespace qorvina::midifile
