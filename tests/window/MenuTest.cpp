// The menu of resource 2 and the routing of commands through the registry.
#include "CommandTable.h"
#include "SetListCommands.h"
#include "ShellTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTreeView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScreen>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>

#include <map>

using namespace qorvina;
using namespace qorvina::test;

namespace {

// Compares the main window's menu with a written-out table and checks that choosing an item runs
// the handler registered for its command number. The table's Popup and Item rows are matched to
// the real actions by position, with keysOf supplying the keys that a row does not carry itself.
// Other tests swap handlers or the file chooser for their own and look at what reaches them. The
// tests of the real file dialog queue their steps on a zero timer before triggering File > Open,
// because that call returns only when the dialog closes, and a FileDialogGuard ends a dialog that
// nobody answers.
struct Item {
    const char *text; // null: separator
    int command;
    bool enabled;
    // The shortcut: a standard key or a key combination (made only once Qt runs); the old
    // items have none.
    QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey;
    // Combination 0 makes an empty key sequence, which is how the menu test knows that it must ask
    // keysOf instead.
    QKeyCombination keys = QKeyCombination::fromCombined(0);
    // A standard key wins over a combination should a row ever give both.
    QKeySequence shortcut() const
    {
        return standardKey != QKeySequence::UnknownKey ? QKeySequence(standardKey)
                                                       : QKeySequence(keys);
    }
};
// One title of the menu bar with its items in order. Separators count as items, since the
// comparison goes by index.
struct Popup {
    const char *text;
    std::vector<Item> items;
};

// Commands the shell handles are enabled; those without any action are disabled until a
// handler is registered. The recent files are there, hidden (and so disabled) while there
// are none.
const std::vector<Popup> expectedMenu = {
    {"&File",
     {{"&New", 4000, true, QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_N}, {"&Open", 10022, true},
      {"A&dd to Play List...", 4004, true},
      {"&Save", 4001, true, QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_S},
      {"Save &As...", 4002, true, QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_S}, {"Save As &MIDI...", 4012, true},
      {"&Export Tab...", 4010, true, QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_E},
      {"&Print...", 4011, true, QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_P},
      {"&Close", 4003, true, QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_W}, {nullptr, 0, false},
      {"&1", 4021, false}, {"&2", 4022, false}, {"&3", 4023, false}, {"&4", 4024, false},
      {"&5", 4025, false}, {"&6", 4026, false}, {"&7", 4027, false}, {"&8", 4028, false},
      {nullptr, 0, false}, {"E&xit", 10084, true, QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_Q}}},
    {"&View",
     {{"Harp &Layout", 10082, true}, {"&Statistics", 10081, true}, {nullptr, 0, false},
      {"Zoom &In (to 125 %)", 10130, true, QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_Plus},
      {"Zoom &Out (to 80 %)", 10131, true, QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_Minus},
      {"&Actual Size (now 100 %)", 10132, false, QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_0}}}, // at 100 %
    {"&Player",
     {{"&Play", 10023, true}, {"&Stop", 10024, true}, {"&Rewind", 10025, true},
      {"Back a &Bar", 10150, true}, {"&Forward a Bar", 10151, true}, {"Back a Be&at", 10152, true},
      {"Forward a Bea&t", 10153, true},
      {nullptr, 0, false}, {"Pr&ev Song", 10094, true}, {"&Next Song", 10095, true},
      {"Play &List", 10096, true}, {nullptr, 0, false}, {"Reset &MIDI", 10093, true}}},
    {"&Music",
     {{"&Transpose", 10085, true}, {nullptr, 0, false}, {"Find &Harp...", 14001, true, QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_H},
      {"Player &Profile...", 14002, true}}},
    {"P&ractice",
     {{"Set Loop &Start", 10120, true}, {"Set Loop &End", 10121, true}, {"&Clear Loop", 10122, true},
      {nullptr, 0, false}, {"Speed &Down", 10128, true}, {"Speed &Up", 10129, true},
      {"Speed Up Each &Pass...", 10123, true}, {nullptr, 0, false}, {"Count-In &Off", 10124, true},
      {"Count-In One &Bar", 10125, true}, {"Count-In &Two Bars", 10126, true}, {"&Metronome", 10127, true},
      {nullptr, 0, false}, {"&Listen", 10180, true}, {"&Wait for Me", 10181, true},
      {"&Follow Me", 10183, true}}},
    {"&Options",
     {{"Show &Notes", 10086, true}, {"Show L&yrics", 10170, true}, {"&Loop", 10092, true},
      {"Show the &Melody Track", 10133, true}, {"Read Tabs &As...", 10134, true},
      {"&Remember Song Settings", 10195, true},
      {nullptr, 0, true},
      {"Tab Notation: &Classic (+4 4 4')", 10200, true}, {"Tab Notation: &Signs (+4 -4 -4')", 10201, true},
      {"Tab Notation: &Draw Plain (4+ 4)", 10202, true}, {"Tab Notation: Le&tters (4B 4D 4Db)", 10203, true},
      {"Tab Notation: &b Bends (-3b -3bb)", 10204, true}, {nullptr, 0, true},
      {"Overblows and Overdraws: o (&1)", 10210, true}, {"Overblows and Overdraws: o, od (&2)", 10211, true},
      {"Overblows and Overdraws: ob, od (&3)", 10212, true}}},
    {"&Setup", {{"&Midi Setup", 10087, true}, {"&Sound Setup", 10088, true}, {"&Listen Setup", 10182, true}}},
    {"&Help", {{"&Keyboard Shortcuts", 10154, true}, {"&About", 10089, true}}},
};

// The keys that belong to the window and are only shown in the items. A command without one gives
// "" and not null, so callers may look at the first character or build an empty key sequence from
// it.
const char *keysOf(int command)
{
    namespace c = res::cmd;
    static const std::map<int, const char *> keys = {
        {c::FileOpen, "Ctrl+O"}, {c::Play, "Space"},          {c::Rewind, "Home"},
        {c::BarBack, "Left"},    {c::BarForward, "Right"},    {c::BeatBack, "Ctrl+Left"}, {c::BeatForward, "Ctrl+Right"},
        {c::PrevSong, "PgUp"},   {c::NextSong, "PgDown"},     {c::SetLoopStart, "["},     {c::SetLoopEnd, "]"},
        {c::ClearLoop, "\\"},   {c::SpeedDown, "-"},         {c::SpeedUp, "+"},
    };
    const auto it = keys.find(command);
    return it == keys.end() ? "" : it->second;
}

// The file dialog a command opened (the one visible), or null.
QFileDialog *shownFileDialog()
{
    // Hidden file dialogs are passed over. Should several be visible, the last one in Qt's list is
    // returned.
    QFileDialog *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
            dialog = d;
    return dialog;
}

// Should a file dialog not be driven, cancels it after ten seconds rather than hang.
class FileDialogGuard
{
public:
    // Create it just before triggering the command. The timer needs a running event loop to fire,
    // and the modal dialog supplies one.
    FileDialogGuard()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] {
            // Unlike shownFileDialog, this rejects hidden file dialogs as well as visible ones.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w))
                    d->reject();
        });
        timer.start(10000);
    }

