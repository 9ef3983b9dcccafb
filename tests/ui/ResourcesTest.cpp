#include "AppResources.h"
#include "Dialog.h"
#include "Form.h"
#include "Menus.h"
#include "Resources.h"
#include "Toolbar.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <map>
#include <set>

using namespace qorvina;
using ui::ControlKind;

namespace {

struct Installed {
    Installed() { res::install(); }
    ~Installed() { ui::setResources({}); }
};

// A bare surface to build any template on, dialog or toolbar alike.
class Surface : public QWidget, public ui::CSimForm
{
public:
    explicit Surface(const char *name) : CSimForm(std::string_view(name)) {}
    bool build() { return buildOnto(this); }
};

// Whether the built widget is of the kind the template asks for.
bool hasKind(QWidget *w, ControlKind kind)
{
    switch (kind) {
    case ControlKind::Static:
    case ControlKind::BlackFrame:
    case ControlKind::GroupBox: return ui::CSimStatic(w).isValid();
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: return qobject_cast<QPushButton *>(w) != nullptr;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: return ui::CSimButton(w).isValid() && ui::CSimButton(w).button()->isCheckable();
    case ControlKind::ListBox: return ui::CSimListBox(w).isValid();
    case ControlKind::ComboBox: return ui::CSimComboBox(w).isValid();
    case ControlKind::Edit: return ui::CSimEdit(w).isValid();
    case ControlKind::HScrollBar: return ui::CSimScrollBar(w).isValid() && ui::CSimScrollBar(w).bar()->orientation() == Qt::Horizontal;
    case ControlKind::VScrollBar: return ui::CSimScrollBar(w).isValid() && ui::CSimScrollBar(w).bar()->orientation() == Qt::Vertical;
    case ControlKind::ImageButton: return ui::CSimImageButton(w).isValid();
    case ControlKind::ProgressBar: return ui::CSimProgressBar(w).isValid();
    }
    return false;
}

} // namespace

TEST(ResourceTemplates, EveryOneIsSoundAndFoundByName)
{
    const std::set<std::string> want = {"BOTTOMTOOLBAR2", "TOPTOOLBAR", "PLAYLISTDLG", "STATISTICS",
                                        "HARPLAYOUT",     "MIDISETUP",  "TDIALOG",
                                        "SOUNDSETUP",     "PRACTICEBAR", "SPEEDTRAINER",
                                        "FINDHARP",       "PLAYERPROFILE", "LISTENSETUP",
                                        "CHOOSETUNE",     "TABREADING",     "MEASUREDELAY"};
    std::set<std::string> have;
    Installed installed;
    for (const ui::DialogTemplate &t : res::dialogTemplates()) {
        have.insert(t.name);
        EXPECT_EQ(ui::findDialog(t.name), &t);
        // Every control inside its dialog, every number used once.
        for (const std::string &problem : ui::templateProblems(t))
            ADD_FAILURE() << problem;
        EXPECT_STREQ(t.fontFace, "Helv");
        EXPECT_EQ(t.pointSize, 8);
    }
    EXPECT_EQ(have, want);
    EXPECT_EQ(res::dialogTemplate("NOSUCH"), nullptr);
}

TEST(ResourceTemplates, EachBuildsWithEveryControlInPlaceAndOfItsKind)
{
    Installed installed;
    for (const ui::DialogTemplate &t : res::dialogTemplates()) {
        Surface s(t.name);
        ASSERT_TRUE(s.build()) << t.name;
        const ui::DialogUnits u = s.dialogUnits();
        EXPECT_EQ(s.size(), u.toPixels(QSize(t.cx, t.cy))) << t.name;
        for (const ui::ControlTemplate &c : t.controls) {
            QWidget *w = s.controlWidget(c.id);
            ASSERT_NE(w, nullptr) << t.name << " " << c.id;
            EXPECT_TRUE(hasKind(w, c.kind)) << t.name << " " << c.id;
            EXPECT_EQ(w->pos(), u.toPixels(QPoint(c.x, c.y))) << t.name << " " << c.id;
            EXPECT_TRUE(s.rect().contains(w->geometry())) << t.name << " " << c.id;
            if (c.kind == ControlKind::ImageButton) {
                EXPECT_FALSE(ui::CSimImageButton(w).image().isNull()) << t.name << " " << c.id << " " << c.image;
            }
        }
    }
}

