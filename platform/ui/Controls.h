// Controls reached by number: light accessors over the Qt widgets that a template
// built, with the semantics dialog code expects (a list with no selection reports -1,
// a scroll bar moves only when its owner sets the position, changes made by the
// program raise no notifications). An accessor of the wrong kind, or of a control
// that no longer exists, is invalid: its calls do nothing and its queries return
// empty values.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace qorvina::ui {

/// Scroll codes reported with a scroll bar notification. For a horizontal bar "up" is left.
constexpr int SB_LINEUP = 0, SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1, SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2, SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3, SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4; ///< the thumb was released at the given position
constexpr int SB_THUMBTRACK = 5;    ///< the thumb is being dragged over the given position
constexpr int SB_TOP = 6, SB_LEFT = 6;
constexpr int SB_BOTTOM = 7, SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8; ///< the user let go of the bar (mouse button or key released)

/// Button state bits as `CSimButton::state` reports them.
constexpr int BST_CHECKED = 1;
constexpr int BST_PUSHED = 4;

/// The well-known command numbers of dialog buttons.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

/// A scroll bar that reports user actions as scroll codes and, like a dialog scroll bar,
/// moves its thumb only when its owner sets the position: after each notification the
/// thumb stands where the owner left it. While the thumb is dragged it follows the
/// mouse and the committed position (value()) stays put until the owner changes it.
class ScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit ScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

signals:
    /// A user action: the code and the position it concerns (the thumb's position for
    /// SB_THUMBTRACK and SB_THUMBPOSITION, the committed position otherwise).
    void scrolled(int code, int pos);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    /// The style's thumb and then, over it, one drawn plainly darker than the groove (the
    /// style's own is grey 247 on grey 230, hard to find).
    void paintEvent(QPaintEvent *e) override;

public:
    /// The fill of the thumb as drawn (darker while it is held).
    static QColor thumbColour(const QPalette &palette, bool pressed);
    /// Where the thumb lies now, in the bar's coordinates.
    QRect thumbRect() const;

private:
    void onAction(int action);
    void onSliderMoved(int pos);
    void onSliderReleased();
    void report(int code, int pos);

    bool m_acted = false;        // an action happened since the last press or key
    bool m_thumbReported = false; // the thumb's release was already reported
    bool m_reporting = false;
    int m_wheelDelta = 0;
};

/// A picture button that sends its number as a command when clicked.
class ImageButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ImageButton(int id, QWidget *parent = nullptr);
    int id() const { return m_id; }

signals:
    void command(int id);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    int m_id;
};

/// A list box; its item texts are the entries.
class ListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit ListBox(QWidget *parent = nullptr);
};

/// Any control: number, text, enabled state, font, visibility.
class CSimControl
{
public:
    explicit CSimControl(QWidget *w = nullptr) : m_w(w) {}
    bool isValid() const { return !m_w.isNull(); }
    explicit operator bool() const { return isValid(); }
    QWidget *widget() const { return m_w; }
    /// The control's number, or 0 for an invalid accessor.
    int id() const;
    void setText(const QString &text) const;
    QString text() const;
    void enable(bool on) const;
    bool isEnabled() const;
    void show(bool on) const;
    void setFont(const QFont &font) const;

protected:
    QPointer<QWidget> m_w;
};

/// Static text (also black frames and group boxes for their text).
class CSimStatic : public CSimControl
{
public:
    explicit CSimStatic(QWidget *w = nullptr);
};

/// Push button, check box, radio button or image button.
class CSimButton : public CSimControl
{
public:
    explicit CSimButton(QWidget *w = nullptr);
    QAbstractButton *button() const;
    /// Clicks it as the user would (the owner is notified).
    void click() const;
    /// Checks (1) or unchecks (0) a check box or radio button; also unchecks the last
    /// checked radio button of a group. Raises no notification.
    void setCheck(int check) const;
    int check() const;
    /// Shows the button pressed in (true) or released (false), without a click.
    void setState(bool pushed) const;
    /// BST_CHECKED and BST_PUSHED bits.
    int state() const;
};

/// Picture button.
class CSimImageButton : public CSimButton
{
public:
    explicit CSimImageButton(QWidget *w = nullptr);
    void setImage(const QIcon &icon) const;
    QIcon image() const;
};

/// Shared operations of list boxes and drop-down lists.
class CSimListControl : public CSimControl
{
public:
    using CSimControl::CSimControl;
    /// Removes every entry.
    void resetContent() const;
    /// Appends an entry; returns its index, or -1 for an invalid accessor.
    int addString(const QString &text) const;
    int count() const;
    /// Selects entry i; -1 or an index outside the list clears the selection. Returns
    /// i, or -1 when nothing is selected afterwards.
    int setCurSel(int i) const;
    /// The selected entry, or -1 when there is none.
    int curSel() const;
    QString text(int i) const;
};

class CSimListBox : public CSimListControl
{
public:
    explicit CSimListBox(QWidget *w = nullptr);
    QListWidget *list() const;
};

class CSimComboBox : public CSimListControl
{
public:
    explicit CSimComboBox(QWidget *w = nullptr);
    QComboBox *combo() const;
};

class CSimScrollBar : public CSimControl
{
public:
    explicit CSimScrollBar(QWidget *w = nullptr);
    QScrollBar *bar() const;
    void setRange(int min, int max) const;
    int rangeMin() const;
    int rangeMax() const;
    /// Moves the thumb; the position is kept inside the range. Returns the old position.
    int setPos(int pos) const;
    int pos() const;
};

class CSimEdit : public CSimControl
{
public:
    explicit CSimEdit(QWidget *w = nullptr);
    QLineEdit *edit() const;
    void setReadOnly(bool on) const;
};

/// A meter: how far it is filled between its range's ends.
class CSimProgressBar : public CSimControl
{
public:
    explicit CSimProgressBar(QWidget *w = nullptr);
    QProgressBar *meter() const;
    void setRange(int min, int max) const;
    /// Fills the meter to pos (kept inside the range).
    void setPos(int pos) const;
    int pos() const;
};

/// Names for the kinds that share an accessor.
using CSimGroupBox = CSimStatic;
using CSimCheckBox = CSimButton;
using CSimRadioButton = CSimButton;

/// The property that carries a control's number on its widget.
inline constexpr const char *ControlIdProperty = "qorvinaControlId";

/// The number of the template control that w is or is part of (a list's viewport, the
/// inside of a drop-down list), or 0 when w belongs to no control (a dialog or toolbar
/// surface, any other window).
int controlIdOf(const QWidget *w);

} // namespace qorvina::ui