private:
    // Destroying the guard destroys the timer and so stops it. A test that ends in time leaves
    // nothing behind that could cancel a later dialog.
    QTimer timer;
};

} // namespace

TEST_F(ShellTest, MenuHasEveryItemWithItsNumberAndState)
{
    ASSERT_TRUE(start());
    const QList<QAction *> popups = shell::mainWindow->menuBar()->actions();
    // This and the item count below are ASSERTs because the loops index the actual and the
    // expected lists with the same number.
    ASSERT_EQ(popups.size(), static_cast<qsizetype>(expectedMenu.size()));
    for (size_t p = 0; p < expectedMenu.size(); ++p) {
        SCOPED_TRACE(expectedMenu[p].text);
        EXPECT_EQ(popups[p]->text(), expectedMenu[p].text);
        ASSERT_NE(popups[p]->menu(), nullptr);
        const QList<QAction *> items = popups[p]->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(expectedMenu[p].items.size()));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item &want = expectedMenu[p].items[i];
            // Only the null text matters in a separator's row. Its command and enabled values are
            // not compared, which is why some rows say false and others true.
            if (!want.text) {
                EXPECT_TRUE(items[i]->isSeparator());
                continue;
            }
            SCOPED_TRACE(want.text);
            EXPECT_EQ(items[i]->text(), want.text);
            EXPECT_EQ(items[i]->data().toInt(), want.command);
            EXPECT_EQ(items[i]->isEnabled(), want.enabled);
            // The keys of the window show in their items; those items take no key
            // themselves (a list or a drop-down list with the focus keeps its keys).
            const QKeySequence keys = want.shortcut().isEmpty()
                                          ? QKeySequence(QString::fromLatin1(keysOf(want.command)))
                                          : want.shortcut();
            EXPECT_EQ(items[i]->shortcut(), keys);
            // With the widget context the shortcut is shown in the menu, but pressing the key
            // elsewhere in the window does not trigger the action.
            if (*keysOf(want.command)) {
                EXPECT_EQ(items[i]->shortcutContext(), Qt::WidgetShortcut);
            }
            // Looking the command up by number must give the very action in the menu, as the other
            // tests reach their items that way.
            EXPECT_EQ(shell::mainWindow->commandAction(want.command), items[i]);
        }
    }
}

