/*
 * Builds the controls of a dialog template onto a surface widget and turns their signals into
 * calls of the form's virtual handlers. buildOnto finds the template, sets the surface's font and
 * size and makes the controls one after another, recording them by number and in template order.
 * initialise belongs after it, because onInitDialog expects the controls to exist. Button clicks
 * go through dispatchCommand to onCommand, while selection and scroll signals reach their handlers
 * directly. The remaining functions check templates and show the kit's error boxes.
 */
#include "Form.h"

#include "Notify.h"
#include "Resources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QProgressBar>
#include <QRadioButton>
#include <QSet>
#include <QWidget>
#include <utility>

namespace qorvina::ui {
namespace {

DialogInitHook &initHook()
{
    // Created on first use, so a hook can be installed even while the statics of other files are
    // still being set up.
    static DialogInitHook hook;
    return hook;
}

QString applicationName()
{
    const QString name = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    return name.isEmpty() ? QStringLiteral("qorvina") : name;
}

// A template whose controls repeat a number cannot be built: the controls are found by it.
bool hasRepeatedIds(const DialogTemplate &t)
{
    QSet<int> seen;
    for (const ControlTemplate &c : t.controls) {
        if (seen.contains(c.id))
            return true;
        seen.insert(c.id);
    }
    return false;
}

// ---- One maker per control kind; each parents the control to surface.

QWidget *makeStatic(const QString &text, QWidget *surface)
{
    auto *l = new QLabel(text, surface);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QWidget *makeBlackFrame(QWidget *surface)
{
    auto *f = new QFrame(surface);
    f->setFrameStyle(QFrame::Box | QFrame::Plain);
    f->setLineWidth(1);
    QPalette p = f->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    f->setPalette(p);
    // Controls are siblings on one surface and a later one lies above an earlier one. Without
    // this, a frame that follows the controls it surrounds would take their clicks.
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    return f;
}

QWidget *makeGroupBox(const QString &text, QWidget *surface)
{
    auto *g = new QGroupBox(text, surface);
    g->setAttribute(Qt::WA_TransparentForMouseEvents);
    return g;
}

QWidget *makePushButton(const QString &text, bool isDefault, QWidget *surface, const std::function<void()> &command)
{
    auto *b = new QPushButton(text, surface);
    b->setDefault(isDefault);
    // With surface as the context object, the connection ends when surface is destroyed.
    QObject::connect(b, &QAbstractButton::clicked, surface, command);
    return b;
}

QWidget *makeCheckBox(const QString &text, QWidget *surface, const std::function<void()> &command)
{
    auto *b = new QCheckBox(text, surface);
    QObject::connect(b, &QAbstractButton::clicked, surface, command);
    return b;
}

// Radio buttons from one with CsGroup up to the next such one are exclusive together.
QWidget *makeRadioButton(const QString &text, QWidget *surface, QButtonGroup *&radios,
                         const std::function<void()> &command)
{
    auto *b = new QRadioButton(text, surface);
    // Qt's automatic exclusivity would join all radio buttons with the same parent, and here they
    // share surface. The button group does the grouping instead.
    b->setAutoExclusive(false);
    // radios refers to the caller's variable, so a group made here is still there for the next
    // radio button to join.
    if (!radios) {
        radios = new QButtonGroup(surface);
        radios->setExclusive(true);
    }
    radios->addButton(b);
    QObject::connect(b, &QAbstractButton::clicked, surface, command);
    return b;
}

QWidget *makeImageButton(const ControlTemplate &c, const QString &text, QWidget *surface,
                         const std::function<void(int)> &command)
{
    auto *b = new ImageButton(c.id, surface);
    if (c.image)
        b->setIcon(loadImage(c.image));
    if (!text.isEmpty())
        b->setToolTip(text);
    QObject::connect(b, &ImageButton::command, surface, command);
    return b;
}

QWidget *makeListBox(bool notify, QWidget *surface, const std::function<void()> &selChange,
                     const std::function<void()> &dblClk)
{
    auto *l = new ListBox(surface);
    if (notify) {
        QObject::connect(l, &QListWidget::currentRowChanged, surface, selChange);
        QObject::connect(l, &QListWidget::itemDoubleClicked, surface, dblClk);
    }
    return l;
}

// The template's height is that of the opened list; the closed box keeps its natural height.
QWidget *makeComboBox(const QRect &r, const QFont &font, QWidget *surface, const std::function<void()> &selChange)
{
    auto *cb = new QComboBox(surface);
    cb->setEditable(false);
    const int closed = cb->sizeHint().height();
    const int line = std::max(1, QFontMetrics(font).height());
    // The list gets the height the template leaves below the closed box: with 120 pixels in all,
    // 24 closed and lines of 16, (120 - 24) / 16 = 6 entries. At least one is shown even when
    // nothing is left.
    cb->setMaxVisibleItems(std::max(1, (r.height() - closed) / line));
    // activated reports choices by the user only, so filling the box or setting its index from
    // code does not run onSelChange.
    QObject::connect(cb, &QComboBox::activated, surface, selChange);
    // Placed here because buildOnto leaves combo boxes out of its own setGeometry, which would
    // stretch the closed box to the height of the opened list.
    cb->setGeometry(r.x(), r.y(), r.width(), std::min(closed, r.height()));
    return cb;
}

QWidget *makeEdit(const QString &text, bool readOnly, QWidget *surface)
{
    auto *e = new QLineEdit(text, surface);
    e->setReadOnly(readOnly);
    return e;
}

QWidget *makeProgressBar(QWidget *surface)
{
    auto *m = new QProgressBar(surface);
    m->setRange(0, 100);
    m->setValue(0);
    m->setTextVisible(false);
    return m;
}

QWidget *makeScrollBar(Qt::Orientation orientation, QWidget *surface, const std::function<void(int, int)> &scrolled)
{
    auto *s = new ScrollBar(orientation, surface);
    QObject::connect(s, &ScrollBar::scrolled, surface, scrolled);
    return s;
}

} // namespace

// The previous hook is handed back so that a caller can restore it; an empty function switches the
// hook off, as initialise tests for one.
DialogInitHook setDialogInitHook(DialogInitHook hook) { return std::exchange(initHook(), std::move(hook)); }

CSimForm::CSimForm(std::string_view resourceName) : m_name(resourceName) {}

// Only the address of tpl is kept, so the template must outlive the form. With it set, buildOnto
// skips the search by name.
CSimForm::CSimForm(const DialogTemplate &tpl) : m_name(tpl.name ? tpl.name : ""), m_template(&tpl) {}

CSimForm::~CSimForm() = default;

QWidget *CSimForm::controlWidget(int id) const { return m_controls.value(id, nullptr); }

std::vector<int> CSimForm::controlIds() const { return m_order; }

void CSimForm::onCommand(int id)
{
    if (id == IDOK)
        onOK();
    else if (id == IDCANCEL)
        onCancel();
}

void CSimForm::dispatchCommand(int id) { onCommand(id); }

bool CSimForm::buildOnto(QWidget *surface)
{
    // A second call succeeds without doing anything, even when it is given another surface.
    if (m_created)
        return true;
    if (!m_template)
        m_template = findDialog(m_name);
    // Checked before surface is touched, so a failed build leaves it unchanged. With a repeated
    // number m_template stays set, so isCreated, not dialogTemplate, tells whether the controls
    // exist.
    if (!m_template || hasRepeatedIds(*m_template))
        return false;
    const DialogTemplate &t = *m_template;

    const QFont font = templateFont(t.fontFace, t.pointSize);
    // Must come before the controls are made: makeComboBox reads the size hint of its box, which
    // depends on the font inherited from surface.
    surface->setFont(font);
    m_units = DialogUnits::forFont(font);
    surface->setFixedSize(m_units.toPixels(QSize(t.cx, t.cy)));

    QButtonGroup *radios = nullptr;
    for (const ControlTemplate &c : t.controls) {
        const QRect r = m_units.toPixels(QRect(c.x, c.y, c.cx, c.cy));
        // A run of radio buttons ends at a control of any other kind as well as at CsGroup. Radio,
        // radio, label, radio gives one group of two and another of one.
        if (c.kind != ControlKind::RadioButton || (c.style & CsGroup))
            radios = nullptr;
        QWidget *w = makeControl(c, r, font, surface, radios);
        if (c.kind != ControlKind::ComboBox)
            w->setGeometry(r);
        w->setProperty(ControlIdProperty, c.id);
        w->setObjectName(QStringLiteral("control%1").arg(c.id));
        if (c.style & CsDisabled)
            w->setEnabled(false);
        m_controls.insert(c.id, w);
        m_order.push_back(c.id);
    }
    // Has to wait for the end of the loop, since a label's buddy is the control made after it.
    giveLabelsTheirControls();
    m_created = true;
    return true;
}

// Walks m_order rather than the hash, because only m_order keeps the template's sequence. The last
// control has no successor and is left out; writing the bound as i + 1 also keeps an empty form
// from wrapping below zero.
void CSimForm::giveLabelsTheirControls()
{
    // As in a dialog template of the old system, a label's mnemonic ("&Up to (%)") moves the
    // focus to the control that follows it; without a buddy QLabel would show the '&'.
    for (std::size_t i = 0; i + 1 < m_order.size(); ++i) {
        auto *label = qobject_cast<QLabel *>(m_controls.value(m_order[i]));
        if (label && label->text().contains(QLatin1Char('&')))
            label->setBuddy(m_controls.value(m_order[i + 1]));
    }
}

QWidget *CSimForm::makeControl(const ControlTemplate &c, const QRect &r, const QFont &font, QWidget *surface,
                                QButtonGroup *&radios)
{
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    const int id = c.id;
    // The number is captured by value because the handlers run long after this call has returned.
    const auto command = [this, id] { dispatchCommand(id); };
    switch (c.kind) {
    case ControlKind::Static: return makeStatic(text, surface);
    case ControlKind::BlackFrame: return makeBlackFrame(surface);
    case ControlKind::GroupBox: return makeGroupBox(text, surface);
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        return makePushButton(text, c.kind == ControlKind::DefPushButton, surface, command);
    case ControlKind::CheckBox: return makeCheckBox(text, surface, command);
    case ControlKind::RadioButton: return makeRadioButton(text, surface, radios, command);
    case ControlKind::ImageButton:
        // Uses the number the button sends with its signal, not the captured id.
        return makeImageButton(c, text, surface, [this](int cmd) { dispatchCommand(cmd); });
    case ControlKind::ListBox:
        return makeListBox((c.style & CsNotify) != 0, surface, [this, id] { onSelChange(id); },
                           [this, id] { onDblClk(id); });
    case ControlKind::ComboBox: return makeComboBox(r, font, surface, [this, id] { onSelChange(id); });
    case ControlKind::Edit: return makeEdit(text, (c.style & CsReadOnly) != 0, surface);
    case ControlKind::HScrollBar:
        return makeScrollBar(Qt::Horizontal, surface, [this, id](int code, int pos) { onHScroll(id, code, pos); });
    case ControlKind::VScrollBar:
        return makeScrollBar(Qt::Vertical, surface, [this, id](int code, int pos) { onVScroll(id, code, pos); });
    case ControlKind::ProgressBar: return makeProgressBar(surface);
    }
    // Reached only by a kind without a case above. Making a label keeps the result non-null, which
    // buildOnto relies on when it sets properties on it.
    return makeStatic(text, surface);
}

bool CSimForm::initialise(QWidget *surface)
{
    // The hook runs second so that it sees what onInitDialog has set up, and it runs even when
    // onInitDialog returned false.
    const bool result = onInitDialog();
    if (initHook())
        initHook()(surface);
    return result;
}

void CSimForm::reportCannotCreate() const { showCannotCreateDialog(m_name); }

// Of the problems listed here only a repeated number makes buildOnto fail; controls without area
// or outside the dialog are still built.
std::vector<std::string> templateProblems(const DialogTemplate &tpl)
{
    std::vector<std::string> problems;
    const std::string name = tpl.name ? tpl.name : "?";
    for (size_t i = 0; i < tpl.controls.size(); ++i) {
        const ControlTemplate &c = tpl.controls[i];
        const std::string what = name + " control " + std::to_string(c.id);
        // Looking only at earlier controls reports each pair once: three controls with one number
        // give 0 + 1 + 2 = 3 entries.
        for (size_t j = 0; j < i; ++j)
            if (tpl.controls[j].id == c.id)
                problems.push_back(what + ": number used twice");
        if (c.cx <= 0 || c.cy <= 0)
            problems.push_back(what + ": no area");
        // Touching the edge is allowed: in a dialog 200 units wide, x 150 with cx 50 passes and cx
        // 51 is reported.
        if (c.x < 0 || c.y < 0 || c.x + c.cx > tpl.cx || c.y + c.cy > tpl.cy)
            problems.push_back(what + ": outside the dialog");
    }
    return problems;
}

QString kitErrorText(int stringId, std::string_view name)
{
    // A missing string leaves just the blank and the name. The length is passed along because a
    // string_view need not end in a null character.
    return loadString(stringId).value_or(QString()) + QLatin1Char(' ') +
           QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

void showCannotCreateDialog(std::string_view name)
{
    messageBox(kitErrorText(IdsCannotCreateDialog, name).toStdString(), applicationName().toStdString(),
               MessageIcon::Stop);
}

void showCannotCreateWindow(std::string_view name)
{
    messageBox(kitErrorText(IdsCannotCreateWindow, name).toStdString(), applicationName().toStdString(),
               MessageIcon::Information);
}

} // namespace qorvina::ui
