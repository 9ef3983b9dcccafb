// The application object: start-up (the MIDI device setting, the player library, the note
// brushes, the main window, the songs named on the command line) and the ordered shutdown.
//
//     Cwm_App app(argc, argv);
//     if (!app.InitInstance())
//         return app.ExitInstance(1);
//     return app.ExitInstance(app.run());
#pragma once

#include "StoredSettings.h"

#include <QApplication>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;
class QWidget;
class Cwm_MainWnd;

/// The generated half: the help file path, the kit's last modeless dialog, the 3-D
/// controls library (never loaded on this platform), the main window's creation and the
/// settings file.
class Cwm_AppBase : public QApplication
{
    Q_OBJECT
public:
    Cwm_AppBase(int &argc, char **argv);
    ~Cwm_AppBase() override;

    /// Runs the main event loop and returns its exit code; 0 at once when a termination
    /// signal already arrived during start-up.
    int run();
    /// Delivers an event; an exception that a handler lets out is reported in a box and the
    /// event taken as handled, so that the program, its song and its lists live on.
    bool notify(QObject *receiver, QEvent *event) override;
    /// True once a termination signal (SIGTERM, SIGINT, SIGHUP) was taken.
    bool terminationRequested() const;

    /// Once for the first instance: nothing to do.
    virtual bool InitApplication() { return true; }
    /// Creates the main window; false (after the kit's box) when it cannot be created.
    virtual bool InitInstance();
    /// Releases what start-up made and returns the exit code.
    virtual int ExitInstance(int exitCode);

    /// Gives a dialog the 3-D look of the old desktop's controls library. That library
    /// does not exist here, so nothing is done and 0 is returned.
    int SubclassDlg3d(QWidget *dialog);

    /// The program's settings (settings::programSettings) by section and key: integers read
    /// as the profile always read them (the digits the value starts with).
    int GetProfileInt(const char *section, const char *key, int def) const;
    bool WriteProfileInt(const char *section, const char *key, int value);
    /// A text setting, or def when the key is missing.
    std::string GetProfileString(const char *section, const char *key, const std::string &def = {}) const;
    bool WriteProfileString(const char *section, const char *key, const std::string &value);

    /// The file names given on the command line, one argument each.
    const QStringList &commandLine() const { return m_commandLine; }
    void setCommandLine(QStringList names) { m_commandLine = std::move(names); }

    std::array<char, 256> m_szHelpFilePath{};
    QWidget *m_pLastModeless = nullptr; ///< the kit's last modeless dialog
    uint16_t m_hCtl3d = 0;              ///< the 3-D controls library: never loaded

protected:
    /// Makes the main window, shows it and loads the songs of the command line.
    bool createMainWindow();

private:
    void installTerminationHandler();
    void onTerminationSignal();

    QStringList m_commandLine;
    QSocketNotifier *m_termNotifier = nullptr;
};

/// The program's own steps of start-up and shutdown.
class Cwm_App : public Cwm_AppBase
{
    Q_OBJECT
public:
    using Cwm_AppBase::Cwm_AppBase;

    bool InitInstance() override;
    int ExitInstance(int exitCode) override;

    /// The player library's initialisation, replaceable so that a failing start can be
    /// shown without a broken system. Returns the previous function.
    using PlayerInit = std::function<int16_t()>;
    static PlayerInit setPlayerInit(PlayerInit init);
};

/// The application object, while it exists.
Cwm_App *theApp();

