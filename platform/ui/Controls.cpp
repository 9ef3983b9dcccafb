/*
 * Gives Qt widgets the behaviour of numbered dialog controls. The scroll bar catches Qt's slider
 * signals, puts the thumb back to the committed value and reports a scroll code, so that a
 * position the owner sets during the notification is the one Qt commits. Its flags carry state
 * from a press through the actions to the release. The accessors hold a guarded pointer, which the
 * constructors for one kind of widget leave null on a mismatch, and their calls test it again
 * before use. List changes and scroll positions set through them block the widget's signals, while
 * click() lets them through.
 */
#include "Controls.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

namespace qorvina::ui {

// ---------------------------------------------------------------- ScrollBar

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
    // Without tracking a drag moves only the drawn thumb; value() stays the committed
    // position until the release, which is what the owner's handlers expect to read.
    setTracking(false);
    // The range starts empty, so paintEvent draws no thumb of its own until the owner sets real
    // limits.
    setRange(0, 0);
    setSingleStep(1);
    setPageStep(1);
    connect(this, &QAbstractSlider::actionTriggered, this, &ScrollBar::onAction);
    connect(this, &QAbstractSlider::sliderMoved, this, &ScrollBar::onSliderMoved);
    connect(this, &QAbstractSlider::sliderReleased, this, &ScrollBar::onSliderReleased);
    // Picking up the thumb starts a new drag whose release has yet to be reported;
    // onSliderReleased and onAction share this flag.
    connect(this, &QAbstractSlider::sliderPressed, this, [this] { m_thumbReported = false; });
}

// darker() divides the brightness by factor/100: a button colour of brightness 240 gives about 145
// at rest and 120 while held.
QColor ScrollBar::thumbColour(const QPalette &palette, bool pressed)
{
    return palette.color(QPalette::Button).darker(pressed ? 200 : 165);
}

