#include "PlayerProfileDlg.h"

#include "Notify.h"

#include <algorithm>

using namespace qorvina;
using namespace qorvina::harp;
namespace id = qorvina::res::ctl::playerprofile;

Cwm_PlayerProfileDlg::Cwm_PlayerProfileDlg(QWidget *owner, const PlayerProfile &profile)
    : CSimModalDlg("PLAYERPROFILE", owner), m_profile(profile)
{
    // Show the tuning of the first owned harp, so that the player sees their harps at once.
    if (!m_profile.harps.empty())
        m_tuning = m_profile.harps.front().tuning;
}

bool Cwm_PlayerProfileDlg::onInitDialog()
{
    const int depth = std::clamp(m_profile.skills.drawBendDepth, 0, 3);
    control<ui::CSimButton>(id::NoBends + depth).setCheck(1);
    control<ui::CSimButton>(id::BlowBends).setCheck(m_profile.skills.blowBends);
    control<ui::CSimButton>(id::Overblows).setCheck(m_profile.skills.overblows);
    control<ui::CSimButton>(id::Overdraws).setCheck(m_profile.skills.overdraws);
    const auto tuningList = control<ui::CSimComboBox>(id::TuningList);
    tuningList.resetContent();
    for (const Tuning &t : tunings())
        tuningList.addString(QString::fromStdString(t.name));
    for (int k = 0; k < kAllKeyCount; ++k)
        control<ui::CSimButton>(id::keyButton(k)).setText(QString::fromLatin1(harpKeyTable[k].name));
    showKeys();
    return true;
}

void Cwm_PlayerProfileDlg::showKeys()
{
    control<ui::CSimComboBox>(id::TuningList).setCurSel(m_tuning);
    for (int k = 0; k < kAllKeyCount; ++k) {
        const OwnedHarp h{static_cast<int16_t>(k), static_cast<int16_t>(m_tuning)};
        const bool owned = std::find(m_profile.harps.begin(), m_profile.harps.end(), h) !=
                           m_profile.harps.end();
        control<ui::CSimButton>(id::keyButton(k)).setCheck(owned);
    }
    showOwnedCount();
}

void Cwm_PlayerProfileDlg::showOwnedCount()
{
    const auto n = m_profile.harps.size();
    control<ui::CSimStatic>(id::OwnedCount)
        .setText(n == 1 ? QStringLiteral("1 harp owned") : QStringLiteral("%1 harps owned").arg(n));
}

void Cwm_PlayerProfileDlg::setOwned(int key, bool owned)
{
    const OwnedHarp h{static_cast<int16_t>(key), static_cast<int16_t>(m_tuning)};
    auto &harps = m_profile.harps;
    harps.erase(std::remove(harps.begin(), harps.end(), h), harps.end());
    if (owned) {
        harps.push_back(h);
        // Kept in the order of the tuning list, then the key list, as the settings write them.
        std::sort(harps.begin(), harps.end(), [](const OwnedHarp &a, const OwnedHarp &b) {
            return a.tuning != b.tuning ? a.tuning < b.tuning : a.key < b.key;
        });
    }
}

namespace {

// The key index of a key check box; -1 for another control.
int keyOfButton(int cmd)
{
    if (cmd >= id::FirstKey && cmd < id::FirstKey + kKeyCount)
        return cmd - id::FirstKey;
    if (cmd >= id::FirstLowKey && cmd < id::FirstLowKey + kAllKeyCount - kKeyCount)
        return kKeyCount + cmd - id::FirstLowKey;
    return -1;
}

} // namespace

void Cwm_PlayerProfileDlg::onCommand(int cmd)
{
    if (cmd >= id::NoBends && cmd <= id::StepAndAHalfBends) {
        m_profile.skills.drawBendDepth = cmd - id::NoBends;
    } else if (cmd == id::BlowBends) {
        m_profile.skills.blowBends = control<ui::CSimButton>(cmd).check() != 0;
    } else if (cmd == id::Overblows) {
        m_profile.skills.overblows = control<ui::CSimButton>(cmd).check() != 0;
    } else if (cmd == id::Overdraws) {
        m_profile.skills.overdraws = control<ui::CSimButton>(cmd).check() != 0;
    } else if (const int key = keyOfButton(cmd); key >= 0) {
        setOwned(key, control<ui::CSimButton>(cmd).check() != 0);
        showOwnedCount();
    } else if (cmd == id::AllKeys || cmd == id::NoKeys) {
        // "All keys" checks the twelve standard keys and leaves the Low keys and High G as they
        // are; "None" clears every key.
        for (int k = 0; k < kAllKeyCount; ++k)
            if (cmd == id::NoKeys || k < kKeyCount)
                setOwned(k, cmd == id::AllKeys);
        showKeys();
    } else {
        CSimModalDlg::onCommand(cmd);
    }
}

void Cwm_PlayerProfileDlg::onSelChange(int cmd)
{
    if (cmd != id::TuningList)
        return;
    const int sel = control<ui::CSimComboBox>(cmd).curSel();
    if (sel >= 0 && sel < tuningCount()) {
        m_tuning = sel;
        showKeys();
    }
}

void Cwm_PlayerProfileDlg::onOK()
{
    if (m_profile.harps.empty()) {
        // Nothing is lost: the dialog stays open with the player's choices.
        ui::messageBox("Choose at least one harp that you own: the harp finder ranks only "
                       "the harps you have.",
                       "Player Profile", ui::MessageIcon::Exclamation);
        return;
    }
    CSimModalDlg::onOK();
}

namespace qorvina::harp {

bool editPlayerProfile(QWidget *parent, PlayerProfile &profile)
{
    Cwm_PlayerProfileDlg dlg(parent, profile);
    if (dlg.doModal() != ui::IDOK)
        return false;
    profile = dlg.profile();
    return true;
}

} // namespace qorvina::harp
