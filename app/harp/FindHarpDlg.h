// The Find Harp dialog: every harp the player owns, with the song moved by whole octaves, ranked for the shown
// track, with the song's key and each harp's position, the notes it cannot play for this
// player, its bends, overblows and overdraws and its share of notes in holes 4 to 7. The
// first 20 rows show, the best one selected; "Use" or a double click chooses that harp as
// a key change in the Harp Layout dialog does, and closes the dialog. It works while the
// song plays.
#pragma once

#include "ControlIds.h"
#include "Controls.h"
#include "Dialog.h"
#include "HarpFinder.h"

#include <functional>
#include <vector>

class QWidget;

namespace qorvina::harp {

namespace findharp {
using namespace res::ctl::findharp; // the control numbers of FINDHARP
/// Rows shown.
constexpr int kRows = 20;
} // namespace findharp

/// How the dialog reaches the rest of the program. The main window installs these.
struct FindHarpHooks {
    /// The shown track of the loaded song.
    std::function<FindHarpInput()> input;
    /// The player's profile.
    std::function<PlayerProfile()> profile;
    /// Runs the Player Profile dialog and keeps its result; true when it changed.
    std::function<bool(QWidget *parent)> editProfile;
};
/// Installs the hooks; their input becomes findHarpInput's source (HarpFinder.h).
FindHarpHooks setFindHarpHooks(FindHarpHooks hooks);

/// The text of one row (a fixed-width font lines the columns up) and of the column heads.
QString findHarpHeader();
QString findHarpRow(const HarpRank &rank);

} // namespace qorvina::harp

class Cwm_FindHarpDlg : public qorvina::ui::CSimModalDlg
{
    Q_OBJECT
public:
    explicit Cwm_FindHarpDlg(QWidget *owner);

    /// The ranking behind the rows (every harp, not only the rows shown).
    const std::vector<qorvina::harp::HarpRank> &ranking() const { return m_ranking; }
    /// Recounts and reranks from the hooks and fills the rows.
    void rank();

protected:
    bool onInitDialog() override;
    void onCommand(int id) override;
    void onSelChange(int id) override;
    void onDblClk(int id) override;

private:
    void useSelected();

    std::vector<qorvina::harp::HarpRank> m_ranking;
};

namespace qorvina::harp {
/// Runs the dialog, owned by parent.
void showFindHarp(QWidget *parent);
} // namespace qorvina::harp
