#include "MainWnd.h"
#include "HarpLayoutDlg.h"
#include "MidiStatus.h"

#include "Displays.h"
#include "MidiFileReader.h"

#include "AppResources.h"
#include "Bottomtoolbar2Dlg.h"
#include "App.h"
#include "HintService.h"
#include "ListenMode.h"
#include "ListeningSession.h"
#include "Practice.h"
#include "PlayList.h"
#include "SetListCommands.h"
#include "Shell.h"
#include "SongFileDialog.h"
#include "SongLoader.h"
#include "TextSongWindow.h"
#include "SongState.h"
#include "ToptoolbarDlg.h"
#include "ViewOptions.h"
#include "WindowPlacement.h"

#include "Controls.h"
#include "DisplayNotes.h"
#include "HarpModel.h"
#include "HoleUsage.h"
#include "Menus.h"
#include "Notify.h"
#include "SongLoader.h"
#include "TabView.h"
#include "zentrax.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QStyle>
#include <QToolBar>
#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace qorvina;
using namespace qorvina::shell;
namespace cmd = qorvina::res::cmd;

namespace {

/// A player notification carried from the posting thread to the window's thread.
class PlayerMessageEvent : public QEvent
{
public:
    static QEvent::Type type()
    {
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    PlayerMessageEvent(uint32_t g, UINT m, WPARAM w, LPARAM l)
        : QEvent(type()), generation(g), message(m), wParam(w), lParam(l)
    {
    }
    uint32_t generation; ///< the window's notification generation when it was posted
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

/// Where File Open starts: the folder of the file opened last (the recent files keep it from
/// run to run), or Qt's own choice when no such folder is left.
QString fileOpenFolder()
{
    for (const QString &file : recentFiles())
        if (const QFileInfo info(file); info.absoluteDir().exists())
            return info.absolutePath();
    return {};
}

QStringList chooseWithDialog(QWidget *owner) { return SongFileDialog::choose(owner, fileOpenFolder()); }

Cwm_MainWnd::FileChooser &fileChooser()
{
    static Cwm_MainWnd::FileChooser chooser = chooseWithDialog;
    return chooser;
}

} // namespace

// ---- Cwm_MainBaseWnd ----

Cwm_MainBaseWnd::Cwm_MainBaseWnd()
{
    m_hWnd = registerWindow(&Cwm_MainBaseWnd::receive, this);
}

Cwm_MainBaseWnd::~Cwm_MainBaseWnd()
{
    setCommandListener({});
    unregisterWindow(m_hWnd);
}

void Cwm_MainBaseWnd::receive(void *context, HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Called on the poster's thread (the player's timer): only queue it for the UI thread.
    auto *window = static_cast<Cwm_MainBaseWnd *>(context);
    QCoreApplication::postEvent(
        window, new PlayerMessageEvent(window->m_notificationGeneration.load(std::memory_order_acquire),
                                       message, wParam, lParam));
}

namespace {

// QORVINA_STARTUP_STAMP names a file that gets the line "mapped NANOSECONDS", with the
// monotonic clock's time when the main window is first painted on the screen: the start-up
// benchmark (bench/startup) times exec to a visible window with it. Appended: the
// built-in synthesizer adds the time of the first note to the same file.
void stampFirstPaint()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char *file = std::getenv("QORVINA_STARTUP_STAMP");
    if (!file || !*file)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (FILE *f = std::fopen(file, "a")) {
        std::fprintf(f, "mapped %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fclose(f);
    }
}

} // namespace

bool Cwm_MainBaseWnd::event(QEvent *e)
{
    if (e->type() == QEvent::Paint)
        stampFirstPaint();
    if (e->type() == PlayerMessageEvent::type()) {
        auto *m = static_cast<PlayerMessageEvent *>(e);
        // A notification of an earlier song, track or start would be read against the
        // current one (another track's event, another song's tempo): it is dropped.
        if (m->message == WM_MIDIPLAYER &&
            m->generation == m_notificationGeneration.load(std::memory_order_acquire))
            onMidiPlayer(m->wParam, m->lParam);
        return true;
    }
    return QMainWindow::event(e);
}

bool Cwm_MainBaseWnd::create()
{
    if (m_hWnd == 0)
        return false;
    setWindowIcon(res::icon("QORVINA"));
    m_actions = ui::buildMenuBar(menuBar(), res::mainMenu());
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const int id = it.key();
        connect(it.value(), &QAction::triggered, this, [this, id] { routeCommand(id); });
    }
    setCommandListener([this](int id) { updateCommand(id); });
    attachHints(this);
    if (!onCreate())
        return false;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        updateCommand(it.key());
    return true;
}

