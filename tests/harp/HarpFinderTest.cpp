// The harp finder: the song's key from a signature or estimated from the notes, positions on
// the circle of fifths, the player's skills and harps as settings texts, and the ranking.
#include "HarpFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace qorvina::harp {
namespace {

constexpr int kG = 0, kC = 5, kF = 10; // harp key indexes

// A melody as display notes: each key sounds for its number of beats (96 ticks each).
struct Note {
    int key;
    int beats;
};
std::vector<DisplayNote> melody(std::initializer_list<Note> notes)
{
    std::vector<DisplayNote> list;
    int32_t t = 0;
    for (const Note &n : notes) {
        const int32_t end = t + n.beats * 96;
        list.push_back({static_cast<uint16_t>(list.size()), static_cast<uint8_t>(n.key), t, end});
        t = end;
    }
    return list;
}
NoteCounts countsOf(const std::vector<DisplayNote> &notes)
{
    return countNotes(notes.data(), static_cast<int>(notes.size()));
}

TEST(HarpFinderKey, SignaturesNameTheirKeys)
{
    struct Case {
        int sharpsFlats;
        bool minor;
        int tonic;
        const char *name;
    };
    const Case cases[] = {
        {0, false, 0, "C major"},  {1, false, 7, "G major"},   {2, false, 2, "D major"},
        {-1, false, 5, "F major"}, {-3, false, 3, "Eb major"}, {7, false, 1, "C# major"},
        {-7, false, 11, "B major"}, {0, true, 9, "A minor"},   {1, true, 4, "E minor"},
        {-3, true, 0, "C minor"},  {3, true, 6, "F# minor"},   {-5, true, 10, "Bb minor"},
    };
    for (const Case &c : cases) {
        const SongKey k = keyFromSignature(c.sharpsFlats, c.minor);
        EXPECT_EQ(k.tonic, c.tonic) << c.name;
        EXPECT_EQ(k.minor, c.minor) << c.name;
        EXPECT_TRUE(k.fromSignature);
        EXPECT_EQ(keyName(k), c.name);
    }
}

// Melodies whose key a player hears at once: the estimate must find it, and a key signature,
// when there is one, wins over what the notes suggest.
TEST(HarpFinderKey, EstimateFindsTheKeyOfGeneratedMelodies)
{
    struct Case {
        const char *name;
        std::vector<DisplayNote> notes;
        SongKey key;
    };
    const Case cases[] = {
        {"G major scale and arpeggio",
         melody({{67, 2}, {69, 1}, {71, 1}, {72, 1}, {74, 2}, {76, 1}, {78, 1}, {79, 2},
                 {74, 1}, {71, 1}, {67, 4}}),
         {7, false}},
        {"D major tune",
         melody({{62, 2}, {66, 1}, {69, 2}, {66, 1}, {64, 1}, {61, 1}, {62, 2}, {69, 1},
                 {71, 1}, {73, 1}, {74, 4}}),
         {2, false}},
        {"F major tune",
         melody({{65, 2}, {69, 1}, {72, 2}, {70, 1}, {69, 1}, {67, 1}, {65, 2}, {64, 1},
                 {65, 4}}),
         {5, false}},
        {"A natural minor tune",
         melody({{69, 3}, {72, 1}, {76, 2}, {74, 1}, {72, 1}, {71, 1}, {69, 3}, {64, 2},
                 {69, 4}}),
         {9, true}},
        {"E minor tune",
         melody({{64, 3}, {67, 1}, {71, 2}, {69, 1}, {67, 1}, {66, 1}, {64, 3}, {71, 2},
                 {64, 4}}),
         {4, true}},
        {"C minor tune",
         melody({{60, 3}, {63, 1}, {67, 2}, {65, 1}, {63, 1}, {62, 1}, {60, 3}, {67, 2},
                 {60, 4}}),
         {0, true}},
    };
    for (const Case &c : cases) {
        const NoteCounts counts = countsOf(c.notes);
        const SongKey k = songKey(counts, std::nullopt);
        EXPECT_EQ(keyName(k), keyName(c.key)) << c.name;
        EXPECT_FALSE(k.fromSignature);
        // A signature is taken as it is, whatever the notes say.
        const SongKey signed_ = songKey(counts, KeySignatureValue{-2, true});
        EXPECT_EQ(keyName(signed_), "G minor") << c.name;
        EXPECT_TRUE(signed_.fromSignature);
    }
    EXPECT_EQ(keyName(estimateKey(NoteCounts{})), "C major") << "no notes";
}

TEST(HarpFinderKey, CountsAreOncePerKeyWithTheirSoundingTime)
{
    const auto notes = melody({{60, 1}, {62, 2}, {60, 3}, {200, 1}});
    const NoteCounts c = countsOf(notes);
    EXPECT_EQ(c.total, 4);
    EXPECT_EQ(c.notes[60], 2);
    EXPECT_EQ(c.ticks[60], 4 * 96);
    EXPECT_EQ(c.notes[62], 1);
    EXPECT_EQ(c.notes[200], 1) << "a damaged file's key above 127 is still a note";
}

TEST(HarpFinderPosition, EveryHarpAndSongKeyPair)
{
    // Named positions as players know them.
    EXPECT_EQ(harpPosition(kC, 0), 1);   // C song on a C harp
    EXPECT_EQ(harpPosition(kC, 7), 2);   // G: cross harp
    EXPECT_EQ(harpPosition(kC, 2), 3);   // D
    EXPECT_EQ(harpPosition(kC, 9), 4);   // A
    EXPECT_EQ(harpPosition(kC, 5), 12);  // F
    EXPECT_EQ(harpPosition(kG, 2), 2);   // D on a G harp
    EXPECT_EQ(harpPosition(kF, 0), 2);   // C on an F harp
    // Over all 12 x 12 pairs: position p means the song's tonic is p - 1 fifths above the
    // harp's key, and each harp gives every position to exactly one tonic.
    for (int key = 0; key < kKeyCount; ++key) {
        bool seen[13] = {};
        const int harpTonic = (harpKeyTable[key].semitoneOffset + 12) % 12;
        for (int tonic = 0; tonic < 12; ++tonic) {
            const int p = harpPosition(key, tonic);
            ASSERT_GE(p, 1);
            ASSERT_LE(p, 12);
            EXPECT_EQ((harpTonic + 7 * (p - 1)) % 12, tonic) << "harp " << key << " tonic " << tonic;
            EXPECT_FALSE(seen[p]);
            seen[p] = true;
        }
    }
    const char *names[] = {"1st", "2nd", "3rd", "4th", "5th",  "6th",
                           "7th", "8th", "9th", "10th", "11th", "12th"};
    for (int p = 1; p <= 12; ++p)
        EXPECT_EQ(positionName(p), names[p - 1]);
}

TEST(HarpFinderPlayer, SkillsAndWeightsByTechniqueAndReed)
{
    const PlayerSkills halfBendsOnly{1, false, false, false};
    struct Case {
        int hole; // 1-10
        Technique technique;
        bool halfOnly; // playable with halfBendsOnly
        bool all;      // playable with kAllSkills
        int weight;
    };
    const Case cases[] = {
        {4, Blow, true, true, 0},    {4, Draw, true, true, 0},  {2, Bend1, true, true, 1},
        {2, Bend2, false, true, 2},  {3, Bend3, false, true, 3}, {8, Bend1, false, true, 2},
        {10, Bend2, false, true, 2}, {4, Over, false, true, 4}, {7, Over, false, true, 4},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(canPlay(halfBendsOnly, Richter, c.hole - 1, c.technique), c.halfOnly) << c.hole;
        EXPECT_EQ(canPlay(kAllSkills, Richter, c.hole - 1, c.technique), c.all) << c.hole;
        EXPECT_FALSE(c.technique != Draw && c.technique != Blow &&
                     canPlay(kNoSkills, Richter, c.hole - 1, c.technique));
        EXPECT_EQ(techniqueWeight(Richter, c.hole - 1, c.technique), c.weight) << c.hole;
    }
    // Overblows and overdraws are separate skills.
    const PlayerSkills overblowsOnly{0, false, true, false};
    EXPECT_TRUE(canPlay(overblowsOnly, Richter, 5, Over));
    EXPECT_FALSE(canPlay(overblowsOnly, Richter, 6, Over));

    // The words of --can.
    EXPECT_EQ(parseSkills("none"), kNoSkills);
    EXPECT_EQ(parseSkills("all"), kAllSkills);
    EXPECT_EQ(parseSkills("bend2, overdraw"), (PlayerSkills{2, false, false, true}));
    EXPECT_EQ(parseSkills("Bend1,BLOWBEND,overblow"), (PlayerSkills{1, true, true, false}));
    EXPECT_EQ(parseSkills("bend2,wah"), std::nullopt);
}

TEST(HarpFinderPlayer, OwnedHarpsAsSettingsText)
{
    EXPECT_EQ(ownedHarpsText(twelveRichterHarps()), "G,Ab,A,Bb,B,C,C#,D,Eb,E,F,F#");
    const std::vector<OwnedHarp> mixed = {{kC, Richter}, {7, Country}, {9, NaturalMinor}};
    EXPECT_EQ(ownedHarpsText(mixed), "C,D Country,E Natural Minor");
    EXPECT_EQ(parseOwnedHarps("C, d country ,E Natural Minor"), mixed);
    EXPECT_EQ(parseOwnedHarps("C,C,c Richter"), (std::vector<OwnedHarp>{{kC, Richter}}))
        << "repeats are one harp";
    // The enharmonic names harps are sold under name the same harps; the text keeps the
    // table's names.
    const std::vector<OwnedHarp> sold = {{6, Richter}, {11, Country}, {3, Richter}};
    EXPECT_EQ(parseOwnedHarps("Db, gb Country, A#"), sold);
    EXPECT_EQ(ownedHarpsText(sold), "C#,F# Country,Bb");
    for (const char *bad : {"", "H", "C,", "C Lucky", "C,,G", "Cb", "E#"})
        EXPECT_EQ(parseOwnedHarps(bad), std::nullopt) << '"' << bad << '"';
}

TEST(HarpFinderRanking, GMajorMelodyInTheMiddleOctaveRanksTheGHarpInFirstPositionFirst)
{
    const auto notes = melody({{67, 1}, {69, 1}, {71, 1}, {72, 1}, {74, 1}, {76, 1}, {78, 1},
                               {79, 2}, {78, 1}, {76, 1}, {74, 1}, {72, 1}, {71, 1}, {69, 1},
                               {67, 2}});
    const NoteCounts counts = countsOf(notes);
    const SongKey key = songKey(counts, std::nullopt);
    ASSERT_EQ(keyName(key), "G major");
    const PlayerProfile profile;
    const auto ranks = rankHarps(counts, key.tonic, profile.skills, profile.harps);
    ASSERT_EQ(ranks.size(), 12u * (2 * kMaxSongMove + 1)) << "each harp with the song moved -2 to +2 octaves";
    const HarpRank &best = ranks.front();
    EXPECT_EQ(best.key, kG);
    EXPECT_EQ(best.octave, 5);
    EXPECT_EQ(best.position, 1);
    EXPECT_EQ(best.unplayable, 0);
    EXPECT_EQ(best.hardness, 0);
    EXPECT_EQ(best.middle, best.total) << "holes 4 to 7 only";
    EXPECT_DOUBLE_EQ(best.middleShare(), 1.0);
    // The rows are in the order of the rule, and the C harp plays the song in 2nd position.
    for (std::size_t i = 1; i < ranks.size(); ++i)
        EXPECT_FALSE(ranksBefore(ranks[i], ranks[i - 1])) << i;
    for (const HarpRank &r : ranks) {
        if (r.key == kC) {
            EXPECT_EQ(r.position, 2);
        }
    }
}

// At equal difficulty the common positions come first, whatever their share of middle holes;
// difficulty still comes before the position.
TEST(HarpFinderRanking, AtEqualDifficultyTheCommonPositionsComeFirst)
{
    struct Harp {
        int position, hardness, middle;
    };
    const Harp harps[] = {{5, 0, 9}, {12, 0, 1}, {2, 0, 0}, {4, 0, 5}, {1, 1, 9}, {1, 0, 0},
                          {3, 0, 2}, {7, 0, 10}, {6, 0, 10}};
    std::vector<HarpRank> ranks;
    for (const Harp &h : harps) {
        HarpRank r;
        r.position = static_cast<int8_t>(h.position);
        r.hardness = h.hardness;
        r.middle = h.middle;
        r.total = 10;
        ranks.push_back(r);
    }
    std::sort(ranks.begin(), ranks.end(), ranksBefore);
    std::vector<std::pair<int, int>> order; // position, hardness
    for (const HarpRank &r : ranks)
        order.emplace_back(r.position, r.hardness);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}, {12, 0}, {4, 0}, {5, 0}, {6, 0},
                                                        {7, 0}, {1, 1}}));
}