// Help > Keyboard Shortcuts has a line for the key of every menu item that shows one (the
// window's own keys and the items' shortcuts alike) and none for a key nothing takes.
TEST_F(ShellTest, KeyboardShortcutsListEveryKeyTheMenuShows)
{
    ASSERT_TRUE(start());
    const QString text = shell::keyboardShortcutsText();
    // One entry for each item and not for each key: an action with two shortcuts gives a joined
    // text such as "Ctrl++ or Ctrl+=".
    QStringList shown;
    for (QAction *popup : shell::mainWindow->menuBar()->actions())
        for (QAction *item : popup->menu()->actions())
            if (!item->shortcut().isEmpty())
                shown << shell::keysText(item->shortcuts());
    // The tab after the keys ties the match to the key column, so "Ctrl+-" is not found merely as
    // part of a longer text.
    for (const char *keys : {"Ctrl+Q", "Ctrl+H", "Ctrl+E", "Ctrl+P", "Ctrl+N", "Ctrl+S", "Ctrl+Shift+S",
                             "Ctrl++ or Ctrl+=", "Ctrl+-", "Ctrl+0", "Space", "Ctrl+Left"})
        EXPECT_TRUE(text.contains(QLatin1String(keys) + QLatin1Char('\t'))) << keys;
    // Looked for without the tab, so the line may name a further key after Ctrl+W.
    EXPECT_TRUE(text.contains(QLatin1String("Ctrl+W"))) << "File > Close";
    QStringList listed;
    // Lines without a tab hold no key and are skipped. From the others the part before the first
    // tab is taken.
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.contains(QLatin1Char('\t')))
            listed << line.section(QLatin1Char('\t'), 0, 0);
    // The help text may group its keys in another order than the menu, so both lists are sorted.
    // The comparison still counts duplicates: a key shown by two items needs two lines.
    shown.sort();
    listed.sort();
    EXPECT_EQ(listed, shown);

    ASSERT_TRUE(shell::runCommand(res::cmd::KeyboardShortcuts, shell::mainWindow));
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].caption, "Keyboard Shortcuts");
    EXPECT_EQ(QString::fromStdString(sinks.boxes[0].text), text);
}

