// What the end-to-end tests share: the real qorvina started offscreen in a folder of its
// own (settings, per-song memory and the capture device's file inside it), and the reading
// of the capture file: "<microseconds> open", "... msg 90 3c 64", "... reset", "... close".
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <ostream>
#include <vector>

namespace qorvina::test {

/// The whole file, or nothing when it cannot be read (not written yet).
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Writes the file whole, making its folder; false when it cannot be written.
inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/// The capture's words, one a line: "open", "msg", "reset", "close".
inline QList<QByteArray> captureWords(const QByteArray &capture)
{
    QList<QByteArray> out;
    for (const QByteArray &line : capture.split('\n'))
        if (const QList<QByteArray> parts = line.split(' '); parts.size() >= 2)
            out.push_back(parts[1]);
    return out;
}

/// A note-on with a velocity the device received.
struct PlayedNote {
    int channel, key;
    bool operator==(const PlayedNote &) const = default;
};
inline std::ostream &operator<<(std::ostream &os, const PlayedNote &n)
{
    return os << "ch" << n.channel << ":" << n.key;
}

/// The note-ons with a velocity in the capture, in the order the device received them.
inline std::vector<PlayedNote> playedNotes(const QByteArray &capture)
{
    std::vector<PlayedNote> notes;
    for (const QByteArray &line : capture.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 5 || parts[1] != "msg")
            continue;
        const int status = parts[2].toInt(nullptr, 16);
        if ((status & 0xF0) == 0x90 && parts[4].toInt(nullptr, 16) > 0)
            notes.push_back({status & 0x0F, parts[3].toInt(nullptr, 16)});
    }
    return notes;
}

/// The real program, offscreen, with its settings (folder/config), its per-song memory
/// (folder/data) and the capture device writing folder/capture.txt as its only MIDI output.
class QorvinaRun
{
public:
    explicit QorvinaRun(const QString &folder) : m_folder(folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QORVINA_MIDI_CAPTURE", capturePath());
        env.insert("XDG_CONFIG_HOME", folder + "/config");
        env.insert("XDG_DATA_HOME", folder + "/data");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~QorvinaRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QorvinaRun(const QorvinaRun &) = delete;
    QorvinaRun &operator=(const QorvinaRun &) = delete;

    QString capturePath() const { return m_folder + "/capture.txt"; }
    QString settingsPath() const { return m_folder + "/config/qorvina/QORVINA.INI"; }
    QString songMemoryPath() const { return m_folder + "/data/qorvina/songs.ini"; }
    QByteArray capture() const { return readAll(capturePath()); }

    /// Starts the program with these arguments; false when it does not start.
    bool start(const QStringList &arguments)
    {
        process.start(QORVINA_BINARY, arguments);
        return process.waitForStarted(10000);
    }

    /// Polls the capture until seen(capture) holds; false when the program ends first or
    /// 20 seconds pass.
    template <class Seen>
    bool waitForCapture(Seen seen)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000 && process.state() == QProcess::Running) {
            if (seen(capture()))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    /// One termination signal, as a desktop session sends at logout; true when the
    /// program has ended within 10 seconds.
    bool terminate()
    {
        process.terminate();
        return process.waitForFinished(10000);
    }

    QProcess process;

private:
    QString m_folder;
};

} // namespace qorvina::test
