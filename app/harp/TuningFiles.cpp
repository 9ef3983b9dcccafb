#include "TuningFiles.h"

#include "NumberText.h"
#include "XdgDirs.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace qorvina::harp {

namespace {

// The shipped files' text, built into the program (generated from app/harp/tunings).
struct ShippedFile {
    const char *stem;
    const char *text;
};
#include "ShippedTunings.inc"

std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Lower case without blanks, dashes and underscores: how names and words are compared.
std::string squeeze(std::string_view s)
{
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '-' && c != '_' && c != '\t')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string_view> words(std::string_view s)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == ','))
            ++i;
        std::size_t j = i;
        while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])) && s[j] != ',')
            ++j;
        if (j > i)
            out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The program's one reader of whole numbers in its files (the words hold no blanks).
std::optional<int> number(std::string_view s, int lo, int hi)
{
    if (const auto v = settings::wholeNumberIn(s, lo, hi))
        return static_cast<int>(*v);
    return std::nullopt;
}

// Ten semitones 0-36 into reeds; an error text otherwise.
std::string readReeds(std::string_view value, int16_t (&reeds)[kHoleCount])
{
    const auto w = words(value);
    if (w.size() != kHoleCount)
        return "needs " + std::to_string(kHoleCount) + " semitones, one per hole, not " +
               std::to_string(w.size());
    for (int h = 0; h < kHoleCount; ++h) {
        const auto v = number(w[std::size_t(h)], 0, kMaxReedSemitone);
        if (!v)
            return "'" + std::string(w[std::size_t(h)]) + "' is no semitone from 0 to " +
                   std::to_string(kMaxReedSemitone);
        reeds[h] = static_cast<int16_t>(*v);
    }
    return {};
}

// "1-6", "3 4 5", "all" or "none" into the valved flags; an error text otherwise.
std::string readValves(std::string_view value, bool (&valved)[kHoleCount])
{
    std::fill(std::begin(valved), std::end(valved), false);
    const std::string all = squeeze(value);
    if (all == "none")
        return {};
    if (all == "all") {
        std::fill(std::begin(valved), std::end(valved), true);
        return {};
    }
    for (std::string_view w : words(value)) {
        const auto dash = w.find('-');
        const auto from = number(w.substr(0, dash), 1, kHoleCount);
        const auto to = dash == std::string_view::npos ? from : number(w.substr(dash + 1), 1, kHoleCount);
        if (!from || !to || *to < *from)
            return "'" + std::string(w) + "' is no hole (1 to 10) nor a range of holes";
        for (int h = *from; h <= *to; ++h)
            valved[h - 1] = true;
    }
    return {};
}

// One "word = value" line into the tuning; an error text otherwise.
std::string readLine(std::string_view word, std::string_view value, Tuning &t)
{
    const std::string w = squeeze(word);
    if (w == "name") {
        if (value.empty())
            return "the name is empty";
        t.name = std::string(value);
        return {};
    }
    if (w == "blow") {
        std::string e = readReeds(value, t.blow);
        if (e.empty() && t.blow[0] != 0)
            e = "hole 1 blow is the 0 the other reeds are counted from";
        return e.empty() ? e : "blow " + e;
    }
    if (w == "draw") {
        const std::string e = readReeds(value, t.draw);
        return e.empty() ? e : "draw " + e;
    }
    if (w == "valves")
        return readValves(value, t.valved);
    if (w == "soldas") {
        const std::string v = squeeze(value);
        if (v != "2ndposition" && v != "2nd" && v != "1stposition" && v != "1st")
            return "'sold as' takes '1st position' or '2nd position'";
        t.soldAsSecondPosition = v.front() == '2';
        return {};
    }
    return "unknown word '" + std::string(trim(word)) + "' (name, blow, draw, valves, sold as)";
}

std::optional<std::string> readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::optional<Tuning> parseTuning(std::string_view text, TuningError &error)
{
    Tuning t;
    std::vector<std::string> seen;
    int line = 0;
    while (!text.empty() || line == 0) {
        ++line;
        const auto end = text.find('\n');
        std::string_view l = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        l = trim(l.substr(0, l.find('#')));
        if (l.empty())
            continue;
        const auto eq = l.find_first_of("=:");
        if (eq == std::string_view::npos) {
            error = {line, "'" + std::string(l) + "' is no 'word = value' line"};
            return std::nullopt;
        }
        const std::string word = squeeze(l.substr(0, eq));
        if (std::find(seen.begin(), seen.end(), word) != seen.end()) {
            error = {line, "'" + std::string(trim(l.substr(0, eq))) + "' is given twice"};
            return std::nullopt;
        }
        seen.push_back(word);
        if (std::string e = readLine(l.substr(0, eq), trim(l.substr(eq + 1)), t); !e.empty()) {
            error = {line, e};
            return std::nullopt;
        }
    }
    for (const char *needed : {"name", "blow", "draw"})
        if (std::find(seen.begin(), seen.end(), needed) == seen.end()) {
            error = {line + 1, std::string("the '") + needed + "' line is missing"};
            return std::nullopt;
        }
    return t;
}

std::vector<Tuning> shippedTunings()
{
    std::vector<Tuning> list;
    for (const ShippedFile &f : kShippedFiles) {
        TuningError error;
        if (auto t = parseTuning(f.text, error))
            list.push_back(std::move(*t));
    }
    return list;
}

std::vector<std::filesystem::path> tuningFolders()
{
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        folders.push_back(exe.parent_path().parent_path() / "share" / "qorvina" / "tunings");
    folders.push_back(settings::xdgBaseDir("XDG_DATA_HOME", ".local/share") / "qorvina" / "tunings");
    return folders;
}

namespace {

// The *.tuning files of a folder in name order; none when it does not exist.
std::vector<std::filesystem::path> tuningFilesIn(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".tuning" && it->is_regular_file(ec))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

TuningLoad readTunings(const std::vector<std::filesystem::path> &folders)
{
    TuningLoad load;
    std::vector<std::string> stems; // by tuning: the file it came from, squeezed
    for (const ShippedFile &f : kShippedFiles) {
        TuningError error;
        if (auto t = parseTuning(f.text, error)) {
            load.tunings.push_back(std::move(*t));
            stems.push_back(squeeze(f.stem));
        }
    }
    for (const auto &folder : folders)
        for (const auto &path : tuningFilesIn(folder)) {
            const auto text = readFile(path);
            TuningError error;
            auto t = text ? parseTuning(*text, error) : std::nullopt;
            if (!t) {
                load.problems.push_back(path.string() + ", line " + std::to_string(error.line) +
                                        ": " + (text ? error.what : "cannot be read"));
                continue;
            }
            const std::string stem = squeeze(path.stem().string());
            std::size_t i = 0;
            while (i < stems.size() && stems[i] != stem && squeeze(load.tunings[i].name) != squeeze(t->name))
                ++i;
            if (i == stems.size()) {
                stems.push_back(stem);
                load.tunings.push_back(std::move(*t));
            } else {
                load.tunings[i] = std::move(*t);
            }
        }
    return load;
}

} // namespace qorvina::harp
