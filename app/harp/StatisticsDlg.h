// The Statistics dialog: a small modeless window with the seven hole usage counts of the
// shown track on the chosen harp. While it is open every recount shows up in it at once.
#pragma once

#include "ControlIds.h"
#include "Controls.h"
#include "Dialog.h"
#include "HoleUsage.h"

class QLabel;
class QWidget;

/// The controls of STATISTICS, bound by number when the dialog is created: the seven
/// read-only number fields 10074-10080.
class Cwm_StatisticsBaseDlg : public qorvina::ui::CSimModelessDlg
{
    Q_OBJECT
public:
    explicit Cwm_StatisticsBaseDlg(QWidget *owner);

    static constexpr int kFirstFieldId = qorvina::res::ctl::statistics::FirstField;
    static constexpr int kFieldCount = qorvina::res::ctl::statistics::FieldCount;

protected:
    /// Runs once the controls are bound.
    virtual bool onInitStatistics() { return true; }
    bool onInitDialog() override;

    qorvina::ui::CSimButton m_Close;
    /// Normal blow, normal draw, draw bends, blow bends, overblows, overdraws, unavailable.
    qorvina::ui::CSimEdit m_Fields[kFieldCount];
};

class Cwm_StatisticsDlg : public Cwm_StatisticsBaseDlg
{
    Q_OBJECT
public:
    explicit Cwm_StatisticsDlg(QWidget *owner);

    /// Writes the counts into the seven fields as decimal numbers, and the listened score
    /// (when there is one) on a line of its own under them.
    void showCounts(const qorvina::harp::HoleUsage &counts);
    /// The line of the listened score, or null while there is none.
    QLabel *scoreLine() const { return m_score && m_score->isVisible() ? m_score : nullptr; }

private:
    /// Adds the score's line below the counts (the dialog grows by it), or takes it away.
    void showScore(const std::string &score);
    QLabel *m_score = nullptr;
};

namespace qorvina::harp {

/// Shows the dialog with the current counts (it does not recount), creating it (owned by
/// parent) when it does not exist or was closed, or bringing the open one to the front. Null,
/// after the dialog kit's error box, when it cannot be created.
Cwm_StatisticsDlg *showStatistics(QWidget *parent);
/// The open dialog, or null.
Cwm_StatisticsDlg *statisticsDialog();

} // namespace qorvina::harp
