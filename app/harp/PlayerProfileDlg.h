// The Player Profile dialog: what the player can play (draw bends up to a half, whole or
// step-and-a-half, blow bends, overblows, overdraws) and which harps they own, key by key
// for each tuning. It edits a copy of a profile; OK hands the copy back.
#pragma once

#include "ControlIds.h"
#include "Controls.h"
#include "Dialog.h"
#include "HarpFinder.h"

class QWidget;


class Cwm_PlayerProfileDlg : public qorvina::ui::CSimModalDlg
{
    Q_OBJECT
public:
    Cwm_PlayerProfileDlg(QWidget *owner, const qorvina::harp::PlayerProfile &profile);

    /// The profile as the dialog has it now (after OK: as the user chose it).
    const qorvina::harp::PlayerProfile &profile() const { return m_profile; }
    /// The tuning whose keys the check boxes show.
    int shownTuning() const { return m_tuning; }

protected:
    bool onInitDialog() override;
    void onCommand(int id) override;
    void onSelChange(int id) override;
    void onOK() override;

private:
    void showKeys();
    void showOwnedCount();
    void setOwned(int key, bool owned);

    qorvina::harp::PlayerProfile m_profile;
    int m_tuning = qorvina::harp::Richter;
};

namespace qorvina::harp {

/// Runs the dialog over profile (owned by parent); true, with profile changed, after OK.
bool editPlayerProfile(QWidget *parent, PlayerProfile &profile);

} // namespace qorvina::harp
