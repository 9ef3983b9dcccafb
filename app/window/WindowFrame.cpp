#include "WindowFrame.h"

#include "ShellState.h"
#include "Bottomtoolbar2Dlg.h"
#include "Displays.h"
#include "MainWnd.h"
#include "Transport.h"
#include "ViewOptions.h"

#include <memory>

namespace qorvina::shell {

namespace {

class WindowFrame final : public Frame
{
public:
    explicit WindowFrame(Cwm_MainWnd &window) : m_window(window) {}

    HWND hwnd() const override { return m_window.hwnd(); }
    QWidget *widget() const override { return &m_window; }
    midifile::SongWindow &songWindow() override { return m_window; }
    harp::TabView *view() const override { return m_window.view(); }
    QAction *commandAction(int id) const override { return m_window.commandAction(id); }
    void setCommandChecked(int id, bool checked) override { m_window.setCommandChecked(id, checked); }
    void refreshTitle() override { m_window.refreshTitle(); }
    void unloadSong(song::Change change) override { m_window.unloadSong(change); }
    void seekTo(int32_t ticks) override { m_window.seekTo(ticks); }
    void forgetPlayerNotifications() override { m_window.forgetPlayerNotifications(); }
    QStringList chooseSongFiles(QWidget *owner) const override { return Cwm_MainWnd::chooseSongFiles(owner); }

    int play() override { return Play(); }
    int stop() override { return Stop(); }
    int rewind() override { return Rewind(); }
    int nextSong() override { return NextSong(); }
    bool waitingToPlay() const override { return shell::waitingToPlay(); }
    void cancelWaitingPlay() override { shell::cancelWaitingPlay(); }
    void setPlayMode(int16_t mode) override
    {
        if (Cwm_Bottomtoolbar2Dlg *bar = m_window.transportBar())
            bar->setPlayMode(mode);
    }

    void clearPositionDisplays() override { shell::clearPositionDisplays(); }
    void refreshTempoDisplays() override { shell::refreshTempoDisplays(); }
    void toggleShowNotes() override { shell::toggleShowNotes(); }

private:
    Cwm_MainWnd &m_window;
};

std::unique_ptr<WindowFrame> theWindowFrame;

} // namespace

void setMainWindow(Cwm_MainWnd *window)
{
    mainWindow = window;
    theWindowFrame = window ? std::make_unique<WindowFrame>(*window) : nullptr;
    setFrame(theWindowFrame.get());
}

} // namespace qorvina::shell