void Cwm_MainBaseWnd::showStartup()
{
    // Where it was last closed, where that still fits the screens; else sized to the screen.
    shell::showAtStoredPlacement(*this);
}

void Cwm_MainBaseWnd::setCommandChecked(int id, bool checked)
{
    if (QAction *a = m_actions.value(id)) {
        a->setCheckable(true);
        a->setChecked(checked);
    }
}

void Cwm_MainBaseWnd::routeCommand(int id)
{
    // "The window" of a command is the active window: in practice this frame, as commands
    // come from its menu and toolbars.
    QWidget *window = QApplication::activeWindow();
    runCommand(id, window ? window : this);
}

void Cwm_MainBaseWnd::connectToolbar(ui::CSimToolbar *bar)
{
    if (bar)
        connect(bar, &ui::CSimToolbar::command, this, [this](int id) { routeCommand(id); });
}

void Cwm_MainBaseWnd::updateCommand(int id)
{
    if (QAction *a = m_actions.value(id))
        a->setEnabled(hasCommand(id));
}

// ---- Cwm_MainWnd ----

Cwm_MainWnd::Cwm_MainWnd() : m_songTitle(midifile::kApplicationTitle) {}

Cwm_MainWnd::~Cwm_MainWnd()
{
    if (mainWindow == this) {
        mainWindow = nullptr;
        ui::setMainWindowId(0);
    }
}

shell::Cwm_Bottomtoolbar2Dlg *Cwm_MainWnd::transportBar() const
{
    return static_cast<shell::Cwm_Bottomtoolbar2Dlg *>(m_pBottomBar);
}

ui::CSimToolbar *Cwm_MainWnd::createTopToolbar()
{
    return shell::Cwm_ToptoolbarDlg::create(this);
}

bool Cwm_MainWnd::onCreate()
{
    m_pTopBar = createTopToolbar();
    connectToolbar(m_pTopBar);
    m_pBottomBar = shell::Cwm_Bottomtoolbar2Dlg::create(this);
    connectToolbar(m_pBottomBar);
    connectToolbar(practice::Cwm_PracticebarDlg::create(this));

    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new harp::TabView(client);
    m_view->setSongSource([] {
        const practice::Loop loop = practice::loop();
        harp::SongView v{songPosition, songDivision(), showNotes != 0, scrollDragging != 0};
        v.showLyrics = showLyrics != 0;
        v.loopStart = loop.start;
        v.loopEnd = loop.end;
        v.loopMark = practice::pendingLoopStart();
        return v;
    });
    QPalette p = m_view->palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Base));
    m_view->setPalette(p);
    m_view->setAutoFillBackground(true);
    connect(m_view, &harp::TabView::leftButtonPressed, this, &Cwm_MainWnd::onLeftButtonDown);
    connect(m_view, &harp::TabView::zoomRequested, this, [](int direction) { stepZoom(direction); });
    connect(m_view, &harp::TabView::rulerDragged, this, &Cwm_MainWnd::onRulerDragged);
    connect(m_view, &harp::TabView::rulerDoubleClicked, this, [] { practice::clearLoop(); });
    m_scrollBar = new ui::ScrollBar(Qt::Horizontal, client);
    m_scrollBar->setRange(0, 0);
    connect(m_scrollBar, &ui::ScrollBar::scrolled, this, &Cwm_MainWnd::onHScroll);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_scrollBar);
    setCentralWidget(client);
    keepKeyboardOnTheView();

    return true;
}

void Cwm_MainWnd::keepKeyboardOnTheView()
{
    m_view->setFocusPolicy(Qt::ClickFocus);
    m_view->setFocus(Qt::OtherFocusReason);
    for (QToolBar *bar : findChildren<QToolBar *>())
        for (QComboBox *combo : bar->findChildren<QComboBox *>())
            connect(combo, &QComboBox::activated, m_view,
                    [view = m_view] { view->setFocus(Qt::OtherFocusReason); });
}

// ---- What loading a song changes ----

void Cwm_MainWnd::setTitle(const std::string &title)
{
    m_songTitle = title;
    refreshTitle();
}

