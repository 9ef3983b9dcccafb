#include "FindHarpDlg.h"

#include "HarpLayoutDlg.h"

#include <QFontDatabase>
#include <QListWidget>
#include <cmath>
#include <utility>

namespace qorvina::harp {
namespace {

FindHarpHooks &hooks()
{
    static FindHarpHooks h;
    return h;
}

QString skillsText(const PlayerSkills &s)
{
    static const char *const depth[] = {"no draw bends", "draw bends up to a half step",
                                        "draw bends up to a whole step",
                                        "draw bends up to a step and a half"};
    QString text = QString::fromLatin1(depth[std::clamp(s.drawBendDepth, 0, 3)]);
    if (s.blowBends)
        text += QStringLiteral(", blow bends");
    if (s.overblows)
        text += QStringLiteral(", overblows");
    if (s.overdraws)
        text += QStringLiteral(", overdraws");
    return text;
}

} // namespace

FindHarpHooks setFindHarpHooks(FindHarpHooks h)
{
    setFindHarpInputSource(h.input);
    return std::exchange(hooks(), std::move(h));
}

QString findHarpHeader()
{
    return QStringLiteral("%1%2%3%4%5%6")
        .arg(QStringLiteral("Harp"), -30)
        .arg(QStringLiteral("Position"), -9)
        .arg(QStringLiteral("Cannot"), 7)
        .arg(QStringLiteral("Bends"), 7)
        .arg(QStringLiteral("OB/OD"), 7)
        .arg(QStringLiteral("4-7"), 6);
}

QString findHarpRow(const HarpRank &r)
{
    return QStringLiteral("%1%2%3%4%5%6")
        .arg(QString::fromStdString(rankName(r)), -30)
        .arg(QString::fromStdString(positionName(r.position)), -9)
        .arg(r.unplayable, 7)
        .arg(r.bends, 7)
        .arg(r.overs, 7)
        .arg(QStringLiteral("%1%").arg(std::lround(r.middleShare() * 100)), 6);
}

void showFindHarp(QWidget *parent)
{
    Cwm_FindHarpDlg dlg(parent);
    dlg.doModal();
}

} // namespace qorvina::harp

using namespace qorvina;
using namespace qorvina::harp;

Cwm_FindHarpDlg::Cwm_FindHarpDlg(QWidget *owner) : CSimModalDlg("FINDHARP", owner) {}

bool Cwm_FindHarpDlg::onInitDialog()
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    control(findharp::Header).setFont(fixed);
    control(findharp::List).setFont(fixed);
    control(findharp::Header).setText(findHarpHeader());
    control(findharp::Rule).setText(QString::fromLatin1(kRankingRule) +
                                    QStringLiteral(" The best 20 are shown."));
    rank();
    return true;
}

void Cwm_FindHarpDlg::rank()
{
    const FindHarpInput in = findHarpInput();
    const PlayerProfile profile = hooks().profile ? hooks().profile() : PlayerProfile{};
    const auto list = control<ui::CSimListBox>(findharp::List);
    list.resetContent();
    m_ranking.clear();

    const auto n = profile.harps.size();
    control(findharp::PlayerText)
        .setText(QStringLiteral("You play: %1; %2 %3 owned")
                     .arg(skillsText(profile.skills))
                     .arg(n)
                     .arg(n == 1 ? QStringLiteral("harp") : QStringLiteral("harps")));
    if (!in.songLoaded) {
        control(findharp::SongKeyText)
            .setText(QStringLiteral("No song is loaded: open a song to find the harp for it."));
        control(findharp::Use).enable(false);
        return;
    }
    control(findharp::SongKeyText)
        .setText(QStringLiteral("Song key: %1 (%2); the shown track has %3 notes.")
                     .arg(QString::fromStdString(keyName(in.key)),
                          in.key.fromSignature ? QStringLiteral("from its key signature")
                                               : QStringLiteral("estimated from the notes"))
                     .arg(in.counts.total));
    m_ranking = rankHarps(in.counts, in.key.tonic, profile.skills, profile.harps);
    const int rows = std::min<int>(findharp::kRows, static_cast<int>(m_ranking.size()));
    for (int i = 0; i < rows; ++i)
        list.addString(findHarpRow(m_ranking[static_cast<std::size_t>(i)]));
    list.setCurSel(rows > 0 ? 0 : -1);
    control(findharp::Use).enable(rows > 0);
}

void Cwm_FindHarpDlg::useSelected()
{
    const int sel = control<ui::CSimListBox>(findharp::List).curSel();
    if (sel < 0 || sel >= static_cast<int>(m_ranking.size()) || sel >= findharp::kRows)
        return;
    const HarpRank &r = m_ranking[static_cast<std::size_t>(sel)];
    chooseHarp(r.key, r.octave, r.tuning);
    endDialog(ui::IDOK);
}

void Cwm_FindHarpDlg::onCommand(int id)
{
    if (id == findharp::Use || id == ui::IDOK) {
        // Enter and "Use" choose the selected harp and close the dialog.
        useSelected();
        return;
    }
    if (id == findharp::Profile) {
        if (hooks().editProfile && hooks().editProfile(this))
            rank();
        return;
    }
    CSimModalDlg::onCommand(id);
}

void Cwm_FindHarpDlg::onSelChange(int id)
{
    if (id == findharp::List)
        control(findharp::Use).enable(control<ui::CSimListBox>(id).curSel() >= 0);
}

void Cwm_FindHarpDlg::onDblClk(int id)
{
    if (id == findharp::List)
        useSelected();
}
