#include "Settings.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qorvina::settings {
namespace {

// The text with its one comma as the point, when it has one comma and no point.
std::optional<double> decimalWithComma(std::string text)
{
    if (std::count(text.begin(), text.end(), ',') != 1 || text.find('.') != std::string::npos)
        return std::nullopt;
    text[text.find(',')] = '.';
    return decimalNumber(text);
}

std::optional<double> readDecimal(const std::string &text, bool commaPoint)
{
    const auto v = decimalNumber(text);
    return v || !commaPoint ? v : decimalWithComma(text);
}

std::optional<std::int64_t> readWhole(const std::string &text, WholeText rule)
{
    switch (rule) {
    case WholeText::Exact:
        return wholeNumberIn(text, INT64_MIN, INT64_MAX);
    case WholeText::Leading:
        return leadingWholeNumber(text, INT_MIN, INT_MAX);
    case WholeText::Decimal:
        break;
    }
    const auto d = readDecimal(text, true);
    if (!d || *d != std::floor(*d) || std::fabs(*d) > 1e15)
        return std::nullopt;
    return static_cast<std::int64_t>(*d);
}

// v when it is within lo and hi; else the default or the nearest end, by the rule.
template <class T, class V>
std::optional<T> inRange(V v, T lo, T hi, OutOfRange rule)
{
    if (v >= lo && v <= hi)
        return static_cast<T>(v);
    if (rule == OutOfRange::Clamp)
        return v < lo ? lo : hi;
    return std::nullopt;
}

void countDamage(int *damaged)
{
    if (damaged)
        ++*damaged;
}

} // namespace

Settings::Settings(std::filesystem::path path) : m_where([path = std::move(path)] { return path; }) {}

Settings::Settings(std::function<std::filesystem::path()> where) : m_where(std::move(where)) {}

std::filesystem::path Settings::path() const { return m_where(); }

int Settings::get(const WholeSetting &s, int *damaged) const
{
    const auto text = file().getString(s.section, s.key);
    if (!text)
        return s.def;
    const auto v = readWhole(*text, s.text);
    const auto kept = v ? inRange<int>(*v, s.lo, s.hi, s.outOfRange) : std::nullopt;
    if (!kept)
        countDamage(damaged);
    return kept.value_or(s.def);
}

double Settings::get(const DecimalSetting &s, int *damaged) const
{
    const auto text = file().getString(s.section, s.key);
    if (!text)
        return s.def;
    const auto v = readDecimal(*text, s.commaPoint);
    const auto kept = v ? inRange<double>(*v, s.lo, s.hi, s.outOfRange) : std::nullopt;
    if (!kept)
        countDamage(damaged);
    return kept.value_or(s.def);
}

bool Settings::get(const BoolSetting &s, int *damaged) const
{
    const auto text = file().getString(s.section, s.key);
    if (!text)
        return s.def;
    const auto v = readWhole(*text, s.text);
    if (!v || (*v != 0 && *v != 1))
        countDamage(damaged);
    return v && *v == (s.def ? 0 : 1) ? !s.def : s.def;
}

std::string Settings::get(const TextSetting &s) const
{
    return file().getString(s.section, s.key).value_or(s.def);
}

std::vector<std::string> Settings::get(const ListSetting &s) const
{
    const ProfileFile f = file();
    std::vector<std::string> values;
    for (int i = 0; i < s.count; ++i)
        if (auto v = f.getString(s.section, listKey(s, i)); v && !v->empty())
            values.push_back(std::move(*v));
    return values;
}

bool Settings::has(const char *section, const char *key) const
{
    return file().getString(section, key).has_value();
}

bool Settings::set(const WholeSetting &s, int value)
{
    return file().writeString(s.section, s.key, integerText(value));
}

bool Settings::set(const DecimalSetting &s, double value)
{
    return file().writeString(s.section, s.key, decimalText(value, s.decimals));
}

bool Settings::set(const BoolSetting &s, bool value)
{
    return file().writeString(s.section, s.key, value ? "1" : "0");
}

bool Settings::set(const TextSetting &s, std::string_view value)
{
    return file().writeString(s.section, s.key, value);
}

bool Settings::set(const ListSetting &s, const std::vector<std::string> &values)
{
    ProfileFile f = file();
    bool ok = true;
    for (int i = 0; i < s.count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        ok = f.writeString(s.section, listKey(s, i), at < values.size() ? values[at] : std::string()) && ok;
    }
    return ok;
}

std::string Settings::listKey(const ListSetting &s, int index) { return s.keyPrefix + integerText(index + 1); }

Settings &programSettings()
{
    static Settings settings{std::function<std::filesystem::path()>(defaultSettingsPath)};
    return settings;
}

} // namespace qorvina::settings
