/*
 * Turns menu highlighting and pointer movement into one line of text, written to a registered
 * display window. attachHints connects a main window's menus and event filters to the one service;
 * menuSelect and pointerOver then choose between a prompt, the idle text and an empty line.
 * showPrompt finds the string through promptTable, and showText writes the result, or nothing
 * while hints are off. Text appears only once registerDisplay has been given a window.
 */
#include "HintService.h"

#include "AppResources.h"
#include "Menus.h"
#include "Resources.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <algorithm>

namespace qorvina::shell {
namespace {

namespace cmd = res::cmd;
namespace str = res::str;
namespace bar2 = res::ctl::bar2;

struct Prompt {
    int id;     ///< command, control or window-menu number
    int string; ///< its prompt in the string table
};

// Every number not listed here (the transport toolbar's displays and labels) has the
// empty text as its prompt.
constexpr Prompt promptTable[] = {
    {cmd::FileOpen, str::OpenHint},           {cmd::Play, str::PlayHint},
    {cmd::Stop, str::StopHint},               {cmd::Rewind, str::RewindHint},
    {bar2::TrackList, str::TrackListHint},    {bar2::PlayMode, str::PlayModeHint},
    {bar2::TempoBar, str::TempoHint},         {bar2::HarpKey, str::HarpKeyHint},
    {cmd::Statistics, str::StatisticsHint},   {cmd::HarpLayout, str::HarpLayoutHint},
    {cmd::Exit, str::ExitHint},               {cmd::Transpose, str::TransposeHint},
    {cmd::FindHarp, str::FindHarpHint},       {cmd::PlayerProfile, str::PlayerProfileHint},
    {cmd::ShowNotes, str::ShowNotesHint},     {cmd::MidiSetup, str::MidiSetupHint},
    {cmd::SoundSetup, str::SoundSetupHint},   {cmd::About, str::AboutHint},
    {cmd::Loop, str::LoopHint},               {cmd::ResetMidi, str::ResetMidiHint},
    {cmd::PrevSong, str::PrevSongHint},       {cmd::NextSong, str::NextSongHint},
    {cmd::PlayList, str::PlayListHint},       {cmd::ExportTab, str::ExportTabHint},
    {cmd::SaveAsMidi, str::SaveAsMidiHint},   {cmd::TabReading, str::TabReadingHint},
    {cmd::Print, str::PrintHint},
    {cmd::ZoomIn, str::ZoomInHint},           {cmd::ZoomOut, str::ZoomOutHint},
    {cmd::ActualSize, str::ActualSizeHint},   {cmd::ShowMelody, str::ShowMelodyHint},
    {cmd::SetLoopStart, str::SetLoopStartHint}, {cmd::SetLoopEnd, str::SetLoopEndHint},
    {cmd::ClearLoop, str::ClearLoopHint},       {cmd::SpeedUpEachPass, str::SpeedUpEachPassHint},
    {cmd::CountInOff, str::CountInOffHint},     {cmd::CountInOneBar, str::CountInOneBarHint},
    {cmd::CountInTwoBars, str::CountInTwoBarsHint}, {cmd::Metronome, str::MetronomeHint},
    {cmd::Listen, str::ListenHint},
    {cmd::WaitForMe, str::WaitForMeHint},
    {cmd::FollowMe, str::FollowMeHint},
    {cmd::ListenSetup, str::ListenSetupHint},
    {cmd::SpeedDown, str::SpeedDownHint},       {cmd::SpeedUp, str::SpeedUpHint},
    {cmd::BarBack, str::BarBackHint},           {cmd::BarForward, str::BarForwardHint},
    {cmd::BeatBack, str::BeatBackHint},         {cmd::BeatForward, str::BeatForwardHint},
    {cmd::KeyboardShortcuts, str::KeyboardShortcutsHint},
    {res::ctl::practicebar::SpeedBar, str::SpeedBarHint},
    {cmd::ShowLyrics, str::ShowLyricsHint},
    {cmd::FileNew, str::NewHint},             {cmd::FileSave, str::SaveHint},
    {cmd::FileAddToPlayList, str::AddToPlayListHint},
    {cmd::FileSaveAs, str::SaveAsHint},       {cmd::FileClose, str::FileCloseHint},
    {cmd::FileRecent1, str::RecentFileHint},     {cmd::FileRecent1 + 1, str::RecentFileHint},
    {cmd::FileRecent1 + 2, str::RecentFileHint}, {cmd::FileRecent1 + 3, str::RecentFileHint},
    {cmd::FileRecent1 + 4, str::RecentFileHint}, {cmd::FileRecent1 + 5, str::RecentFileHint},
    {cmd::FileRecent1 + 6, str::RecentFileHint}, {cmd::FileRecent1 + 7, str::RecentFileHint},
    {cmd::RememberSongSettings, str::RememberSongSettingsHint},
    {cmd::TabNotationFirst, str::TabNotationHint},     {cmd::TabNotationFirst + 1, str::TabNotationHint},
    {cmd::TabNotationFirst + 2, str::TabNotationHint}, {cmd::TabNotationFirst + 3, str::TabNotationHint},
    {cmd::TabNotationFirst + 4, str::TabNotationHint}, {cmd::OverMarksFirst, str::OverMarksHint},
    {cmd::OverMarksFirst + 1, str::OverMarksHint},     {cmd::OverMarksFirst + 2, str::OverMarksHint},
    {syscmd::Size, str::SizeHint},             {syscmd::Move, str::MoveHint},
    {syscmd::Minimize, str::MinimizeHint},     {syscmd::Maximize, str::MaximizeHint},
    {syscmd::NextWindow, str::NextWindowHint}, {syscmd::PrevWindow, str::PrevWindowHint},
    {syscmd::Close, str::CloseHint},           {syscmd::VScroll, str::VScrollHint},
    {syscmd::HScroll, str::HScrollHint},       {syscmd::MouseMenu, str::MouseMenuHint},
    {syscmd::KeyMenu, str::KeyMenuHint},       {syscmd::Arrange, str::ArrangeHint},
    {syscmd::Restore, str::RestoreHint},       {syscmd::TaskList, str::TaskListHint},
    {syscmd::ScreenSave, str::ScreenSaveHint}, {syscmd::HotKey, str::HotKeyHint},
};

/// Reports what a menu has highlighted: a popup title, a separator or a command item.
void reportMenuAction(const QObject *menu, const QAction *action)
{
    if (!action)
        return;
    if (action->isSeparator()) {
        hintService().menuSelect(0, menuflag::Separator, menu);
    } else if (action->menu()) {
        hintService().menuSelect(0, menuflag::Popup, menu);
    } else {
        // A disabled item gets flags 0x0003, which match none of menuSelect's special cases, so
        // its prompt is looked up like an enabled item's.
        const uint16_t flags = action->isEnabled() ? 0 : (menuflag::Grayed | menuflag::Disabled);
        // An item without this property reads as number 0.
        hintService().menuSelect(action->property(ui::CommandProperty).toInt(), flags, menu);
    }
}

/// Qt's menus report hovered items only when they can be chosen; the pointer moving onto a
/// separator or a disabled item is seen here, so that those empty the line too.
class MenuPointerFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::MouseMove) {
            if (auto *menu = qobject_cast<QMenu *>(watched)) {
                const QAction *a = menu->actionAt(static_cast<QMouseEvent *>(e)->position().toPoint());
                // Mouse moves arrive in quick succession; comparing with the last action seen in
                // this menu reports an item once, not at each move.
                if (a && a != m_last.value(menu))
                    reportMenuAction(menu, a);
                // Stored even when null, so that leaving an item for the menu's bare edge and
                // coming back reports it again.
                m_last.insert(menu, a);
            }
        } else if (e->type() == QEvent::Hide) {
            // Without this, reopening the menu with the pointer on the same separator or item
            // would report nothing.
            m_last.remove(watched);
        }
        // The filter only watches; returning true would keep the menu from getting its own mouse
        // events.
        return false;
    }