// No item of the menu is enabled with nothing behind it: each either has its row in the
// command table, and choosing it runs the handler registered for its number, or is
// disabled (the recent files while there are none, Actual Size at 100 %).
TEST_F(ShellTest, EveryMenuItemReachesItsHandlerOrIsDisabled)
{
    ASSERT_TRUE(start());
    // Keeps each command's own function by number, so that the loop below can put it back after
    // trying the item.
    std::map<int, void (*)(QWidget *)> rows;
    for (const shell::CommandEntry &e : shell::commandTable()) {
        // emplace refuses a number that is already there, so second is false for a repeated row.
        EXPECT_TRUE(rows.emplace(e.id, e.run).second) << e.id << " has two rows in the command table";
        EXPECT_TRUE(shell::hasCommand(e.id)) << e.id << " is in the table but has no handler";
    }
    int reached = 0;
    for (QAction *popup : shell::mainWindow->menuBar()->actions()) {
        ASSERT_NE(popup->menu(), nullptr);
        for (QAction *item : popup->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const int id = item->data().toInt();
            SCOPED_TRACE(item->text().toStdString() + " " + std::to_string(id));
            const auto row = rows.find(id);
            // Two kinds of item end here: those without a row, and those with a row that are
            // disabled now. Both must be disabled, and neither is triggered.
            if (row == rows.end() || !item->isEnabled()) {
                EXPECT_FALSE(item->isEnabled()) << "enabled without a row in the command table";
                continue;
            }
            int got = 0;
            // Stands in for the real handler, so that going through the whole menu opens no dialog
            // and does not close the window at Exit. It only notes that the number arrived.
            shell::registerCommand(id, [&got, id](QWidget *) { got = id; });
            item->trigger();
            EXPECT_EQ(got, id) << "choosing the item does not reach its number's handler";
            shell::registerCommand(id, row->second);
            ++reached;
        }
    }
    // Guards against a loop that skips nearly everything and so passes without testing.
    // expectedMenu marks 60 items as enabled, so 40 leaves room for changes.
    EXPECT_GE(reached, 40) << "nearly every item is enabled once the program runs";
}

TEST_F(ShellTest, RegisteringAHandlerEnablesItsCommand)
{
    ASSERT_TRUE(start());
    QAction *soundSetup = shell::mainWindow->commandAction(res::cmd::SoundSetup);
    ASSERT_NE(soundSetup, nullptr);
    EXPECT_TRUE(soundSetup->isEnabled());
    shell::unregisterCommand(res::cmd::SoundSetup); // a command without a handler
    EXPECT_FALSE(soundSetup->isEnabled());
    // Qt does not emit triggered for a disabled action. The counter starts below, so the first run
    // it may see is the one after registering.
    soundSetup->trigger(); // disabled: nothing runs

    QWidget *gotWindow = nullptr;
    int runs = 0;
    // The handler refers to the two locals above, so it has to be unregistered before the test
    // ends.
    shell::registerCommand(res::cmd::SoundSetup, [&](QWidget *w) {
        gotWindow = w;
        ++runs;
    });
    // The action that was disabled a moment ago is enabled by registering alone, with no other
    // call in between.
    EXPECT_TRUE(soundSetup->isEnabled());
    soundSetup->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_NE(gotWindow, nullptr);

    // The same number on a toolbar reaches the same handler.
    emit shell::mainWindow->bottomBar()->command(res::cmd::SoundSetup);
    // The count goes from 1 to 2: the toolbar's signal carries only the number and still ends in
    // the handler that the menu item ran.
    EXPECT_EQ(runs, 2);

    shell::unregisterCommand(res::cmd::SoundSetup);
    EXPECT_FALSE(soundSetup->isEnabled());
    soundSetup->trigger();
    // Still 2, so the trigger after unregistering ran nothing.
    EXPECT_EQ(runs, 2);

    // The check mark is set by command number as well, and must show on the menu's action.
    shell::setCommandChecked(res::cmd::Loop, true);
    EXPECT_TRUE(shell::mainWindow->commandAction(res::cmd::Loop)->isChecked());
}

TEST_F(ShellTest, AboutBoxNamesTheProgram)
{
    ASSERT_TRUE(start());
    shell::mainWindow->commandAction(res::cmd::About)->trigger();
    ASSERT_EQ(sinks.boxes.size(), 1u);
    // Only this part of the text is looked for, so the rest of the box may change freely.
    EXPECT_NE(sinks.boxes[0].text.find("Qorvina 0.6beta"), std::string::npos);
    EXPECT_EQ(sinks.boxes[0].icon, ui::MessageIcon::Information);
}

TEST_F(ShellTest, ExitClosesTheWindow)
{
    ASSERT_TRUE(start());
    shell::runCommand(res::cmd::Exit, shell::mainWindow);
    // Closing hides the window but leaves the object in place, so it can still be asked here.
    EXPECT_FALSE(shell::mainWindow->isVisible());
}