TEST(ResourceTemplates, TransposeDialogGreysOutAllButItsWorkingControls)
{
    const ui::DialogTemplate *t = res::dialogTemplate("TDIALOG");
    ASSERT_NE(t, nullptr);
    const std::set<int> working = {10069, 10070, 1, 2, 114};
    for (const ui::ControlTemplate &c : t->controls)
        EXPECT_EQ(!(c.style & ui::CsDisabled), working.count(c.id) == 1) << c.id;
    EXPECT_EQ(t->controls.size(), 19u);
}

TEST(ResourceTemplates, HarpLayoutHasAButtonForEveryHoleAndBendInItsColumn)
{
    const ui::DialogTemplate *t = res::dialogTemplate("HARPLAYOUT");
    ASSERT_NE(t, nullptr);
    // Blow and draw buttons of hole h: ids 10000 + 2(h-1) (+1), except hole 7, whose
    // draw comes first (10012) and blow second (10013).
    for (int h = 1; h <= 10; ++h) {
        const int first = 10000 + 2 * (h - 1);
        const int blow = h >= 7 ? first + 1 : first, draw = h >= 7 ? first : first + 1;
        for (auto [id, y] : {std::pair{blow, 31}, std::pair{draw, 48}}) {
            const ui::ControlTemplate *c = t->find(id);
            ASSERT_NE(c, nullptr) << id;
            EXPECT_EQ(c->x, 5 + 20 * (h - 1)) << id;
            EXPECT_EQ(c->y, y) << id;
            EXPECT_EQ(QSize(c->cx, c->cy), QSize(20, 15)) << id;
        }
    }
    int bends = 0;
    for (const ui::ControlTemplate &c : t->controls)
        if (c.id >= 10030 && c.id <= 10041) {
            ++bends;
            EXPECT_EQ((c.x - 5) % 20, 0) << c.id;
            EXPECT_EQ(QSize(c.cx, c.cy), QSize(20, 10)) << c.id;
        }
    EXPECT_EQ(bends, 12);
}

// The mnemonic of a menu text: the character after its one '&', upper case; 0 when none.
QChar mnemonicOf(const QString &text)
{
    const qsizetype at = text.indexOf('&');
    return at >= 0 && at + 1 < text.size() && text.indexOf('&', at + 1) < 0 ? text[at + 1].toUpper() : QChar();
}

// Every popup and item can be reached by a key of its own: one mnemonic each, none twice in
// the same popup (or twice on the bar); and every item has a number no other item has, by
// which the program finds it.
TEST(ResourceMenu, EachMnemonicIsUniqueInItsPopupAndEachItemHasItsOwnNumber)
{
    QMenuBar bar;
    const auto actions = ui::buildMenuBar(&bar, res::mainMenu());
    std::set<QChar> popupKeys;
    std::set<int> numbers;
    for (QAction *popup : bar.actions()) {
        SCOPED_TRACE(popup->text().toStdString());
        const QChar popupKey = mnemonicOf(popup->text());
        EXPECT_FALSE(popupKey.isNull()) << "the popup has no mnemonic";
        EXPECT_TRUE(popupKeys.insert(popupKey).second) << "another popup of the bar has the same mnemonic";
        ASSERT_NE(popup->menu(), nullptr);
        std::map<QChar, QString> keys;
        for (QAction *a : popup->menu()->actions()) {
            if (a->isSeparator())
                continue;
            const QChar key = mnemonicOf(a->text());
            EXPECT_FALSE(key.isNull()) << a->text().toStdString() << " has no mnemonic";
            const auto [was, fresh] = keys.emplace(key, a->text());
            EXPECT_TRUE(fresh) << a->text().toStdString() << " and " << was->second.toStdString()
                               << " share the mnemonic " << QString(key).toStdString();
            const int id = a->data().toInt();
            EXPECT_GT(id, 0) << a->text().toStdString();
            EXPECT_TRUE(numbers.insert(id).second) << a->text().toStdString() << ": " << id << " is on two items";
            EXPECT_EQ(actions.value(id), a) << a->text().toStdString() << " is not found by its number";
        }
    }
    EXPECT_EQ(actions.size(), static_cast<qsizetype>(numbers.size())) << "the number map holds no other actions";
    ASSERT_TRUE(actions.contains(res::cmd::Loop));
    EXPECT_EQ(actions[res::cmd::Loop]->property(ui::CommandProperty).toInt(), res::cmd::Loop);
    EXPECT_TRUE(actions[res::cmd::Loop]->shortcut().isEmpty()) << "the program has no accelerators";
}