void Cwm_MainWnd::refreshTitle()
{
    // Qt takes "[*]" in a title for the window's modified mark and hides it; one that is
    // part of a file name is doubled so that it shows as it is.
    QString text = QString::fromStdString(m_songTitle);
    if (setListIsOpen())
        text += QStringLiteral(" - ") + setListTitle();
    text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(text);
}

void Cwm_MainWnd::unloadSong()
{
    if (MIDIISPLAYING())
        MIDISTOPPLAY(static_cast<int16_t>(hwnd()));
    MIDIFREEMEMORY();
    midifile::loadedTrackCount = 0;
    midifile::songLength = 0;
    midifile::selectedTrack = 0;
    midifile::songLyrics = {};
    songPosition = 0;
    // Nothing of the song stays on screen: its loop (the ruler's shading, "Loop ..." and
    // "Pass ..."), and its tempo, which goes back to the 120 bpm of a first start.
    practice::clearLoop();
    songTempo() = midifile::MidiFileReader{}.tempo;
    refreshTempoDisplays();
    harp::freeDisplayNotes();
    harp::resetTimeWindow();
    harp::noteSearchIndex = 0;
    harp::clearSelection();
    clearPositionDisplays();
    beatLight.setCheck(0);
    setLyrics(midifile::songLyrics);
    m_view->setMeters({});
    setTrackList({"Midi File not loaded"});
    selectTrack(0);
    setScrollRange(0);
    harp::recountStatistics();
    setTitle(midifile::kApplicationTitle);
    invalidateNoteStrip();
}

void Cwm_MainWnd::closeEvent(QCloseEvent *e)
{
    const Cwm_App *app = theApp();
    if ((app && app->terminationRequested()) || confirmDropSetList()) {
        storeWindowPlacement(*this);
        Cwm_MainBaseWnd::closeEvent(e);
        return;
    }
    e->ignore(); // cancelled: the program goes on with its set list
}

void Cwm_MainWnd::setTrackList(const std::vector<std::string> &items)
{
    trackList.resetContent();
    for (const std::string &item : items)
        trackList.addString(QString::fromStdString(item));
    // The toolbar keeps the box's width; its opened list is as wide as its longest item,
    // and never narrower than a track with a name of the full 30 characters.
    if (QComboBox *combo = trackList.combo()) {
        const QFontMetrics fm(combo->view()->font());
        int widest = fm.horizontalAdvance(QStringLiteral("Channel 15: On (%1)")
                                              .arg(QString(midifile::kTrackNameLength, QLatin1Char('n'))));
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i)));
        const int chrome = 2 * combo->view()->frameWidth() + 16 +
                           combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo);
        combo->view()->setMinimumWidth(widest + chrome);
    }
}

void Cwm_MainWnd::selectTrack(int index) { trackList.setCurSel(index); }

void Cwm_MainWnd::setScrollRange(int32_t maximum)
{
    m_scrollBar->setRange(0, static_cast<int>(std::max<int32_t>(0, maximum)));
    m_scrollBar->setValue(0);
}

void Cwm_MainWnd::setSongPosition(int32_t ticks) { songPosition = ticks; }

void Cwm_MainWnd::setBusyCursor(bool busy) { ui::setBusyCursor(busy); }

void Cwm_MainWnd::updateTempoDisplay() { refreshTempoDisplays(); }

void Cwm_MainWnd::clearPositionDisplays() { shell::clearPositionDisplays(); }

void Cwm_MainWnd::repaintNoteStrip() { invalidateNoteStrip(); }

void Cwm_MainWnd::songLoaded()
{
    m_view->setMeters(loadedTrackCount() > 0 ? practice::songMeters() : std::vector<practice::Meter>{});
    practice::songLoaded();
    listening::songLoaded();
    prepareSongSound();
}

void Cwm_MainWnd::seekTo(int32_t ticks)
{
    const int32_t d = songDivision();
    if (d <= 0)
        return;
    songPosition = MIDISEEKPLAY(hwnd(), ticks);
    m_scrollBar->setValue(songPosition / d);
    harp::noteSearchIndex = 0;
    clearPositionDisplays();
    harp::resetTimeWindow();
    invalidateNoteStrip();
}

void Cwm_MainWnd::onRulerDragged(int x0, int x1, bool fine)
{
    const int16_t d = songDivision();
    if (loadedTrackCount() == 0 || d <= 0)
        return;
    const int32_t a = practice::snap(harp::xToTick(harp::tabView, std::min(x0, x1), d), fine);
    const int32_t b = practice::snap(harp::xToTick(harp::tabView, std::max(x0, x1), d), fine);
    if (!practice::setLoop(a, b))
        ui::beep();
}