TEST_F(ShellTest, FileOpenReplacesThePlayListAndLoadsWithoutPlaying)
{
    const std::string a = writeSong("open-a.mid", 96, {{60, 0, 96}});
    const std::string b = writeSong("open-b.MID", 96, {{62, 0, 96}});
    ASSERT_TRUE(start());
    // Pairs of semicolons separate the filters. Their order matters: the dialog tests below pick
    // filters by index, 0 for the first, 1 for karaoke and 2 for all MIDI kinds.
    EXPECT_EQ(Cwm_MainWnd::fileOpenFilter(),
              "Midi Files (*.MID);;Karaoke Files (*.kar);;All MIDI Files (*.mid *.midi *.kar *.rmi);;"
              "All tunes (*.mid *.midi *.kar *.rmi *.abc *.musicxml *.xml *.mxl *.txt *.tab);;ABC tunes (*.abc);;"
              "MusicXML (*.musicxml *.xml *.mxl);;Harmonica tabs (*.txt *.tab);;Set Lists (*.m3u *.m3u8)");
    loadSongs({a});

    // Cancelled: nothing changes.
    auto old = Cwm_MainWnd::setFileChooser([](QWidget *) { return QStringList(); });
    shell::mainWindow->commandAction(res::cmd::FileOpen)->trigger();
    EXPECT_EQ(shell::PlayListCount(), 1);
    EXPECT_EQ(shell::PlayListGet(0), a);

    // b is given before a, the reverse of the order they were written in, so the play list must
    // keep the order of the choice.
    Cwm_MainWnd::setFileChooser([&](QWidget *) {
        return QStringList{QString::fromStdString(b), QString::fromStdString(a)};
    });
    shell::mainWindow->commandAction(res::cmd::FileOpen)->trigger();
    // Put back before the ASSERT below, which could leave the test early and keep a chooser that
    // refers to its locals.
    Cwm_MainWnd::setFileChooser(old);
    ASSERT_EQ(shell::PlayListCount(), 2);
    EXPECT_EQ(shell::PlayListGet(0), b);
    EXPECT_EQ(shell::PlayListGet(1), a);
    // The current song counts from 1 while PlayListGet counts from 0. So 1 here is b, as the
    // window title confirms.
    EXPECT_EQ(shell::PlayListCurrent(), 1);
    EXPECT_EQ(shell::mainWindow->windowTitle(), loadedTitle(b));
    EXPECT_EQ(MIDIISPLAYING(), 0);
}

TEST_F(ShellTest, DroppedFilesStopReplaceAndPlay)
{
    const std::string a = writeSong("drop-a.mid", 96, {{60, 0, 960}});
    const std::string b = writeSong("drop-b.mid", 96, {{62, 0, 96}});
    const std::string c = writeSong("drop-c.mid", 96, {{64, 0, 96}});
    ASSERT_TRUE(start());
    loadSongs({a});
    shell::Play();
    // Makes sure the song was playing when the files came, as the drop has to stop it first.
    ASSERT_EQ(MIDIISPLAYING(), 1);
    shell::mainWindow->onDropFiles(
        {QString::fromStdString(b), QString::fromStdString(c), QString::fromStdString(a)});
    // Three and not four: the a already in the list was replaced, and the one at index 2 is the a
    // that was dropped.
    ASSERT_EQ(shell::PlayListCount(), 3);
    EXPECT_EQ(shell::PlayListGet(0), b);
    EXPECT_EQ(shell::PlayListGet(2), a);
    EXPECT_EQ(shell::PlayListCurrent(), 1);
    // Here dropping differs from File > Open, which loads the first song and leaves it silent.
    EXPECT_EQ(MIDIISPLAYING(), 1);
    EXPECT_EQ(shell::mainWindow->windowTitle(), loadedTitle(b));
}

