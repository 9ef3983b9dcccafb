// The storing pass hands its records to the track store in batches. Each file here is
// loaded by the program's loader and, for comparison, stored record by record through the
// single-record call as the loader did before: every slot's records, the refused count and
// the song length must be the same.
#include "HostileSeeds.h"
#include "Notify.h"
#include "SmfBuilder.h"
#include "SongLoader.h"
#include "zentrax.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace qorvina;
using qorvina::testing::Bytes;
using qorvina::testing::SmfBuilder;
using qorvina::testing::TrackBuilder;

struct StoreImage {
    std::array<std::vector<TrackEvent>, ZX_TRACK_SLOTS> slots;
    int32_t skipped = 0;
    int32_t length = 0;
};

StoreImage imageOfStore(int32_t skipped, int32_t length)
{
    StoreImage img;
    for (int16_t s = 0; s < ZX_TRACK_SLOTS; ++s)
        for (int16_t i = 0; i < MIDIGETTRACKLENGTH(s); ++i) {
            TrackEvent e{};
            MIDIGETTRACKEVENT(s, i, &e);
            img.slots[static_cast<std::size_t>(s)].push_back(e);
        }
    img.skipped = skipped;
    img.length = length;
    return img;
}

/// The storing pass as it was: one MIDIADDTRACKEVENT per channel message and tempo event.
class SingleRecordStore final : public midifile::MidiFileReader {
public:
    explicit SingleRecordStore(const Bytes &bytes) : bytes_(bytes) {}
    int16_t readByte() override { return pos_ < bytes_.size() ? bytes_[pos_++] : -1; }
    int16_t onHeader(int16_t format, int16_t, int16_t) override
    {
        MIDISETFILEFORMAT(format);
        return 0;
    }
    int16_t onTrackStart() override
    {
        if (trackIndex == 0)
            MIDIRESETTRACKS();
        return 0;
    }
    int16_t onChannelMessage(int16_t type, int16_t channel, int16_t data1, int16_t data2) override
    {
        const int16_t r = MIDIADDTRACKEVENT(trackIndex, channel, currentTime, type, data1, data2);
        if (r == ZX_OK)
            length = std::max(length, currentTime);
        else if (r == ZX_ERR_SLOT_FULL)
            ++skipped;
        return 0;
    }
    int16_t onTempo(int32_t t) override
    {
        t = std::max<int32_t>(t, ZX_TEMPO_MIN); // the song keeps no tempo faster than the player's
        MIDIADDTRACKEVENT(trackIndex, ZX_TEMPO_MARK, currentTime, ZX_TEMPO_MARK, static_cast<int16_t>(t >> 16),
                          static_cast<int16_t>(t & 0xFFFF));
        return 0;
    }
    int32_t skipped = 0, length = 0;

private:
    const Bytes &bytes_;
    std::size_t pos_ = 0;
};

std::string tempFile(const std::string &name)
{
    return ::testing::TempDir() + "qorvina_batch_" + std::to_string(::getpid()) + "_" + name;
}

void expectSameBothWays(const std::string &what, const Bytes &bytes)
{
    SCOPED_TRACE(what);
    // The load's boxes ("file truncated", "messages skipped") are not what is compared.
    const ui::MessageSink old = ui::setMessageSink([](const ui::MessageBoxRequest &) {});
    const std::string path = tempFile("song.mid");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    if (midifile::LoadMidiFile(path) != 0) {
        std::remove(path.c_str());
        ui::setMessageSink(old);
        return; // nothing stored either way
    }
    const StoreImage batched = imageOfStore(midifile::skippedEventCount, midifile::songLength);
    std::remove(path.c_str());

    ASSERT_EQ(MIDIALLOCMEMORY(midifile::slotEventCounts.data()), ZX_OK);
    SingleRecordStore single(bytes);
    single.read();
    const StoreImage reference = imageOfStore(single.skipped, single.length);

    EXPECT_EQ(batched.skipped, reference.skipped);
    EXPECT_EQ(batched.length, reference.length);
    for (std::size_t s = 0; s < batched.slots.size(); ++s) {
        ASSERT_EQ(batched.slots[s].size(), reference.slots[s].size()) << "slot " << s;
        if (!batched.slots[s].empty()) {
            EXPECT_EQ(std::memcmp(batched.slots[s].data(), reference.slots[s].data(),
                                  batched.slots[s].size() * sizeof(TrackEvent)),
                      0)
                << "slot " << s;
        }
    }
    MIDIFREEMEMORY();
    ui::setMessageSink(old);
}

Bytes readAll(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

TEST(BatchLoad, TheExampleSongsStoreAsRecordByRecord)
{
    int songs = 0;
    for (const auto &entry : std::filesystem::directory_iterator(QORVINA_EXAMPLES))
        if (entry.path().extension() == ".mid" || entry.path().extension() == ".kar") {
            expectSameBothWays(entry.path().filename().string(), readAll(entry.path()));
            ++songs;
        }
    EXPECT_GE(songs, 2);
}

TEST(BatchLoad, TheFuzzSeedsStoreAsRecordByRecord)
{
    for (const auto &[name, bytes] : qorvina::testing::hostileSeeds())
        expectSameBothWays(name, bytes);
}

TEST(BatchLoad, BuiltFilesStoreAsRecordByRecord)
{
    // More records than a slot holds: the store refuses the rest, counted the same.
    TrackBuilder crowded;
    crowded.tempo(0, 500000);
    for (int i = 0; i < 17000; ++i)
        crowded.noteOn(1, 0, 60 + i % 12).noteOff(1, 0, 60 + i % 12);
    crowded.endOfTrack();

    // Format 0: channel messages go to the slot of their channel, tempo records to slot 0,
    // interleaved with slot 0's own notes.
    TrackBuilder mixed;
    for (int i = 0; i < 3000; ++i) {
        mixed.noteOn(2, i % 16, 40 + i % 40).controller(0, (i + 3) % 16, 7, i % 128);
        if (i % 250 == 0)
            mixed.tempo(0, 400000 + static_cast<uint32_t>(i));
        mixed.noteOff(3, i % 16, 40 + i % 40);
    }
    mixed.endOfTrack();

    // Seventeen tracks: the seventeenth has no slot, its tempo records still go to slot 0.
    SmfBuilder seventeen;
    seventeen.header(1, 17, 96);
    for (int t = 0; t < 17; ++t) {
        TrackBuilder tr;
        tr.tempo(10 * static_cast<uint32_t>(t), 500000).noteOn(5, t % 16, 60).noteOff(90, t % 16, 60);
        seventeen.track(tr.endOfTrack());
    }

    TrackBuilder small;
    small.tempo(0, 600000).noteOn(0, 0, 60).noteOff(96, 0, 60);
    small.endOfTrack();

    const std::pair<const char *, Bytes> files[] = {
        {"a full slot", SmfBuilder().header(1, 2, 96).track(crowded).track(small).bytes},
        {"format 0 over 16 channels", SmfBuilder().header(0, 1, 96).track(mixed).bytes},
        {"seventeen tracks", seventeen.bytes},
        {"a chunk cut in the middle", SmfBuilder().header(1, 2, 96).track(small).track(mixed).cut(2000).bytes},
        {"batches across several chunks", SmfBuilder().header(1, 3, 96).track(mixed).track(small).track(mixed).bytes},
    };
    for (const auto &[what, bytes] : files)
        expectSameBothWays(what, bytes);
}

} // namespace