// C, Eb and Ab: the C harp plays them +4, 4o and 6', the G harp an octave up only with bends
// (2'', 3''' and 4'). Without overblows the C harp loses a note and drops below the G harp;
// with them it needs less than the G harp's bends and comes first.
TEST(HarpFinderRanking, AnOverblowMelodyRisesWhenTheProfileHasOverblows)
{
    const NoteCounts counts = countsOf(melody({{72, 1}, {75, 1}, {80, 1}}));
    const std::vector<OwnedHarp> harps = {{kC, Richter}, {kG, Richter}};
    const PlayerSkills bender{3, true, false, false};
    PlayerSkills overblower = bender;
    overblower.overblows = true;

    const auto without = rankHarps(counts, 0, bender, harps);
    EXPECT_EQ(without[0].key, kG);
    EXPECT_EQ(without[0].octave, 6);
    EXPECT_EQ(without[0].unplayable, 0);
    EXPECT_EQ(without[0].bends, 3);
    EXPECT_EQ(without[0].hardness, 2 + 3 + 1);
    const HarpRank cWithout = judgeHarp(counts, 0, bender, kC, 5, Richter);
    EXPECT_EQ(cWithout.unplayable, 1);
    EXPECT_TRUE(ranksBefore(without[0], cWithout));

    const auto with = rankHarps(counts, 0, overblower, harps);
    EXPECT_EQ(with[0].key, kC);
    EXPECT_EQ(with[0].octave, 5);
    EXPECT_EQ(with[0].unplayable, 0);
    EXPECT_EQ(with[0].overs, 1);
    EXPECT_EQ(with[0].bends, 1);
    EXPECT_EQ(with[0].hardness, 4 + 1);
    EXPECT_EQ(with[1].key, kG);
}

