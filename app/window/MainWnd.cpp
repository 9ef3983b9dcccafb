#include "MainWnd.h"
#include "HarpLayoutDlg.h"

#include "Bottomtoolbar2Dlg.h"
#include "Practice.h"
#include "SetListCommands.h"
#include "Displays.h"
#include "ShellState.h"
#include "SongFileDialog.h"
#include "TextSongWindow.h"
#include "SongState.h"
#include "ToptoolbarDlg.h"
#include "ViewOptions.h"
#include "WindowPlacement.h"

#include "TabView.h"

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

// ---- Cwm_MainWnd ----

namespace qorvina::shell {
Cwm_MainWnd *mainWindow = nullptr;
}

Cwm_MainWnd::Cwm_MainWnd() : m_songTitle(midifile::kApplicationTitle) {}

Cwm_MainWnd::~Cwm_MainWnd()
{
    if (mainWindow == this) {
        // Nothing asks the window any more while it goes; the window frame stays unused.
        mainWindow = nullptr;
        setFrame(nullptr);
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

void Cwm_MainWnd::unloadSong(song::Change change)
{
    if (MIDIISPLAYING())
        MIDISTOPPLAY(static_cast<int16_t>(hwnd()));
    songPosition = 0;
    // The model forgets the song (its tempo back to the 120 bpm of a first start), and
    // nothing of it stays on screen (its loop, notes, words, tracks and title: its listeners).
    song::shownSong().songClosed(change);
}

void Cwm_MainWnd::closeEvent(QCloseEvent *e)
{
    if (terminating || confirmDropSetList()) {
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

// What a load changes beyond the window's own parts is the shown song's Load, told once the
// play list has the song (its loaded hook), to every feature in the model's order.
void Cwm_MainWnd::songLoaded() {}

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
