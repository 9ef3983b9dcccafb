#include "PlayerSettings.h"

#include "Notify.h"
#include "Settings.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvina::shell {
namespace {

constexpr const char *kSection = "Player";

// The techniques: read strictly; a damaged value is written back as the default.
constexpr harp::PlayerSkills kDefaultSkills;
constexpr settings::WholeSetting kDrawBends{kSection, "DrawBends", kDefaultSkills.drawBendDepth, 0, 3};
constexpr settings::WholeSetting kBlowBends{kSection, "BlowBends", kDefaultSkills.blowBends, 0, 1};
constexpr settings::WholeSetting kOverblows{kSection, "Overblows", kDefaultSkills.overblows, 0, 1};
constexpr settings::WholeSetting kOverdraws{kSection, "Overdraws", kDefaultSkills.overdraws, 0, 1};
constexpr settings::TextSetting kHarps{kSection, "Harps"};
// On unless the file says 0, read as the profile integers are ("0abc" is 0).
constexpr settings::BoolSetting kRememberSongSettings{kSection, "RememberSongSettings", true,
                                                      settings::WholeText::Leading};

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

namespace {

// A missing key is the default and stays missing; a damaged one is written back.
int readSkill(settings::Settings &file, const settings::WholeSetting &key, int &repaired)
{
    int damaged = 0;
    const int v = file.get(key, &damaged);
    if (damaged) {
        file.set(key, key.def);
        ++repaired;
    }
    return v;
}

} // namespace

int loadPlayerProfile(settings::Settings &file)
{
    const harp::PlayerProfile defaults;
    harp::PlayerProfile p;
    int repaired = 0;
    p.skills.drawBendDepth = readSkill(file, kDrawBends, repaired);
    p.skills.blowBends = readSkill(file, kBlowBends, repaired) != 0;
    p.skills.overblows = readSkill(file, kOverblows, repaired) != 0;
    p.skills.overdraws = readSkill(file, kOverdraws, repaired) != 0;

    const auto harpsText =
        file.has(kHarps.section, kHarps.key) ? std::optional<std::string>(file.get(kHarps)) : std::nullopt;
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
        file.set(kHarps, harp::ownedHarpsText(p.harps));
        ++repaired;
    }
    playerProfile() = p;
    return repaired;
}

int loadPlayerProfile() { return loadPlayerProfile(settings::programSettings()); }

bool savePlayerProfile(const harp::PlayerProfile &profile, settings::Settings &file)
{
    playerProfile() = profile;
    bool ok = file.set(kDrawBends, profile.skills.drawBendDepth);
    ok = file.set(kBlowBends, profile.skills.blowBends) && ok;
    ok = file.set(kOverblows, profile.skills.overblows) && ok;
    ok = file.set(kOverdraws, profile.skills.overdraws) && ok;
    ok = file.set(kHarps, harp::ownedHarpsText(profile.harps)) && ok;
    return ok;
}

bool savePlayerProfile(const harp::PlayerProfile &profile)
{
    return savePlayerProfile(profile, settings::programSettings());
}

bool storedRememberSongSettings() { return settings::programSettings().get(kRememberSongSettings); }

void storeRememberSongSettings(bool on) { settings::programSettings().set(kRememberSongSettings, on); }

} // namespace qorvina::shell