private:
    QHash<const QObject *, const QAction *> m_last;
};

/// The pointer entering the frame's windows: the frame itself, the toolbars' surfaces
/// and controls, the view.
class FramePointerFilter : public QObject
{
public:
    explicit FramePointerFilter(QMainWindow *frame) : QObject(frame), m_frame(frame) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::Enter:
            // The filter sits on the application, so objects that are not widgets come through
            // here too; the cast makes them null and over() drops them.
            over(qobject_cast<QWidget *>(watched), false);
            break;
        case QEvent::Leave:
            // Leaving a child for its parent enters nothing new; the window now under the
            // pointer is the one to explain (a sibling's Enter follows when there is one).
            if (watched != m_frame)
                over(QApplication::widgetAt(QCursor::pos()), false);
            break;
        case QEvent::MouseButtonPress:
            over(qobject_cast<QWidget *>(watched),
                 static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void over(QWidget *w, bool leftButtonDown)
    {
        // Dialogs and open popup menus are windows of their own, so their events stop here and
        // leave the line alone.
        if (w && m_frame && w->window() == m_frame)
            hintService().pointerOver(w, m_frame, leftButtonDown);
    }

    // Becomes null when the frame is destroyed, so events during its teardown are ignored.
    QPointer<QMainWindow> m_frame;
};

} // namespace

