#include "SongLoader.h"

#include "MelodyTrack.h"
#include "SongLyrics.h"
#include "TextDecoding.h"

#include "Notify.h"
#include "zentrax.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace qorvina::midifile {

int16_t loadedTrackCount = 0;
std::string loadedSongPath;
int32_t songLength = 0;
int32_t skippedEventCount = 0;
int32_t tempoEventCount = 0;
std::array<uint8_t, kSlotCount> channelPrograms{};
std::array<int16_t, kSlotCount> slotTranspose{};
std::array<std::string, kSlotCount> trackLabels{};
std::array<int32_t, kSlotCount> slotEventCounts{};
int16_t selectedTrack = 0;
std::vector<KeySignatureEvent> keySignatures;
FileByteSource midiFileHandle;
import::ImportOptions songImportOptions;
std::vector<uint8_t> loadedSongMidi;
std::vector<TimeSignature> songTimeSignatures;

EventCountReader countReader;
SongLoadReader songReader;

namespace {

// The texts of the storing pass, turned into songLyrics at its end.
LyricsCollector lyricsCollector;

// The player's ticks per beat are divided by 4 for its steps: a division below 4
// cannot be timed, and a negative one is SMPTE time, which this version does not play.
constexpr int16_t kSmallestDivision = 4;

// The track store is about to change: nothing may play from it.
void stopPlayback(ui::WindowId window)
{
    MIDISTOPPLAY(static_cast<int16_t>(window));
    MIDISEEKPLAY(window, 0);
}

std::string lowerAscii(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string format(const char *fmt, int a)
{
    char text[128];
    std::snprintf(text, sizeof text, fmt, a);
    return text;
}

} // namespace

// ---- The counting pass

int16_t EventCountReader::onChannelMessage(int16_t, int16_t channel, int16_t, int16_t)
{
    if (format == 0) {
        if (channel >= 0 && channel < kSlotCount)
            ++slotEventCounts[static_cast<std::size_t>(channel)];
    } else if (format == 1) {
        if (trackIndex >= 0 && trackIndex < kSlotCount)
            ++slotEventCounts[static_cast<std::size_t>(trackIndex)];
    }
    return 0;
}

// Tempo records of every track go to slot 0.
int16_t EventCountReader::onTempo(int32_t)
{
    ++slotEventCounts[0];
    return 0;
}

int16_t EventCountReader::onWarning(const char *)
{
    sawUnexpectedBytes = 1;
    return 0;
}

// ---- The storing pass

int16_t SongLoadReader::onHeader(int16_t fileFormat, int16_t, int16_t)
{
    MIDISETFILEFORMAT(fileFormat);
    return 0;
}

void SongLoadReader::makeRoom()
{
    flush();
    pendingSlot_ = trackIndex;
}

void SongLoadReader::flush()
{
    if (pendingCount_ == 0)
        return;
    const int32_t stored =
        MIDIADDTRACKEVENTS(pendingSlot_, pending_.data(), pendingCount_, results_.data());
    if (stored == pendingCount_) {
        // All taken: the song reaches at least the batch's last channel message.
        songLength = std::max(songLength, pendingChannelTime_);
    } else {
        for (int i = 0; i < pendingCount_; ++i) {
            const TrackEvent &e = pending_[static_cast<std::size_t>(i)];
            if (e.channel == ZX_TEMPO_MARK && e.status == ZX_TEMPO_MARK)
                continue; // a tempo record's refusal was never counted
            if (results_[static_cast<std::size_t>(i)] == ZX_OK)
                songLength = std::max(songLength, e.time);
            else if (results_[static_cast<std::size_t>(i)] == ZX_ERR_SLOT_FULL)
                ++skippedEventCount;
        }
    }
    pendingCount_ = 0;
    pendingChannelTime_ = INT32_MIN;
}

int16_t SongLoadReader::onTrackEnd()
{
    flush();
    return 0;
}

int16_t SongLoadReader::onTrackStart()
{
    flush();
    if (trackIndex < kSlotCount)
        ++loadedTrackCount;
    if (trackIndex == 0) {
        MIDIRESETTRACKS();
        channelPrograms.fill(0);
        trackLabels.fill("?");
        keySignatures.clear();
    }
    return 0;
}

int16_t SongLoadReader::onMetaEvent(int16_t type, int16_t length, const uint8_t *data)
{
    // Sequence or track name, and instrument name: the last one of a track wins.
    if ((type == 3 || type == 4) && trackIndex >= 0 && trackIndex < kSlotCount && format == 1) {
        const auto n = static_cast<std::size_t>(std::min<int>(length, kTrackNameLength));
        const char *text = reinterpret_cast<const char *>(data);
        const std::size_t shown = strnlen(text, n);
        const bool cut = shown == n && length > kTrackNameLength;
        trackLabels[static_cast<std::size_t>(trackIndex)] =
            decodeText(text, shown, cut ? TextEnd::Cut : TextEnd::Whole);
    }
    // Text, track name and lyric events: the song's words. Kept apart from the track store.
    // A text that fills the message buffer may have lost its end there.
    if (type == 1 || type == 3 || type == 5)
        lyricsCollector.addMeta(trackIndex, type, currentTime, reinterpret_cast<const char *>(data),
                                static_cast<std::size_t>(std::max<int16_t>(messageLength, 0)),
                                messageLength >= messageCapacity - 1 ? TextEnd::Cut
                                                                     : TextEnd::Whole);
    return 0;
}

int16_t SongLoadReader::onChannelMessage(int16_t type, int16_t channel, int16_t data1,
                                         int16_t data2)
{
    store(channel, type, data1, data2);
    pendingChannelTime_ = currentTime;
    return 0;
}

int16_t SongLoadReader::onProgram(int16_t channel, int16_t program)
{
    if (channel >= 0 && channel < kSlotCount)
        channelPrograms[static_cast<std::size_t>(channel)] = static_cast<uint8_t>(program);
    return 0;
}

int16_t SongLoadReader::onTempo(int32_t microsPerQuarter)
{
    // A file may say 0 (FF 51 03 00 00 00): the song keeps the fastest tempo the player
    // times by instead, so that its displays and the player agree on it.
    microsPerQuarter = std::max<int32_t>(microsPerQuarter, ZX_TEMPO_MIN);
    if (tempo == -1)
        tempo = microsPerQuarter;
    store(ZX_TEMPO_MARK, ZX_TEMPO_MARK, static_cast<int16_t>(microsPerQuarter >> 16),
          static_cast<int16_t>(microsPerQuarter & 0xFFFF));
    ++tempoEventCount;
    return 0;
}

int16_t SongLoadReader::onKeySignature(int16_t sharpsFlats, int16_t minor)
{
    // The count is a signed byte of the file.
    const int sf = sharpsFlats > 127 ? sharpsFlats - 256 : sharpsFlats;
    // A song has a handful; a damaged file with thousands costs no more than this many.
    if (keySignatures.size() < 4096)
        keySignatures.push_back({currentTime, static_cast<int8_t>(sf), minor != 0});
    return 0;
}

const KeySignatureEvent *keySignatureAtOrBefore(int32_t tick)
{
    const KeySignatureEvent *first = nullptr;
    for (const KeySignatureEvent &k : keySignatures)
        if (k.tick <= tick && (!first || k.tick < first->tick))
            first = &k;
    return first;
}

int16_t SongLoadReader::onTimeSignature(int16_t numerator, int16_t denominator, int16_t, int16_t)
{
    // Kept apart from the track store, like the words: the metronome and the practice
    // loop's beats read them.
    if (numerator > 0 && denominator >= 0 && denominator <= 6 && songTimeSignatures.size() < 4096)
        songTimeSignatures.push_back({currentTime, numerator, denominator});
    return 0;
}

// ---- Loading

namespace {

// The counting pass: how many records each slot needs, with the warnings of a cut or
// garbled file. The file is open and closed afterwards.
void countingPass()
{
    loadedTrackCount = 0;
    keySignatures.clear();
    songLength = 0;
    skippedEventCount = 0;
    MIDIFREEMEMORY();
    slotEventCounts.fill(0);
    countReader.sawUnexpectedBytes = 0;
    const int16_t counted = countReader.read();
    if (counted == -1)
        ui::messageBox("File Error, file truncated", "Warning", ui::MessageIcon::Exclamation);
    if (countReader.sawUnexpectedBytes)
        ui::messageBox("Some unexpected bytes appered", "Warning", ui::MessageIcon::Exclamation);
    midiFileHandle.close();
}

// Tracks are read one after the other: order the signatures by time, the last read of one
// tick winning.
void orderTimeSignatures()
{
    std::stable_sort(songTimeSignatures.begin(), songTimeSignatures.end(),
                     [](const TimeSignature &a, const TimeSignature &b) { return a.tick < b.tick; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < songTimeSignatures.size(); ++i) {
        if (kept > 0 && songTimeSignatures[kept - 1].tick == songTimeSignatures[i].tick)
            --kept;
        songTimeSignatures[kept++] = songTimeSignatures[i];
    }
    songTimeSignatures.resize(kept);
}

} // namespace

namespace {

// Opens the song's bytes: the converted file in memory, else the file itself.
bool openSong(const std::string &path)
{
    if (loadedSongMidi.empty())
        return midiFileHandle.open(path);
    midiFileHandle.openMemory(loadedSongMidi.data(), loadedSongMidi.size());
    return true;
}

std::string fileName(const std::string &path) { return std::filesystem::path(path).filename().string(); }

} // namespace

std::string importFailureText(const std::string &path, const import::ImportResult &song)
{
    const char *article = song.format == import::SongFormat::Abc ? "an" : "a";
    return fileName(path) + " is " + article + " " + import::songFormatName(song.format) +
           " that cannot be read:\n" + song.error + "\nNothing was changed.";
}

void UnloadMidiFile()
{
    MIDIFREEMEMORY();
    loadedTrackCount = 0;
    songLength = 0;
    selectedTrack = 0;
    slotTranspose.fill(0);
    songLyrics = {};
    songTimeSignatures.clear();
    loadedSongPath.clear();
    loadedSongMidi.clear();
    songReader.tempo = MidiFileReader{}.tempo;
}

int16_t LoadMidiFile(const std::string &path)
{
    import::ImportResult song = import::importSongFile(path, songImportOptions);
    return LoadMidiFile(path, std::move(song));
}

int16_t LoadMidiFile(const std::string &path, import::ImportResult &&song)
{
    loadedTrackCount = 0;
    loadedSongPath = path;
    slotTranspose.fill(0);
    songLyrics = {};
    songTimeSignatures.clear();
    loadedSongMidi = std::move(song.midi);
    if (song.format != import::SongFormat::Midi && loadedSongMidi.empty()) {
        if (!song.cancelled)
            ui::messageBox(importFailureText(path, song), "LoadMidiFile");
        return -1;
    }
    if (!openSong(path)) {
        ui::messageBox("Error opening file!", "LoadMidiFile");
        return -1;
    }
    countingPass();
    if (MIDIALLOCMEMORY(slotEventCounts.data()) != ZX_OK)
        return -1;

    // Storing pass: the same bytes, so every record offered fits its slot.
    openSong(path); // when this fails the pass reads nothing
    loadedTrackCount = 0;
    songLength = 0;
    skippedEventCount = 0;
    tempoEventCount = 0;
    songReader.tempo = -1;
    lyricsCollector.clear();
    songTimeSignatures.clear();
    songReader.read();
    songReader.flush(); // a chunk cut short ends without its end hook
    orderTimeSignatures();
    songLyrics = lyricsCollector.finish();
    lyricsCollector.clear();
    if (songReader.tempo == -1)
        songReader.tempo = 500000;
    // The player's tempo is this song's from now on: until the first start it still held the
    // tempo where the song before stopped, and a speed change reports the player's tempo.
    MIDISETTEMPO(songReader.tempo);
    midiFileHandle.close();

    if (skippedEventCount > 0)
        ui::messageBox(format("%d messages skipped for memory reasons!", skippedEventCount),
                       "Load Message");
    if (!song.warnings.empty())
        ui::messageBox("Some of " + fileName(path) + " could not be read and was left out:\n" +
                           song.warnings + "The rest was opened.",
                       "Load Message");
    return 0;
}

std::vector<std::string> buildTrackList()
{
    std::vector<std::string> items;
    selectedTrack = -1;
    for (int s = 0; s < kSlotCount; ++s) {
        const int16_t n = MIDIGETTRACKLENGTH(static_cast<int16_t>(s));
        std::string &label = trackLabels[static_cast<std::size_t>(s)];
        char text[128];
        if (n <= 0)
            std::snprintf(text, sizeof text, "Channel %2d: Off", s);
        else if (songReader.format == 0)
            std::snprintf(text, sizeof text, "Channel %2d: On (Prog %d)", s,
                          channelPrograms[static_cast<std::size_t>(s)]);
        else
            std::snprintf(text, sizeof text, "Channel %2d: On (%s)", s, label.c_str());
        // The slot that holds only the tempo map is not the one to show.
        if (n > 0 && selectedTrack == -1 && n > tempoEventCount)
            selectedTrack = static_cast<int16_t>(s);
        label = text;
        items.push_back(label);
    }
    if (selectedTrack == -1)
        selectedTrack = 0;
    return items;
}

namespace {

// Stops the old song where it is and forgets what belongs to it: its notes, the position
// displays and the words.
void leaveOldSong(SongWindow &window)
{
    stopPlayback(window.windowId());
    window.playbackStopped();
    window.setSongPosition(0);
    window.forgetSongNotes();
    window.clearPositionDisplays();
    songLyrics = {};
    window.setLyrics(songLyrics);
}

// What a file that could not be loaded shows: no tracks and the invalid title.
void showNotLoaded(SongWindow &window)
{
    window.setTrackList({"Midi File not loaded"});
    window.selectTrack(0);
}

std::string invalidTitle() { return std::string(kApplicationTitle) + " - Invalid File"; }

// A loaded song: its title, the track list and the track to show (the melody track when
// that option is on), its notes, words, length and tempo.
void showLoadedSong(SongWindow &window, const std::string &name)
{
    window.setTitle(std::string(kApplicationTitle) + " - " + lowerAscii(name));
    const std::array<std::string, kSlotCount> names = trackLabels; // before the list's texts
    window.setTrackList(buildTrackList());
    if (preferMelodyTrack) {
        const SongWindow::KeyRange harp = window.harpKeyRange();
        const MelodyPick melody = pickMelodyTrack(names, harp.low, harp.high);
        if (melody.slot >= 0)
            selectedTrack = static_cast<int16_t>(melody.slot);
    }
    window.setSongPosition(0);
    window.selectTrack(selectedTrack);
    window.showTrackNotes(selectedTrack);
    window.setLyrics(songLyrics);
    window.setScrollRange(songLength / songReader.division + 1);
    window.updateTempoDisplay();
}

void endLoad(SongWindow &window)
{
    window.setBusyCursor(false);
    window.repaintNoteStrip();
    window.songLoaded();
}

} // namespace

int16_t LoadListedSong(SongWindow &window, const std::vector<std::string> &paths,
                       int16_t &cursor)
{
    if (cursor < 0 || static_cast<std::size_t>(cursor) >= paths.size())
        return 0;
    const std::string path = paths[static_cast<std::size_t>(cursor)];
    ++cursor;
    const std::string name = std::filesystem::path(path).stem().string();
    // A tune, score or tab is converted before the old song is left: one that cannot be
    // read leaves the song shown as it was.
    songImportOptions.harp = window.tabHarp();
    import::ImportResult song = import::importSongFile(path, songImportOptions);
    if (song.cancelled)
        return kSongKept;
    if (song.format != import::SongFormat::Midi && song.midi.empty()) {
        ui::messageBox(importFailureText(path, song), "Open", ui::MessageIcon::Exclamation,
                       window.windowId());
        return kSongKept;
    }
    leaveOldSong(window);

    window.setBusyCursor(true);
    if (LoadMidiFile(path, std::move(song)) != 0) {
        showNotLoaded(window);
        ui::messageBox("Cannot load file", "", ui::MessageIcon::None, window.windowId());
    }

    if (loadedTrackCount <= 0) {
        songLyrics = {};
        window.setTitle(invalidTitle());
    } else if (static_cast<uint16_t>(songReader.format) > 1 ||
               songReader.division < kSmallestDivision) {
        // The format is an unsigned word of the file: one with its top bit set is no
        // format 0 or 1 either.
        ui::messageBox("Invalid Format for this version", "LoadMidiFile", ui::MessageIcon::None,
                       window.windowId());
        loadedTrackCount = 0;
        songLyrics = {};
        // The previous song is gone from the store: show what any failed load shows rather
        // than its title and tracks, which could no longer be played.
        showNotLoaded(window);
        window.setTitle(invalidTitle());
        endLoad(window);
        return 0;
    } else {
        showLoadedSong(window, name);
    }
    endLoad(window);
    return 1;
}

} // namespace qorvina::midifile