// The style option carries the slider position, not value(), so during a drag the rectangle
// follows the mouse.
QRect ScrollBar::thumbRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void ScrollBar::paintEvent(QPaintEvent *e)
{
    QScrollBar::paintEvent(e);
    const QRect thumb = thumbRect();
    // With nothing to scroll, or on a disabled bar, the style's own drawing stands alone.
    if (!isEnabled() || maximum() <= minimum() || !thumb.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = thumbColour(palette(), isSliderDown());
    painter.setPen(QPen(fill.darker(140), 1));
    painter.setBrush(fill);
    // The pen is centred on the path, so the inset keeps the whole outline within the style's
    // thumb.
    const QRectF r = QRectF(thumb).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.drawRoundedRect(r, 2, 2);
}

// If the owner moves a held thumb from its handler, Qt may emit sliderMoved again; the flag lets
// onSliderMoved tell that from the user's drag.
void ScrollBar::report(int code, int pos)
{
    m_reporting = true;
    emit scrolled(code, pos);
    m_reporting = false;
}

void ScrollBar::onAction(int action)
{
    // Qt has already moved sliderPosition by the action and will commit it after this
    // slot; putting it back lets the owner decide where the thumb goes (its setPos
    // during the notification moves the position that Qt then commits).
    const int committed = value();
    int code = -1;
    switch (action) {
    case SliderSingleStepSub: code = SB_LINEUP; break;
    case SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case SliderPageStepSub: code = SB_PAGEUP; break;
    case SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case SliderToMinimum: code = SB_TOP; break;
    case SliderToMaximum: code = SB_BOTTOM; break;
    case SliderMove: {
        // Only the release of a dragged thumb gets here (tracking is off), after
        // sliderReleased has reported it: the thumb goes back to the committed
        // position unless the owner moved it there.
        const int released = sliderPosition();
        // Restored before the report, so that a position set by the owner is not overwritten
        // afterwards. If a thumb dragged from 10 to 40 is ignored by the owner, it returns to 10
        // here.
        setSliderPosition(committed);
        // onSliderReleased normally has reported this release already; a second SB_THUMBPOSITION
        // would make the owner act twice.
        if (!m_thumbReported) {
            m_thumbReported = true;
            m_acted = true;
            report(SB_THUMBPOSITION, released);
        }
        return;
    }
    default: return;
    }
    // With value 10 and a line up, Qt has moved the slider to 9; it goes back to 10 and SB_LINEUP
    // is reported with 10. If the owner then sets 9, Qt commits 9; if it does nothing, 10 stays.
    setSliderPosition(committed);
    m_acted = true;
    report(code, committed);
}

void ScrollBar::onSliderMoved(int pos)
{
    // Moves count as a drag only while the user holds the thumb and no notification is running.
    if (m_reporting || !isSliderDown())
        return;
    m_acted = true;
    report(SB_THUMBTRACK, pos);
}

void ScrollBar::onSliderReleased()
{
    // Reported here, before Qt commits the drag, so that the owner's setPos decides
    // where the thumb stays; a thumb let go where it was picked up is a release too.
    m_thumbReported = true;
    m_acted = true;
    report(SB_THUMBPOSITION, sliderPosition());
}

void ScrollBar::mousePressEvent(QMouseEvent *e)
{
    // Cleared before the base class runs, because its press handling may already trigger the first
    // step or page action, which must count.
    m_acted = false;
    QScrollBar::mousePressEvent(e);
}

void ScrollBar::mouseReleaseEvent(QMouseEvent *e)
{
    // The base class goes first: it ends a drag and so sends SB_THUMBPOSITION, which must precede
    // SB_ENDSCROLL.
    QScrollBar::mouseReleaseEvent(e);
    if (m_acted) {
        m_acted = false;
        report(SB_ENDSCROLL, value());
    }
}

void ScrollBar::keyReleaseEvent(QKeyEvent *e)
{
    QScrollBar::keyReleaseEvent(e);
    // A held key can produce auto-repeat releases; skipping them leaves one SB_ENDSCROLL for the
    // real release.
    if (m_acted && !e->isAutoRepeat()) {
        m_acted = false;
        report(SB_ENDSCROLL, value());
    }
}

void ScrollBar::wheelEvent(QWheelEvent *e)
{
    // One line per notch, toward the top (left) for a wheel turned away from the user.
    const QPoint d = e->angleDelta();
    // A notch is 120 units, and finer devices send less, so the remainder is kept between events:
    // three turns of 50 add up to 150, giving one line up and leaving 30.
    m_wheelDelta += (d.y() != 0 ? d.y() : -d.x());
    bool moved = false;
    while (m_wheelDelta >= 120) {
        m_wheelDelta -= 120;
        triggerAction(SliderSingleStepSub);
        moved = true;
    }
    while (m_wheelDelta <= -120) {
        m_wheelDelta += 120;
        triggerAction(SliderSingleStepAdd);
        moved = true;
    }
    if (moved) {
        // The steps above set this flag through onAction; the wheel's scroll ends here, so a later
        // key release must not end it again.
        m_acted = false;
        report(SB_ENDSCROLL, value());
    }
    // Accepted even when less than a notch has gathered, so that the parent does not scroll
    // instead.
    e->accept();
}

// ---------------------------------------------------------------- ImageButton

ImageButton::ImageButton(int id, QWidget *parent) : QToolButton(parent), m_id(id)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoRaise(false);
    // The button is reachable by Tab, but a mouse click does not take the focus from another
    // control.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { emit command(m_id); });
}

void ImageButton::resizeEvent(QResizeEvent *e)
{
    QToolButton::resizeEvent(e);
    // The picture fills the button inside its 3-D border.
    const int side = std::max(1, std::min(width(), height()) - 4);
    // A 40 by 30 button gets a 26-pixel square; the lower limit of 1 keeps the size positive on a
    // tiny button.
    setIconSize(QSize(side, side));
}

ListBox::ListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one entry and reuse its size, so entries must all have the same
    // height.
    setUniformItemSizes(true);
}

// ---------------------------------------------------------------- accessors

namespace {

bool isStaticWidget(QWidget *w)
{
    if (!w)
        return false;
    if (qobject_cast<QLabel *>(w) || qobject_cast<QGroupBox *>(w))
        return true;
    // An exact class match is needed because list widgets, among others, derive from QFrame and
    // would pass a qobject_cast.
    return w->metaObject() == &QFrame::staticMetaObject; // a black frame
}

QWidget *ifStatic(QWidget *w) { return isStaticWidget(w) ? w : nullptr; }

} // namespace

int controlIdOf(const QWidget *w)
{
    // Climbs from an inner part to the nearest ancestor carrying a number. It stops at a window
    // without looking at its property, so a dialog's own number is never taken for a control's.
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        const QVariant id = w->property(ControlIdProperty);
        if (id.isValid())
            return id.toInt();
    }
    return 0;
}

// A live widget without the property also gives 0, as an invalid QVariant converts to 0.
int CSimControl::id() const { return m_w ? m_w->property(ControlIdProperty).toInt() : 0; }

void CSimControl::setText(const QString &text) const
{
    if (!m_w)
        return;
    if (auto *l = qobject_cast<QLabel *>(m_w))
        l->setText(text);
    else if (auto *b = qobject_cast<QAbstractButton *>(m_w))
        b->setText(text);
    else if (auto *e = qobject_cast<QLineEdit *>(m_w))
        e->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(m_w))
        g->setTitle(text);
    else
        m_w->setWindowTitle(text);
}