int promptStringFor(int id)
{
    // Commands, controls and window-menu items share one number space here: if a number stood
    // twice, the first entry would win.
    for (const Prompt &p : promptTable)
        if (p.id == id)
            return p.string;
    return 0;
}

HintService &hintService()
{
    static HintService service;
    return service;
}

int HintService::registerDisplay(QWidget *display)
{
    // Happens once, at the first registration. A missing string leaves idleText as it is and only
    // sets the error flag.
    if (!m_idleLoaded) {
        m_idleLoaded = true;
        if (const auto text = ui::loadString(IdleTextString))
            idleText = text->left(kTextMax);
        else
            errorFlags |= ErrMissingString;
    }
    // Registering again moves the window to the end, as the newest display.
    auto end = displays.begin() + displayCount;
    // Closes the gaps while keeping the order. With A, B, C registered, registering B again leaves
    // A, C (count 2); B then goes to index 2 and the count is 3 again.
    end = std::remove_if(displays.begin(), end, [display](const QPointer<QWidget> &d) {
        return d.isNull() || d.data() == display;
    });
    displayCount = static_cast<int16_t>(end - displays.begin());
    std::fill(end, displays.end(), QPointer<QWidget>());
    // Tested after the clean-up, so dead displays and the window's own earlier entry take up no
    // room.
    if (displayCount >= kMaxDisplays) {
        errorFlags |= ErrNoRoom;
        return 0;
    }
    if (!display) {
        errorFlags |= ErrInvalidWindow;
        return 0;
    }
    displays[displayCount] = display;
    currentDisplay = displayCount++;
    return 1;
}

int HintService::setIdleText(const QString &text)
{
    // A text of 80 characters is taken; one of 81 is refused and the old text stays, whereas
    // loaded strings are cut to fit.
    if (text.size() > kTextMax)
        return 0;
    // The line itself is not redrawn; the new text appears the next time the idle text is shown.
    idleText = text;
    return 1;
}

void HintService::removeDead()
{
    auto end = displays.begin() + displayCount;
    // Order is kept, so the last live entry is still the newest. currentDisplay is not adjusted
    // here: display() sets it right after the call.
    auto live = std::remove_if(displays.begin(), end, [](const QPointer<QWidget> &d) { return d.isNull(); });
    if (live != end) {
        errorFlags |= ErrDeadRemoved;
        std::fill(live, displays.end(), QPointer<QWidget>());
        displayCount = static_cast<int16_t>(live - displays.begin());
    }
}

QWidget *HintService::display()
{
    // The pointer is tested too, since a display destroyed after its registration leaves a null
    // entry within the count.
    if (currentDisplay >= 0 && currentDisplay < displayCount && displays[currentDisplay])
        return displays[currentDisplay];
    removeDead();
    // Falls back to the newest survivor: of three displays with the last one destroyed, two remain
    // and index 1 is used. With none left this gives -1, the value for no display.
    currentDisplay = static_cast<int16_t>(displayCount - 1);
    if (currentDisplay < 0) {
        errorFlags |= ErrNoDisplay;
        return nullptr;
    }
    return displays[currentDisplay];
}

