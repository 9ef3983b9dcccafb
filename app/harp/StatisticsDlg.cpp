#include "StatisticsDlg.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>

namespace qorvina::harp {
namespace {

QPointer<Cwm_StatisticsDlg> theStatisticsDlg;

// Every recount reaches the dialog while its window exists; a closed dialog is left alone.
void showRecount(const HoleUsage &counts)
{
    if (Cwm_StatisticsDlg *dlg = statisticsDialog())
        dlg->showCounts(counts);
}

} // namespace

Cwm_StatisticsDlg *showStatistics(QWidget *parent)
{
    Cwm_StatisticsDlg *dlg = statisticsDialog();
    if (dlg) {
        dlg->show();
        dlg->raise();
        dlg->activateWindow();
    } else {
        dlg = new Cwm_StatisticsDlg(parent);
        if (!dlg->create()) { // the kit has shown its "Cannot create dialog box" error
            delete dlg;
            return nullptr;
        }
        theStatisticsDlg = dlg;
        setStatisticsObserver(showRecount);
        dlg->show();
    }
    dlg->showCounts(holeUsage);
    return dlg;
}

Cwm_StatisticsDlg *statisticsDialog()
{
    return theStatisticsDlg && theStatisticsDlg->isWindowValid() ? theStatisticsDlg.data() : nullptr;
}

} // namespace qorvina::harp

using namespace qorvina;

Cwm_StatisticsBaseDlg::Cwm_StatisticsBaseDlg(QWidget *owner) : CSimModelessDlg("STATISTICS", owner) {}

bool Cwm_StatisticsBaseDlg::onInitDialog()
{
    m_Close = control<ui::CSimButton>(ui::IDOK);
    for (int i = 0; i < kFieldCount; ++i)
        m_Fields[i] = control<ui::CSimEdit>(kFirstFieldId + i);
    return onInitStatistics();
}

Cwm_StatisticsDlg::Cwm_StatisticsDlg(QWidget *owner) : Cwm_StatisticsBaseDlg(owner) {}

void Cwm_StatisticsDlg::showCounts(const harp::HoleUsage &counts)
{
    const int16_t values[kFieldCount] = {counts.normalBlow, counts.normalDraw, counts.drawBends,
                                         counts.blowBends,  counts.overblows,  counts.overdraws,
                                         counts.unavailable};
    for (int i = 0; i < kFieldCount; ++i)
        m_Fields[i].setText(QString::number(values[i]));
    showScore(harp::listenedScore());
}

void Cwm_StatisticsDlg::showScore(const std::string &score)
{
    const ui::DialogTemplate *t = dialogTemplate();
    if (!t)
        return;
    const ui::DialogUnits u = dialogUnits();
    const QSize base = u.toPixels(QSize(t->cx, t->cy));
    if (score.empty()) {
        if (m_score) {
            m_score->hide();
            setFixedSize(base);
        }
        return;
    }
    // The score, and under it the right share by technique when the score has one.
    const int height = 10 * static_cast<int>(1 + std::count(score.begin(), score.end(), '\n'));
    if (!m_score) {
        m_score = new QLabel(this);
        m_score->setObjectName(QStringLiteral("listenedScore"));
    }
    m_score->setGeometry(u.toPixels(QRect(4, t->cy, t->cx - 8, height)));
    m_score->setText(QStringLiteral("Listened: %1").arg(QString::fromStdString(score)));
    m_score->show();
    setFixedSize(u.toPixels(QSize(t->cx, t->cy + height + 2)));
}