QString CSimControl::text() const
{
    if (!m_w)
        return {};
    if (auto *l = qobject_cast<QLabel *>(m_w))
        return l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(m_w))
        return b->text();
    if (auto *e = qobject_cast<QLineEdit *>(m_w))
        return e->text();
    if (auto *g = qobject_cast<QGroupBox *>(m_w))
        return g->title();
    // Only reading knows drop-down lists, giving the selected entry's text; setText has no case
    // for them and sets the window title.
    if (auto *c = qobject_cast<QComboBox *>(m_w))
        return c->currentText();
    return m_w->windowTitle();
}

void CSimControl::enable(bool on) const
{
    if (m_w)
        m_w->setEnabled(on);
}
// Qt also reports a control as disabled while one of its parents is disabled.
bool CSimControl::isEnabled() const { return m_w && m_w->isEnabled(); }
void CSimControl::show(bool on) const
{
    if (m_w)
        m_w->setVisible(on);
}
void CSimControl::setFont(const QFont &font) const
{
    if (m_w)
        m_w->setFont(font);
}

CSimStatic::CSimStatic(QWidget *w) : CSimControl(ifStatic(w)) {}

// Push buttons, check boxes, radio buttons and image buttons all derive from QAbstractButton, so
// one cast admits them all.
CSimButton::CSimButton(QWidget *w) : CSimControl(qobject_cast<QAbstractButton *>(w)) {}

QAbstractButton *CSimButton::button() const { return qobject_cast<QAbstractButton *>(m_w); }

void CSimButton::click() const
{
    // Qt ignores click() on a disabled button, so then no command follows.
    if (auto *b = button())
        b->click();
}

void CSimButton::setCheck(int check) const
{
    auto *b = button();
    if (!b)
        return;
    // Keeps the button's own toggled signal from telling the owner about a change the program
    // made.
    const QSignalBlocker block(b);
    if (!b->isCheckable())
        return;
    // An exclusive group refuses to uncheck its checked button; the program may.
    QButtonGroup *group = b->group();
    // Exclusivity is lifted only for an uncheck; when checking, the group must stay exclusive so
    // that it clears the previous choice.
    const bool exclusive = group && group->exclusive();
    if (exclusive && !check)
        group->setExclusive(false);
    b->setChecked(check != 0);
    if (exclusive && !check)
        group->setExclusive(true);
}

int CSimButton::check() const
{
    auto *b = button();
    return b && b->isCheckable() && b->isChecked() ? 1 : 0;
}

void CSimButton::setState(bool pushed) const
{
    if (auto *b = button())
        b->setDown(pushed);
}

int CSimButton::state() const
{
    auto *b = button();
    if (!b)
        return 0;
    // The bits combine: a checked button that is also held down gives 1 | 4 = 5.
    return (b->isCheckable() && b->isChecked() ? BST_CHECKED : 0) | (b->isDown() ? BST_PUSHED : 0);
}

CSimImageButton::CSimImageButton(QWidget *w) : CSimButton(qobject_cast<ImageButton *>(w)) {}

void CSimImageButton::setImage(const QIcon &icon) const
{
    if (auto *b = button())
        b->setIcon(icon);
}

QIcon CSimImageButton::image() const
{
    auto *b = button();
    return b ? b->icon() : QIcon();
}

// The program's own changes to a list raise no selection notifications.
void CSimListControl::resetContent() const
{
    if (auto *l = qobject_cast<QListWidget *>(m_w)) {
        const QSignalBlocker block(l);
        l->clear();
    } else if (auto *c = qobject_cast<QComboBox *>(m_w)) {
        const QSignalBlocker block(c);
        c->clear();
    }
}

int CSimListControl::addString(const QString &text) const
{
    if (auto *l = qobject_cast<QListWidget *>(m_w)) {
        const QSignalBlocker block(l);
        l->addItem(text);
        return l->count() - 1;
    }
    if (auto *c = qobject_cast<QComboBox *>(m_w)) {
        const QSignalBlocker block(c);
        c->addItem(text);
        // A drop-down list starts without a selection, whatever QComboBox prefers.
        if (c->count() == 1)
            c->setCurrentIndex(-1);
        return c->count() - 1;
    }
    return -1;
}

int CSimListControl::count() const
{
    if (auto *l = qobject_cast<QListWidget *>(m_w))
        return l->count();
    if (auto *c = qobject_cast<QComboBox *>(m_w))
        return c->count();
    return 0;
}