void HintService::showText(const QString &text)
{
    // Switching hints off does not clear the line: the text already there stays. Returning before
    // display() also avoids raising ErrNoDisplay.
    if (!hintsEnabled)
        return;
    if (QWidget *d = display())
        ui::CSimControl(d).setText(text);
}

void HintService::endMessage(const QString &text)
{
    QWidget *d = display();
    // The comparison protects a newer prompt or message from being wiped, so callers must pass
    // exactly the text they showed.
    if (d && ui::CSimControl(d).text() == text)
        showText(idleText);
}

void HintService::showPrompt(int id)
{
    // Checked here as well as in showText, so that no string is loaded and no missing-string error
    // raised while hints are off.
    if (!hintsEnabled)
        return;
    const int string = promptStringFor(id);
    if (string == 0) {
        showText(QString());
        return;
    }
    const auto text = ui::loadString(string);
    // The number has a table entry but its string cannot be loaded: the line keeps its previous
    // text.
    if (!text) {
        errorFlags |= ErrMissingString;
        return;
    }
    showText(text->left(kTextMax));
}

void HintService::menuSelect(int item, uint16_t flags, const void *menu)
{
    // Must be tested first: Closed is 0xFFFF and so contains the Popup and Separator bits. With a
    // non-null menu it falls to the next branch and empties the line.
    if (flags == menuflag::Closed && !menu)
        showText(idleText);
    else if (flags & (menuflag::Popup | menuflag::Separator))
        showText(QString());
    else if (flags & menuflag::SysMenu)
        systemMenuHints ? showPrompt(item) : showText(QString());
    else
        showPrompt(item);
}

void HintService::pointerOver(QWidget *w, const QWidget *frame, bool leftButtonDown)
{
    // The pointer's entry has already recorded this window, so without forgetting it the press
    // would be dropped by the test below.
    if (hintOnClickOnly && leftButtonDown)
        forgetLastWindow();
    // Nothing changes while the pointer stays over one window.
    if (m_lastWindowSet && m_lastWindow == w)
        return;
    m_lastWindow = w;
    // Tells a recorded window from none recorded; m_lastWindow alone is null in both cases once
    // the window has been destroyed.
    m_lastWindowSet = true;
    if (!w || w == frame) {
        showText(idleText);
        return;
    }
    // A toolbar's surface, the view, the frame's scroll bar and menu bar belong to no
    // control: they are the frame's own area.
    const int id = ui::controlIdOf(w);
    if (w->isWindow() || id == 0) {
        showText(idleText);
        return;
    }
    // Recorded above but not explained yet; a left press over the same control gets past the
    // repeat test and reaches showPrompt.
    if (hintOnClickOnly && !leftButtonDown) {
        showText(idleText);
        return;
    }
    showPrompt(id);
}

void attachHints(QMainWindow *frame)
{
    if (!frame)
        return;
    QMenuBar *bar = frame->menuBar();
    auto *menuFilter = new MenuPointerFilter(frame);
    // With frame as the context object, the connection ends with the frame and the captured bar is
    // not used after it.
    QObject::connect(bar, &QMenuBar::hovered, frame, [bar](QAction *a) { reportMenuAction(bar, a); });
    // The titles are read once, so a menu added to the bar later is not connected here.
    for (QAction *title : bar->actions()) {
        QMenu *menu = title->menu();
        if (!menu)
            continue;
        QObject::connect(menu, &QMenu::hovered, frame, [menu](QAction *a) { reportMenuAction(menu, a); });
        QObject::connect(menu, &QMenu::aboutToHide, frame,
                         [] { hintService().menuSelect(0, menuflag::Closed, nullptr); });
        // One filter serves these menus, as it remembers the last action for each menu separately.
        menu->installEventFilter(menuFilter);
    }
    // Installed on the application because a filter on the frame alone would not see events sent
    // to its child widgets. The frame owns the filter, and Qt removes it when it is deleted.
    qApp->installEventFilter(new FramePointerFilter(frame));
}

} // namespace qorvina::shell