TEST(HarpFinderRanking, NotesOffTheHarpAndTuningsAreJudgedByTheirTables)
{
    // Key 48 is below a C harp in octave 5; 82 (Bb) has no hole on a harmonic minor harp.
    const NoteCounts counts = countsOf(melody({{48, 1}, {82, 1}, {63, 1}}));
    const HarpRank richter = judgeHarp(counts, 0, kAllSkills, kC, 5, Richter);
    EXPECT_EQ(richter.unplayable, 1);
    EXPECT_EQ(richter.overs, 2) << "6o and 1o";
    const HarpRank minor = judgeHarp(counts, 0, kAllSkills, kC, 5, HarmonicMinor);
    EXPECT_EQ(minor.unplayable, 2);
    EXPECT_EQ(minor.hardness, 0) << "Eb is hole 2 blow on a minor harp";
    // Every owned harp in every octave.
    const std::vector<OwnedHarp> all = [] {
        std::vector<OwnedHarp> h;
        for (int t = 0; t < tuningCount(); ++t)
            for (int k = 0; k < kKeyCount; ++k)
                h.push_back({static_cast<int16_t>(k), static_cast<int16_t>(t)});
        return h;
    }();
    EXPECT_EQ(rankHarps(counts, 0, kAllSkills, all).size(), 12u * 5 * std::size_t(tuningCount()));
}

