#include "PlayerSettings.h"

#include "NumberText.h"
#include "Notify.h"
#include "ProfileFile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvina::shell {
namespace {

constexpr const char *kSection = "Player";

// A whole decimal number from low to high, blanks around it allowed; nothing otherwise.
std::optional<int> wholeNumber(const std::optional<std::string> &text, int low, int high)
{
    if (!text)
        return std::nullopt;
    if (const auto v = settings::wholeNumberIn(*text, low, high))
        return static_cast<int>(*v);
    return std::nullopt;
}

/// The harps a damaged Harps= line names that are valid, in its order, each once: every
/// item is read on its own, so one bad name does not lose the others.
std::vector<harp::OwnedHarp> validHarps(std::string_view text)
{
    std::vector<harp::OwnedHarp> harps;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (const auto one = harp::parseOwnedHarps(text.substr(start, comma - start)))
            for (const harp::OwnedHarp &h : *one)
                if (std::find(harps.begin(), harps.end(), h) == harps.end())
                    harps.push_back(h);
        start = comma + 1;
    }
    return harps;
}

} // namespace

harp::PlayerProfile &playerProfile()
{
    static harp::PlayerProfile profile;
    return profile;
}

namespace {

std::string joined(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &n : names)
        text += (text.empty() ? "" : ", ") + n;
    return text;
}

} // namespace

int loadPlayerProfile(const std::filesystem::path &path)
{
    settings::ProfileFile file(path);
    const harp::PlayerProfile defaults;
    harp::PlayerProfile p;
    int repaired = 0;

    // A missing key is the default and stays missing; a damaged one is written back.
    auto readNumber = [&](const char *key, int low, int high, int def) {
        const auto text = file.getString(kSection, key);
        if (!text)
            return def;
        if (auto v = wholeNumber(text, low, high))
            return *v;
        file.writeInt(kSection, key, def);
        ++repaired;
        return def;
    };
    p.skills.drawBendDepth = readNumber("DrawBends", 0, 3, defaults.skills.drawBendDepth);
    p.skills.blowBends = readNumber("BlowBends", 0, 1, defaults.skills.blowBends) != 0;
    p.skills.overblows = readNumber("Overblows", 0, 1, defaults.skills.overblows) != 0;
    p.skills.overdraws = readNumber("Overdraws", 0, 1, defaults.skills.overdraws) != 0;

    const auto harpsText = file.getString(kSection, "Harps");
    std::vector<std::string> gone;
    if (auto harps = harpsText ? harp::parseOwnedHarps(*harpsText, &gone) : std::nullopt) {
        // A harp whose tuning file is gone is its key's Richter harp for now; the setting
        // stays as it is, so the harp is back when the file is.
        p.harps = *harps;
        if (!gone.empty())
            ui::messageBox("These tunings of your harps are no longer there (their tuning files "
                           "are gone), so the harp finder takes those harps as Richter harps: " +
                               joined(gone) + ".",
                           "Tunings", ui::MessageIcon::Information);
    } else if (harpsText) {
        // The valid harps are kept; only a line that names none gives the default harps.
        p.harps = validHarps(*harpsText);
        if (p.harps.empty())
            p.harps = defaults.harps;
        file.writeString(kSection, "Harps", harp::ownedHarpsText(p.harps));
        ++repaired;
    }
    playerProfile() = p;
    return repaired;
}

int loadPlayerProfile() { return loadPlayerProfile(settings::defaultSettingsPath()); }

bool savePlayerProfile(const harp::PlayerProfile &profile, const std::filesystem::path &path)
{
    playerProfile() = profile;
    settings::ProfileFile file(path);
    bool ok = file.writeInt(kSection, "DrawBends", profile.skills.drawBendDepth);
    ok = file.writeInt(kSection, "BlowBends", profile.skills.blowBends) && ok;
    ok = file.writeInt(kSection, "Overblows", profile.skills.overblows) && ok;
    ok = file.writeInt(kSection, "Overdraws", profile.skills.overdraws) && ok;
    ok = file.writeString(kSection, "Harps", harp::ownedHarpsText(profile.harps)) && ok;
    return ok;
}

bool savePlayerProfile(const harp::PlayerProfile &profile)
{
    return savePlayerProfile(profile, settings::defaultSettingsPath());
}

} // namespace qorvina::shell