int CSimListControl::setCurSel(int i) const
{
    // In a list of three entries, 3 and -5 both become -1, so the code below handles a single "no
    // selection" value.
    if (i < 0 || i >= count())
        i = -1;
    if (auto *l = qobject_cast<QListWidget *>(m_w)) {
        const QSignalBlocker block(l);
        if (i < 0) {
            // Selection and current row are separate in Qt, so both are cleared.
            l->clearSelection();
            l->setCurrentRow(-1);
        } else {
            l->setCurrentRow(i);
            l->scrollToItem(l->item(i));
        }
    } else if (auto *c = qobject_cast<QComboBox *>(m_w)) {
        const QSignalBlocker block(c);
        c->setCurrentIndex(i);
    }
    // Read back from the widget, so the caller learns what is really selected.
    return curSel();
}

int CSimListControl::curSel() const
{
    if (auto *l = qobject_cast<QListWidget *>(m_w)) {
        const int row = l->currentRow();
        // A row can be current, holding the keyboard focus, without being selected; such a row
        // does not count.
        return row >= 0 && l->item(row)->isSelected() ? row : -1;
    }
    if (auto *c = qobject_cast<QComboBox *>(m_w))
        return c->currentIndex();
    return -1;
}

QString CSimListControl::text(int i) const
{
    // The index is checked first because item() returns null outside the list.
    if (auto *l = qobject_cast<QListWidget *>(m_w))
        return i >= 0 && i < l->count() ? l->item(i)->text() : QString();
    if (auto *c = qobject_cast<QComboBox *>(m_w))
        return i >= 0 && i < c->count() ? c->itemText(i) : QString();
    return {};
}

CSimListBox::CSimListBox(QWidget *w) : CSimListControl(qobject_cast<QListWidget *>(w)) {}
QListWidget *CSimListBox::list() const { return qobject_cast<QListWidget *>(m_w); }

CSimComboBox::CSimComboBox(QWidget *w) : CSimListControl(qobject_cast<QComboBox *>(w)) {}
QComboBox *CSimComboBox::combo() const { return qobject_cast<QComboBox *>(m_w); }

CSimScrollBar::CSimScrollBar(QWidget *w) : CSimControl(qobject_cast<QScrollBar *>(w)) {}
QScrollBar *CSimScrollBar::bar() const { return qobject_cast<QScrollBar *>(m_w); }

void CSimScrollBar::setRange(int min, int max) const
{
    // A maximum below the minimum collapses to an empty range at min: (5, 2) becomes 5 to 5.
    if (auto *b = bar())
        b->setRange(min, std::max(min, max));
}
int CSimScrollBar::rangeMin() const { return bar() ? bar()->minimum() : 0; }
int CSimScrollBar::rangeMax() const { return bar() ? bar()->maximum() : 0; }

int CSimScrollBar::setPos(int pos) const
{
    auto *b = bar();
    if (!b)
        return 0;
    const int old = b->value();
    // Without the block the owner would hear of its own change, and moving a held thumb would look
    // like a drag.
    const QSignalBlocker block(b);
    b->setValue(pos);
    // setValue clamps, so the clamped value is read back for the thumb: in a range of 0 to 10,
    // setPos(15) leaves both at 10.
    b->setSliderPosition(b->value());
    b->update();
    return old;
}

int CSimScrollBar::pos() const { return bar() ? bar()->value() : 0; }

CSimProgressBar::CSimProgressBar(QWidget *w) : CSimControl(qobject_cast<QProgressBar *>(w)) {}
QProgressBar *CSimProgressBar::meter() const { return qobject_cast<QProgressBar *>(m_w); }

void CSimProgressBar::setRange(int min, int max) const
{
    if (auto *m = meter())
        m->setRange(min, std::max(min, max));
}

void CSimProgressBar::setPos(int pos) const
{
    // QProgressBar ignores a value outside its range, so it is clamped first: with 0 to 100, 150
    // fills the meter instead of leaving it unchanged.
    if (auto *m = meter())
        m->setValue(std::clamp(pos, m->minimum(), m->maximum()));
}

int CSimProgressBar::pos() const { return meter() ? meter()->value() : 0; }

CSimEdit::CSimEdit(QWidget *w) : CSimControl(qobject_cast<QLineEdit *>(w)) {}
QLineEdit *CSimEdit::edit() const { return qobject_cast<QLineEdit *>(m_w); }
void CSimEdit::setReadOnly(bool on) const
{
    if (auto *e = edit())
        e->setReadOnly(on);
}

} // namespace qorvina::ui