// A valve bend is a blow bend where the blow reed is the lower one: a player who blow-bends
// plays it, one who does not cannot.
TEST(HarpFinderRanking, AValveBendNeedsTheBendOfItsReed)
{
    EXPECT_TRUE(canPlay(kAllSkills, Richter, 3, ValveBend));
    EXPECT_FALSE(canPlay(kNoSkills, Richter, 3, ValveBend));
    PlayerSkills drawOnly{1, false, false, false};
    EXPECT_FALSE(canPlay(drawOnly, Richter, 3, ValveBend)) << "hole 4's blow reed";
    EXPECT_TRUE(canPlay(drawOnly, Richter, 7, ValveBend)) << "hole 8's draw reed";
    EXPECT_EQ(techniqueWeight(Richter, 3, ValveBend), 2);
    EXPECT_EQ(techniqueWeight(Richter, 7, ValveBend), 1);
}

// ---- Low keys and the song's move

// A tune in D4 to D5: the Low D harp plays it in holes 4 to 7 where it is made; the D harp
// needs the song an octave up for the same holes; however low or high a song is, no harp is read beyond two octaves of its own.
TEST(HarpFinderOctaves, LowKeysRankInTheirOwnOctaveAndTheSongMovesAtMostTwoOctaves)
{
    constexpr int kD = 7, kLowD = 19;
    const std::vector<OwnedHarp> harps = {{kD, Richter}, {kLowD, Richter}};
    const NoteCounts tune = countsOf(melody({{62, 1}, {64, 1}, {66, 1}, {67, 1}, {69, 1}, {71, 1}, {73, 1}, {74, 2}}));
    const auto ranks = rankHarps(tune, 2, kAllSkills, harps);
    ASSERT_EQ(ranks.size(), 2u * 5);
    EXPECT_EQ(rankName(ranks[0]), "D harp, song an octave up");
    EXPECT_EQ(rankName(ranks[1]), "Low D harp") << "the same holes, the D harp first by key";
    EXPECT_EQ(ranks[1].octave, 5);
    EXPECT_EQ(ranks[0].unplayable, 0);
    EXPECT_EQ(ranks[1].unplayable, 0);

    for (const int low : {12, 24, 84, 100}) {
        const NoteCounts far = countsOf(melody({{low, 1}, {low + 4, 1}, {low + 7, 1}}));
        for (const HarpRank &r : rankHarps(far, 0, kAllSkills, twelveRichterHarps())) {
            EXPECT_LE(std::abs(songMove(r)), kMaxSongMove) << low;
            EXPECT_EQ(rankName(r).find("va"), std::string::npos) << rankName(r);
        }
    }
    const struct {
        int octave;
        const char *name;
    } names[] = {{3, "C harp, song two octaves up"}, {4, "C harp, song an octave up"},
                 {5, "C harp"}, {6, "C harp, song an octave down"},
                 {7, "C harp, song two octaves down"}};
    for (const auto &n : names) {
        HarpRank r;
        r.key = kC;
        r.octave = static_cast<int16_t>(n.octave);
        EXPECT_EQ(rankName(r), n.name);
    }
    HarpRank country;
    country.key = 24;
    country.tuning = Country;
    EXPECT_EQ(rankName(country), "High G Country harp");
    // The profile's text names the Low keys and High G as --key takes them.
    EXPECT_EQ(ownedHarpsText(harps), "D,Low D");
    EXPECT_EQ(parseOwnedHarps("Low D, high g Country"),
              (std::vector<OwnedHarp>{{kLowD, Richter}, {24, Country}}));
}

} // namespace
} // namespace qorvina::harp