// The first filter lets every kind through, so a karaoke file typed under it is opened; the
// dialog starts in the folder of the file opened last.
TEST_F(ShellTest, FileOpenDialogFindsEveryKindOfEitherCase)
{
    // A folder of its own, so that the dialog lists nothing but the files made here.
    QTemporaryDir songs;
    const std::string folder = songs.path().toStdString();
    // These files are only listed and never loaded, so their contents do not matter. The one named
    // "mid" has no extension and must not appear: with Song.KAR there are nine files, of which
    // eight are listed.
    for (const char *name : {"lower.mid", "UPPER.MID", "long.midi", "Mixed.MiDi", "notes.txt", "mid",
                             "old.rmi", "Gig.M3U"})
        std::ofstream(folder + "/" + name) << "x";
    const std::string karaoke = folder + "/Song.KAR";
    // This one is opened in the end, so it has to be a real song under the upper-case extension.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(writeSong("kar.mid", 96, {{60, 0, 96}})),
                            QString::fromStdString(karaoke)));
    ASSERT_TRUE(start());
    shell::addRecentFile(QString::fromStdString(folder + "/lower.mid")); // opened last

    QString startFolder;
    QStringList filters, shown, shownKaraoke, shownAll;
    QTimer::singleShot(0, [&] {
        QFileDialog *dialog = shownFileDialog();
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        startFolder = dialog->directory().absolutePath();
        auto *list = dialog->findChild<QListView *>("listView");
        ASSERT_NE(list, nullptr);
        // Reads the rows under the folder shown at the moment. The sort is case-sensitive, so
        // upper-case names come first, as in the lists expected below.
        auto listed = [&] {
            QStringList names;
            for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
                names << list->model()->index(r, 0, list->rootIndex()).data().toString();
            names.sort();
            return names;
        };
        // The folder is read in the background.
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed().size() >= 8; }, 5000));
        shown = listed();
        dialog->selectNameFilter(filters.value(1));
        // filterSelected is a signal. It is called directly so that code listening for the user's
        // choice of filter reacts as well.
        dialog->filterSelected(filters.value(1));
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed().size() == 1; }, 5000)) << "the karaoke filter lists one file";
        shownKaraoke = listed();
        dialog->selectNameFilter(filters.value(2));
        dialog->filterSelected(filters.value(2));
        // Of the eight files notes.txt and Gig.M3U drop out, which leaves six.
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed().size() == 6; }, 5000)) << "the MIDI kinds";
        shownAll = listed();
        // Back to the first filter, so that the karaoke name is typed while "*.MID" is selected.
        dialog->selectNameFilter(filters.value(0));
        dialog->filterSelected(filters.value(0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed().size() == 8; }, 5000));
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("Song.KAR"); // as typed by the user
        // accept is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // through the base class still runs the file dialog's own version.
        static_cast<QDialog *>(dialog)->accept();
        if (dialog->isVisible()) {
            ADD_FAILURE() << "still open, selected " << dialog->selectedFiles().join(",").toStdString();
            // Without this the modal dialog would stay open and the triggering call would not
            // return until the guard's timer ran out.
            dialog->reject();
        }
    });
    const FileDialogGuard guard;
    // Returns only after the dialog has closed, so the steps queued above have filled the lists by
    // the time they are checked.
    shell::mainWindow->commandAction(res::cmd::FileOpen)->trigger();

    EXPECT_EQ(startFolder, songs.path());
    EXPECT_EQ(filters, (QStringList{"Midi Files (*.MID)", "Karaoke Files (*.kar)",
                                    "All MIDI Files (*.mid *.midi *.kar *.rmi)",
                                    "All tunes (*.mid *.midi *.kar *.rmi *.abc *.musicxml *.xml *.mxl *.txt *.tab)",
                                    "ABC tunes (*.abc)", "MusicXML (*.musicxml *.xml *.mxl)",
                                    "Harmonica tabs (*.txt *.tab)", "Set Lists (*.m3u *.m3u8)"}));
    EXPECT_EQ(shown, (QStringList{"Gig.M3U", "Mixed.MiDi", "Song.KAR", "UPPER.MID", "long.midi", "lower.mid",
                                  "notes.txt", "old.rmi"}))
        << "the first filter lists every kind the program opens, a text tab too";
    EXPECT_EQ(shownKaraoke, QStringList{"Song.KAR"});
    EXPECT_EQ(shownAll, (QStringList{"Mixed.MiDi", "Song.KAR", "UPPER.MID", "long.midi", "lower.mid",
                                     "old.rmi"}));
    ASSERT_EQ(shell::PlayListCount(), 1);
    EXPECT_EQ(shell::PlayListGet(0), karaoke);
}

