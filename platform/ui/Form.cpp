#include "Form.h"

#include "Notify.h"
#include "Resources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QRadioButton>
#include <QSet>
#include <QWidget>
#include <utility>

namespace qorvina::ui {
namespace {

DialogInitHook &initHook()
{
    static DialogInitHook hook;
    return hook;
}

QString applicationName()
{
    const QString name = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    return name.isEmpty() ? QStringLiteral("qorvina") : name;
}

} // namespace

DialogInitHook setDialogInitHook(DialogInitHook hook) { return std::exchange(initHook(), std::move(hook)); }

CSimForm::CSimForm(std::string_view resourceName) : m_name(resourceName) {}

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
    if (m_created)
        return true;
    if (!m_template)
        m_template = findDialog(m_name);
    if (!m_template)
        return false;
    const DialogTemplate &t = *m_template;
    {
        QSet<int> seen;
        for (const ControlTemplate &c : t.controls)
            if (seen.contains(c.id))
                return false;
            else
                seen.insert(c.id);
    }

    const QFont font = templateFont(t.fontFace, t.pointSize);
    surface->setFont(font);
    m_units = DialogUnits::forFont(font);
    surface->setFixedSize(m_units.toPixels(QSize(t.cx, t.cy)));

    QButtonGroup *radios = nullptr;
    for (const ControlTemplate &c : t.controls) {
        const QRect r = m_units.toPixels(QRect(c.x, c.y, c.cx, c.cy));
        const QString text = QString::fromUtf8(c.text ? c.text : "");
        const int id = c.id;
        QWidget *w = nullptr;
        if (c.kind != ControlKind::RadioButton || (c.style & CsGroup))
            radios = nullptr;

        switch (c.kind) {
        case ControlKind::Static: {
            auto *l = new QLabel(text, surface);
            l->setTextFormat(Qt::PlainText);
            l->setWordWrap(true);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            w = l;
            break;
        }
        case ControlKind::BlackFrame: {
            auto *f = new QFrame(surface);
            f->setFrameStyle(QFrame::Box | QFrame::Plain);
            f->setLineWidth(1);
            QPalette p = f->palette();
            p.setColor(QPalette::WindowText, Qt::black);
            f->setPalette(p);
            f->setAttribute(Qt::WA_TransparentForMouseEvents);
            w = f;
            break;
        }
        case ControlKind::GroupBox: {
            auto *g = new QGroupBox(text, surface);
            g->setAttribute(Qt::WA_TransparentForMouseEvents);
            w = g;
            break;
        }
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto *b = new QPushButton(text, surface);
            b->setDefault(c.kind == ControlKind::DefPushButton);
            QObject::connect(b, &QAbstractButton::clicked, surface, [this, id] { dispatchCommand(id); });
            w = b;
            break;
        }
        case ControlKind::CheckBox: {
            auto *b = new QCheckBox(text, surface);
            QObject::connect(b, &QAbstractButton::clicked, surface, [this, id] { dispatchCommand(id); });
            w = b;
            break;
        }
        case ControlKind::RadioButton: {
            auto *b = new QRadioButton(text, surface);
            b->setAutoExclusive(false);
            if (!radios) {
                radios = new QButtonGroup(surface);
                radios->setExclusive(true);
            }
            radios->addButton(b);
            QObject::connect(b, &QAbstractButton::clicked, surface, [this, id] { dispatchCommand(id); });
            w = b;
            break;
        }
        case ControlKind::ImageButton: {
            auto *b = new ImageButton(id, surface);
            if (c.image)
                b->setIcon(loadImage(c.image));
            if (!text.isEmpty())
                b->setToolTip(text);
            QObject::connect(b, &ImageButton::command, surface, [this](int cmd) { dispatchCommand(cmd); });
            w = b;
            break;
        }
        case ControlKind::ListBox: {
            auto *l = new ListBox(surface);
            if (c.style & CsNotify) {
                QObject::connect(l, &QListWidget::currentRowChanged, surface,
                                 [this, id] { onSelChange(id); });
                QObject::connect(l, &QListWidget::itemDoubleClicked, surface, [this, id] { onDblClk(id); });
            }
            w = l;
            break;
        }
        case ControlKind::ComboBox: {
            auto *cb = new QComboBox(surface);
            cb->setEditable(false);
            // The template's height is that of the opened list; the closed box keeps
            // its natural height.
            const int closed = cb->sizeHint().height();
            const int line = std::max(1, QFontMetrics(font).height());
            cb->setMaxVisibleItems(std::max(1, (r.height() - closed) / line));
            QObject::connect(cb, &QComboBox::activated, surface, [this, id] { onSelChange(id); });
            w = cb;
            w->setGeometry(r.x(), r.y(), r.width(), std::min(closed, r.height()));
            break;
        }
        case ControlKind::Edit: {
            auto *e = new QLineEdit(text, surface);
            e->setReadOnly(c.style & CsReadOnly);
            w = e;
            break;
        }
        case ControlKind::HScrollBar:
        case ControlKind::VScrollBar: {
            const bool horizontal = c.kind == ControlKind::HScrollBar;
            auto *s = new ScrollBar(horizontal ? Qt::Horizontal : Qt::Vertical, surface);
            QObject::connect(s, &ScrollBar::scrolled, surface, [this, id, horizontal](int code, int pos) {
                if (horizontal)
                    onHScroll(id, code, pos);
                else
                    onVScroll(id, code, pos);
            });
            w = s;
            break;
        }
        }
        if (c.kind != ControlKind::ComboBox)
            w->setGeometry(r);
        w->setProperty(ControlIdProperty, id);
        w->setObjectName(QStringLiteral("control%1").arg(id));
        if (c.style & CsDisabled)
            w->setEnabled(false);
        m_controls.insert(id, w);
        m_order.push_back(id);
    }
    m_created = true;
    return true;
}

bool CSimForm::initialise(QWidget *surface)
{
    const bool result = onInitDialog();
    if (initHook())
        initHook()(surface);
    return result;
}

void CSimForm::reportCannotCreate() const { showCannotCreateDialog(m_name); }

std::vector<std::string> templateProblems(const DialogTemplate &tpl)
{
    std::vector<std::string> problems;
    const std::string name = tpl.name ? tpl.name : "?";
    for (size_t i = 0; i < tpl.controls.size(); ++i) {
        const ControlTemplate &c = tpl.controls[i];
        const std::string what = name + " control " + std::to_string(c.id);
        for (size_t j = 0; j < i; ++j)
            if (tpl.controls[j].id == c.id)
                problems.push_back(what + ": number used twice");
        if (c.cx <= 0 || c.cy <= 0)
            problems.push_back(what + ": no area");
        if (c.x < 0 || c.y < 0 || c.x + c.cx > tpl.cx || c.y + c.cy > tpl.cy)
            problems.push_back(what + ": outside the dialog");
    }
    return problems;
}

QString kitErrorText(int stringId, std::string_view name)
{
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