void Cwm_MainWnd::setLyrics(const midifile::SongLyrics &lyrics)
{
    std::vector<harp::Word> words;
    words.reserve(lyrics.syllables.size());
    for (const midifile::LyricSyllable &s : lyrics.syllables)
        words.push_back({s.tick, s.text,
                         s.breakAfter == midifile::LyricBreak::Paragraph ? harp::WordEnd::Paragraph
                         : s.breakAfter == midifile::LyricBreak::Line    ? harp::WordEnd::Line
                                                                         : harp::WordEnd::None,
                         s.verse});
    m_view->setWords(std::move(words));
}

void Cwm_MainWnd::forgetSongNotes() { harp::forgetSongNotes(); }

void Cwm_MainWnd::showTrackNotes(int16_t slot)
{
    harp::buildDisplayNotes(slot);
    harp::refreshHarpLayoutPosition();
}

midifile::SongWindow::KeyRange Cwm_MainWnd::harpKeyRange() const { return {harp::tabLowKey, harp::tabHighKey}; }
qorvina::import::TabHarp Cwm_MainWnd::tabHarp() const { return qorvina::shell::chosenTabHarp(); }

// ---- Scrolling ----

void Cwm_MainWnd::onHScroll(int code, int pos)
{
    const int32_t d = songDivision();
    if (d <= 0)
        return; // no song: nothing to move through
    // Sums are formed in 64 bits: a line or a page past the last tick of the longest song
    // would wrap a 32-bit position round to the start.
    auto clampTarget = [](int64_t target) {
        if (target >= songLength())
            target = int64_t{songLength()} - 1;
        return static_cast<int32_t>(target < 0 ? 0 : target);
    };

    if (code == ui::SB_THUMBTRACK) {
        // While the thumb is dragged only the view follows; the player seeks on release.
        scrollDragging = 1;
        beatCounter.setText(QString::number(pos));
        const int32_t target = clampTarget(int64_t{static_cast<uint16_t>(pos)} * d);
        songPosition = target;
        harp::holdTimeWindowAt(target);
        invalidateNoteStrip();
        return;
    }

    int64_t target = songPosition;
    const int64_t page = harp::timeWindowSpan(harp::tabView.geometry, d);
    switch (code) {
    case ui::SB_LINELEFT:
        target -= d;
        break;
    case ui::SB_LINERIGHT:
        target += d;
        break;
    case ui::SB_PAGELEFT:
        target -= page;
        break;
    case ui::SB_PAGERIGHT:
        target += page;
        break;
    case ui::SB_THUMBPOSITION:
        target = int64_t{static_cast<uint16_t>(pos)} * d;
        scrollDragging = 0;
        break;
    default:
        return;
    }
    songPosition = MIDISEEKPLAY(hwnd(), clampTarget(target));
    // A thumb let go beyond the last whole beat stays where the user put it: moved back to
    // the beat of the clamped position it would jump under the pointer.
    m_scrollBar->setValue(code == ui::SB_THUMBPOSITION ? pos : songPosition / d);
    harp::noteSearchIndex = 0;
    clearPositionDisplays();
    harp::resetTimeWindow();
    invalidateNoteStrip();
}

// ---- Mouse and dropped files ----

void Cwm_MainWnd::onLeftButtonDown(QPoint point)
{
    if (MIDIISPLAYING()) {
        ui::beep();
        return;
    }
    m_view->selectNoteAt(point);
}