// A folder typed into the name field can stay there while the user then picks several songs
// in the list; Qt's dialog alone would only go into the folder again, empty the field and stay
// open. The songs picked are what is opened. The dialog also opens wide enough for its columns.
TEST_F(ShellTest, FileOpenTakesTheSongsPickedAfterAFolderWasTyped)
{
    QTemporaryDir songs;
    const std::string folder = songs.path().toStdString();
    // The folder is a third row beside the two songs, so selecting the songs has to leave
    // something out.
    ASSERT_TRUE(QDir(songs.path()).mkdir("sub"));
    const std::string song = writeSong("picked.mid", 96, {{60, 0, 96}});
    const std::string a = folder + "/a.mid";
    const std::string b = folder + "/b.MIDI";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(song), QString::fromStdString(a)));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(song), QString::fromStdString(b)));
    ASSERT_TRUE(start());

    QSize size;
    QSize screen;
    // Noted in a local, because the dialog has already been dealt with when the checks after the
    // trigger run.
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
        QFileDialog *dialog = shownFileDialog();
        ASSERT_NE(dialog, nullptr);
        size = dialog->size();
        screen = dialog->screen()->availableGeometry().size();
        auto *tree = dialog->findChild<QTreeView *>("treeView");
        ASSERT_NE(tree, nullptr);
        dialog->setDirectory(songs.path()); // where typing the folder and Enter lead
        auto *list = dialog->findChild<QListView *>("listView");
        ASSERT_NE(list, nullptr);
        // The three rows are sub, a.mid and b.MIDI. Selecting before all of them have been read
        // would miss a song.
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) >= 3; }, 5000));
        // The detail view's columns show their texts whole (the dates were cut before).
        dialog->setViewMode(QFileDialog::Detail);
        QApplication::processEvents();
        // Column 3 is the date. sizeHintForColumn is protected in QTreeView but public in
        // QAbstractItemView, hence the cast.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree->header()->sectionSize(3) >= static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(3); }, 5000))
            << tree->header()->sectionSize(3) << " for " << static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(3);
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(songs.path()); // the folder, still in the field
        for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r) {
            const QModelIndex i = list->model()->index(r, 0, list->rootIndex());
            // The folder is left unselected, as only the songs are meant to be opened.
            if (i.data().toString() != "sub")
                list->selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        name->setText(songs.path()); // a selection change may have replaced it
        auto *buttons = dialog->findChild<QDialogButtonBox *>("buttonBox");
        ASSERT_NE(buttons, nullptr);
        // Goes through the button and not through accept(), as a user would, so whatever is
        // connected to the button takes part.
        buttons->button(QDialogButtonBox::Open)->click();
        if (dialog->isVisible()) {
            stayedOpen = true;
            dialog->reject();
        }
    });
    const FileDialogGuard guard;
    shell::mainWindow->commandAction(res::cmd::FileOpen)->trigger();

    EXPECT_FALSE(stayedOpen);
    ASSERT_EQ(shell::PlayListCount(), 2);
    // The order in which the selected files are handed over is not fixed here, so the names are
    // sorted before comparing. The title below may name either song for the same reason.
    QStringList opened{QString::fromStdString(shell::PlayListGet(0)),
                       QString::fromStdString(shell::PlayListGet(1))};
    opened.sort();
    EXPECT_EQ(opened, (QStringList{QString::fromStdString(a), QString::fromStdString(b)}));
    EXPECT_TRUE(shell::mainWindow->windowTitle() == "Qorvina 0.6beta - a" ||
                shell::mainWindow->windowTitle() == "Qorvina 0.6beta - b");
    // Wide enough for name, size, type and date side by side, unless the screen is smaller.
    EXPECT_GE(size.width(), std::min(860, screen.width() * 9 / 10));
    EXPECT_GE(size.height(), std::min(520, screen.height() * 9 / 10));
}
