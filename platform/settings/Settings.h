// The program's settings by name and type. Each setting is declared once, by the file that
// owns its section, with its section, key, default and range:
//
//     constexpr settings::WholeSetting kSpeed{"Practice", "Speed", 100, 25, 200};
//     const int speed = settings::programSettings().get(kSpeed);
//     settings::programSettings().set(kSpeed, 150);
//
// Reading never fails: a missing, unreadable or out-of-range value reads as the default (or,
// for a setting declared so, as the nearest end of its range). Numbers are read and written
// through NumberText only, so a file reads the same under every locale. Writing goes through
// ProfileFile, so each write keeps the file's other lines, its lock and its atomic replace.
#pragma once

#include "ProfileFile.h"

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvina::settings {

/// How the text of a whole-number setting is read.
enum class WholeText {
    /// The whole text is the number, blanks around it allowed: "12abc" is unreadable.
    Exact,
    /// The digits the text starts with, the way the profile integers have always been read
    /// (GetProfileInt): "12abc" is 12.
    Leading,
    /// A decimal number without a fraction: "1.0" is 1, "1.5" is unreadable. A comma point
    /// is taken as for DecimalSetting::commaPoint.
    Decimal,
};

/// What a readable number outside its setting's range reads as.
enum class OutOfRange {
    Default, ///< the default
    Clamp,   ///< the nearest end of the range
};

/// A whole number, written in decimal.
struct WholeSetting {
    const char *section;
    const char *key;
    int def;
    int lo = INT_MIN;
    int hi = INT_MAX;
    WholeText text = WholeText::Exact;
    OutOfRange outOfRange = OutOfRange::Default;
};

/// A decimal number, written with '.' and `decimals` digits after it.
struct DecimalSetting {
    const char *section;
    const char *key;
    double def;
    double lo;
    double hi;
    int decimals = 2;
    /// "0,35" (one comma and no point) reads as 0.35: what a file written through the C
    /// library under a comma locale holds.
    bool commaPoint = false;
    OutOfRange outOfRange = OutOfRange::Default;
};

/// A switch, written 1 (on) or 0 (off). Only the number of the value that is not the default
/// reads as that value; anything else (missing, unreadable, 2) reads as the default, so a
/// switch that is on by default is on unless the file says 0, and one that is off by
/// default is off unless it says 1.
struct BoolSetting {
    const char *section;
    const char *key;
    bool def;
    WholeText text = WholeText::Exact;
};

/// A text, written as it is. Missing reads as the default; a text that holds a line break
/// cannot be written.
struct TextSetting {
    const char *section;
    const char *key;
    const char *def = "";
};

/// A list of texts in a numbered key family: keyPrefix1 ... keyPrefix<count>.
struct ListSetting {
    const char *section;
    const char *keyPrefix;
    int count;
};

class Settings
{
public:
    /// The settings in the file at path.
    explicit Settings(std::filesystem::path path);
    /// The settings in the file where() names at each read and write: the program's
    /// settings follow its configuration folder when a test points it elsewhere.
    explicit Settings(std::function<std::filesystem::path()> where);

    std::filesystem::path path() const;
    /// The file itself, by section and key, for the profile calls that name keys at run time.
    ProfileFile file() const { return ProfileFile(path()); }

    /// The stored value by the setting's rules. damaged, when not null, is counted up when
    /// the value is there but unusable (not when it is missing).
    int get(const WholeSetting &setting, int *damaged = nullptr) const;
    double get(const DecimalSetting &setting, int *damaged = nullptr) const;
    bool get(const BoolSetting &setting, int *damaged = nullptr) const;
    std::string get(const TextSetting &setting) const;
    /// The list's non-empty values in key order.
    std::vector<std::string> get(const ListSetting &setting) const;

    /// Whether the setting's key is in the file at all.
    bool has(const char *section, const char *key) const;

    /// Writes value; false, with the file as it was, when it cannot be written.
    bool set(const WholeSetting &setting, int value);
    bool set(const DecimalSetting &setting, double value);
    bool set(const BoolSetting &setting, bool value);
    bool set(const TextSetting &setting, std::string_view value);
    /// Writes every key of the list: the values in order, then empty keys up to its count
    /// (values beyond the count are left out).
    bool set(const ListSetting &setting, const std::vector<std::string> &values);

    /// The key of the list's item at index (0 based): "File1" for index 0 of "File".
    static std::string listKey(const ListSetting &setting, int index);

private:
    std::function<std::filesystem::path()> m_where;
};

/// The program's settings: QORVINA.INI in the user's configuration folder
/// (defaultSettingsPath, looked up at each access).
Settings &programSettings();

} // namespace qorvina::settings
