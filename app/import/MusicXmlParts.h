// The pieces of the MusicXML reader that its files share: the .mxl archive
// (MusicXmlArchive.cpp), the parts with their measures in playing order (MusicXmlMeasures.cpp)
// and the notes read from them (MusicXmlImport.cpp). Private to the import library;
// MusicXmlImport.h is its face.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qorvina::import::musicxml {

inline constexpr int kDivision = 480; // ticks per quarter of the written file

/// A decimal of the score ("72.5", "0.5"), 0 when there is none: read without the C library's
/// locale, which a window program has set to the user's (a decimal comma would cut "72.5" to 72).
double decimalOf(std::string_view text);

/// "line 3, column 7" of a byte offset into text, columns counted in characters.
std::string lineAndColumn(std::string_view text, std::ptrdiff_t offset);

/// The score inside a .mxl file: the first root file that META-INF/container.xml names.
bool unpackScore(std::string_view archive, std::string &score, std::string &name, std::string &error);

struct PartInfo {
    std::string id;
    std::string name;
    int program = 0;
    std::vector<pugi::xml_node> measures;
};

/// The parts in score order with their measures, from a partwise or a timewise score.
std::vector<PartInfo> readParts(pugi::xml_node score, bool timewise);

// What a measure holds that lasts beyond it: the divisions and transposition in force at
// its start, and its length in ticks.
struct MeasureState {
    int divisions = 1;
    int transpose = 0;
    double length = 0;
};

/// The semitones of a <transpose> element.
int transposeOf(pugi::xml_node t);

/// Reads the part's measures in file order for the state at each one's start and its length.
std::vector<MeasureState> measureStates(const PartInfo &part);

/// The indices of the measures in playing order, from the barlines and sounds of the first
/// part's measures: repeats taken as often as they say, the ending of each pass, a da capo or
/// dal segno jump once (then no more repeats, the last endings, to the coda or to the fine).
std::vector<std::size_t> measureOrder(const std::vector<pugi::xml_node> &measures);

} // namespace qorvina::import::musicxml