void Cwm_MainWnd::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void Cwm_MainWnd::dropEvent(QDropEvent *e)
{
    QStringList paths;
    for (const QUrl &url : e->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    e->acceptProposedAction();
    onDropFiles(paths);
}

void Cwm_MainWnd::onDropFiles(const QStringList &paths)
{
    // Stops playback (not keeping the position), replaces the play list or opens the
    // dropped set list, and plays the first song.
    openFiles(paths, true);
}

// ---- File Open ----

QString Cwm_MainWnd::fileOpenFilter() { return songFileFilter(); }

Cwm_MainWnd::FileChooser Cwm_MainWnd::setFileChooser(FileChooser chooser)
{
    FileChooser old = std::move(fileChooser());
    fileChooser() = chooser ? std::move(chooser) : chooseWithDialog;
    return old;
}

QStringList Cwm_MainWnd::chooseSongFiles(QWidget *owner) { return fileChooser()(owner); }

void Cwm_MainWnd::fileOpen()
{
    const QStringList paths = fileChooser()(this);
    if (paths.isEmpty())
        return; // cancelled: the play list and the song stay
    // Loads entry 0 (stopping any playback) without playing it.
    openFiles(paths, false);
}

// ---- Player notifications ----

void Cwm_MainWnd::onMidiPlayer(WPARAM code, LPARAM value)
{
    switch (code) {
    case MPN_POSITION:
        listeningSession().onPosition(value);
        onPosition(value);
        practice::onPosition(value); // last: it may seek
        break;
    case MPN_NOTE:
        onNote(value);
        break;
    case MPN_END:
        listening::onEnd();
        onEnd();
        break;
    case MPN_TEMPO:
        onTempo(value);
        break;
    case MPN_LOOP:
        listening::onLoopPass();
        practice::onLoopPass(value);
        break;
    case MPN_SPEED:
        practice::onSpeedChanged(value);
        break;
    case MPN_COUNTIN:
        practice::onCountIn(value);
        break;
    case MPN_WAIT:
        listeningSession().onHold(value);
        break;
    default:
        break;
    }
}

void Cwm_MainWnd::onPosition(int32_t position)
{
    if (scrollDragging == 1)
        return; // the user's drag is not overridden
    songPosition = position;
    const int32_t d = songDivision();
    // A sixteenth needs at least four ticks per quarter note; the loader refuses smaller
    // divisions, and without one there are no steps to show.
    const int32_t q = d / 4;
    if (q > 0) {
        const int32_t step = songPosition / q;
        if (step != lastStep) {
            m_view->drawProgressLines();
            if (step % 4 == 0) {
                beatCounter.setText(QString::number(step / 4));
                // A thumb the user holds is left where it is: moved under the pointer it
                // would report a drag that the user never made.
                if (!m_scrollBar->isSliderDown())
                    m_scrollBar->setValue(static_cast<int>(step / 4));
                beatLight.setCheck(1);
            } else if (step % 4 == 1) {
                beatLight.setCheck(0);
            }
            lastStep = static_cast<int16_t>(step);
        }
    }
    // The strip is repainted when the next paint will turn the page (the view's own rule,
    // which follows the zoom), not on every position after it.
    if (harp::trackEventCount > 0 && harp::pagingDue(harp::tabView, m_view->song()))
        invalidateNoteStrip();
    m_view->followWords();
}

void Cwm_MainWnd::onNote(int32_t eventIndex)
{
    TrackEvent ev{};
    MIDIGETTRACKEVENT(selectedTrack(), static_cast<int16_t>(eventIndex), &ev);
    const int key = ev.data1 & 0xFF;
    harp::TabEntry tab{};
    const bool playable = harp::lookupTab(key, tab) == 0;
    if (ev.status != midi::NoteOn || ev.data2 == 0) {
        if (playable)
            highlightHarpHole(tab.holeIndex, tab.technique, tab.tabText, false);
        return;
    }
    if (!listening::holdsNoteDisplay())
        noteDisplay.setText(QString::fromStdString(harp::describeNote(key)));
    if (playable)
        highlightHarpHole(tab.holeIndex, tab.technique, tab.tabText, true);

    const int n = harp::displayNoteCount;
    if (n <= 0 || scrollDragging != 0 || !harp::displayNotes)
        return;
    int i = harp::noteSearchIndex;
    if (i < 0 || i >= n)
        i = 0;
    harp::noteSearchIndex = -1;
    const auto wanted = static_cast<uint16_t>(eventIndex & 0xFFFF);
    for (int k = 0; k < n; ++k, i = (i + 1) % n) {
        if (harp::displayNotes[i].eventIndex == wanted) {
            m_view->drawNote(i);
            harp::noteSearchIndex = static_cast<int16_t>((i + 1) % n);
            break;
        }
    }
}

void Cwm_MainWnd::onEnd()
{
    if (loadNextSong() != 0) {
        Play();
        return;
    }
    if (loopPlayList == 1) {
        if (playListCount() > 1)
            playListGoTo(0);
        else
            Rewind();
        Play();
    }
}

void Cwm_MainWnd::onTempo(int32_t tempo)
{
    // The player reports the tempo in force; the song's own tempo is kept, unscaled.
    songTempo() = practice::unscaledTempo(tempo);
    refreshTempoDisplays();
}