TEST(ResourceStrings, PromptsAndKitStringsAreThereAnd1712IsNot)
{
    Installed installed;
    EXPECT_FALSE(ui::loadString(1712)) << "the hint line's idle text is missing on purpose";
    int prompts = 0;
    for (int id = 1713; id <= 1815; ++id)
        if (const auto s = ui::loadString(id)) {
            ++prompts;
            EXPECT_FALSE(s->isEmpty()) << id;
            EXPECT_LT(s->size(), 80) << id << ": a prompt fits the hint line's 80 characters";
        }
    EXPECT_EQ(prompts, 37 + 2 + 4 + 16 + 2 + 1 + 7 + 2)
        << "the window's prompts, the sheet's, the view's, those of practice playback, the harp "
           "finder's, Show Lyrics, the set lists', Save As MIDI's and Read Tabs As'";
    EXPECT_EQ(ui::loadString(1713), ui::loadString(1718));
    EXPECT_EQ(*ui::loadString(1722), "Open MIDI Files (multiple selection)");
    EXPECT_EQ(*ui::loadString(1737), "Activate the window associated with the application-specified hot key.");
    EXPECT_EQ(*ui::loadString(4001), "Cannot create dialog box ");
    EXPECT_EQ(*ui::loadString(4005), "Cannot create window ");
    EXPECT_EQ(ui::kitErrorText(4001, "PLAYLISTDLG"), "Cannot create dialog box  PLAYLISTDLG");
}

TEST(ResourceIcons, EveryPictureDrawsAtToolbarAndIconSizes)
{
    const QStringList names = res::iconNames();
    EXPECT_EQ(names.size(), 12);
    for (const QString &name : names) {
        const QIcon icon = res::icon(name.toStdString());
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        for (QSize size : {QSize(22, 20), QSize(16, 16), QSize(64, 64)}) {
            QImage img(size, QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            QPainter p(&img);
            icon.paint(&p, img.rect());
            p.end();
            int opaque = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    opaque += qAlpha(img.pixel(x, y)) > 128;
            // A drawing covers a fair part of its square, never all of it.
            const int area = size.width() * size.height();
            EXPECT_GT(opaque, area / 10) << name.toStdString() << " " << size.width();
            EXPECT_LT(opaque, area) << name.toStdString() << " " << size.width();
        }
    }
    EXPECT_TRUE(res::icon("TBNOTHING").isNull());
}

TEST(ResourceToolbars, BothToolbarsDockOnAFrameWithTheirPictures)
{
    Installed installed;
    QMainWindow frame;
    auto *top = new ui::CSimToolbar("TOPTOOLBAR");
    auto *bottom = new ui::CSimToolbar("BOTTOMTOOLBAR2");
    ASSERT_TRUE(top->createBar(&frame, Qt::TopToolBarArea));
    ASSERT_TRUE(bottom->createBar(&frame, Qt::BottomToolBarArea));
    EXPECT_EQ(frame.toolBarArea(top->toolBar()), Qt::TopToolBarArea);
    EXPECT_EQ(frame.toolBarArea(bottom->toolBar()), Qt::BottomToolBarArea);
    for (int id : {10023, 10024, 10025, 10094, 10095, 10096})
        EXPECT_FALSE(bottom->control<ui::CSimImageButton>(id).image().isNull()) << id;
}
