#include "MicInput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>

#include <atomic>

namespace qorvina::listen {

namespace {

/// The device with id, else the default input; a null device when there is none.
QAudioDevice findDevice(const std::string &id)
{
    const QList<QAudioDevice> all = QMediaDevices::audioInputs();
    for (const QAudioDevice &d : all)
        if (!id.empty() && d.id().toStdString() == id)
            return d;
    const QAudioDevice fallback = QMediaDevices::defaultAudioInput();
    if (!fallback.isNull())
        return fallback;
    return all.isEmpty() ? QAudioDevice() : all.front();
}

/// 48 kHz mono floats when the device takes them (the detector is tuned for 48 kHz), else
/// the device's own format, mixed to mono and converted as it arrives.
QAudioFormat chooseFormat(const QAudioDevice &device)
{
    QAudioFormat wanted;
    wanted.setSampleRate(48000);
    wanted.setChannelCount(1);
    wanted.setSampleFormat(QAudioFormat::Float);
    return device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
}

/// Lives on the input's thread: owns the source and reads what it has captured.
class Reader final : public QObject {
public:
    Reader(QAudioDevice device, AudioInput::Sink sink) : device_(std::move(device)), sink_(std::move(sink)) {}

    /// On the input's thread. Empty on success, else why the device does not deliver.
    QString open()
    {
        const QAudioFormat format = chooseFormat(device_);
        if (!format.isValid())
            return QStringLiteral("the device offers no audio format");
        source_ = new QAudioSource(device_, format, this);
        source_->setBufferSize(format.bytesForFrames(format.sampleRate() / 20)); // 50 ms
        io_ = source_->start();
        if (!io_ || source_->error() != QAudio::NoError) {
            delete source_;
            source_ = nullptr;
            return QStringLiteral("the device cannot be opened for recording");
        }
        format_ = format;
        connect(io_, &QIODevice::readyRead, this, [this] { read(); });
        return {};
    }

    /// On the input's thread.
    void close()
    {
        if (source_)
            source_->stop();
        delete source_;
        source_ = nullptr;
        io_ = nullptr;
    }

private:
    void read()
    {
        const QByteArray data = io_->readAll();
        const auto now = SteadyClock::now();
        const int channels = std::max(1, format_.channelCount());
        const int bytesPerSample = format_.bytesPerSample();
        const int bytesPerFrame = bytesPerSample * channels;
        if (bytesPerFrame <= 0)
            return;
        const qsizetype frames = data.size() / bytesPerFrame;
        mono_.resize(static_cast<std::size_t>(frames));
        const char *p = data.constData();
        for (qsizetype f = 0; f < frames; ++f) {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c, p += bytesPerSample)
                sum += format_.normalizedSampleValue(p);
            mono_[static_cast<std::size_t>(f)] = sum / static_cast<float>(channels);
        }
        if (frames > 0)
            sink_(mono_.data(), mono_.size(), format_.sampleRate(), now);
    }

    QAudioDevice device_;
    AudioInput::Sink sink_;
    QAudioSource *source_ = nullptr;
    QIODevice *io_ = nullptr;
    QAudioFormat format_;
    std::vector<float> mono_;
};

class MicInput final : public AudioInput {
public:
    explicit MicInput(QAudioDevice device) : device_(std::move(device)) {}
    ~MicInput() override { stop(); }

    bool start(Sink sink, std::string &error) override
    {
        stop();
        thread_ = std::make_unique<QThread>();
        thread_->setObjectName(QStringLiteral("listener input"));
        reader_ = new Reader(device_, std::move(sink));
        reader_->moveToThread(thread_.get());
        thread_->start();
        QString problem;
        QMetaObject::invokeMethod(reader_, [this, &problem] { problem = reader_->open(); },
                                  Qt::BlockingQueuedConnection);
        if (!problem.isEmpty()) {
            error = device_.description().toStdString() + ": " + problem.toStdString();
            stop();
            return false;
        }
        running_ = true;
        return true;
    }

    void stop() override
    {
        running_ = false;
        if (!thread_)
            return;
        Reader *reader = reader_;
        QMetaObject::invokeMethod(reader, [reader] { reader->close(); delete reader; },
                                  Qt::BlockingQueuedConnection);
        reader_ = nullptr;
        thread_->quit();
        thread_->wait();
        thread_.reset();
    }

    bool running() const override { return running_.load(); }

private:
    QAudioDevice device_;
    std::unique_ptr<QThread> thread_;
    Reader *reader_ = nullptr;
    std::atomic<bool> running_{false};
};

} // namespace

std::vector<InputDevice> inputDevices()
{
    std::vector<InputDevice> out;
    const QAudioDevice fallback = QMediaDevices::defaultAudioInput();
    for (const QAudioDevice &d : QMediaDevices::audioInputs()) {
        InputDevice i{d.id().toStdString(), d.description().toStdString(), d == fallback};
        if (i.isDefault)
            out.insert(out.begin(), i);
        else
            out.push_back(i);
    }
    return out;
}

std::unique_ptr<AudioInput> microphoneInput(const std::string &id, std::string &error)
{
    const QAudioDevice device = findDevice(id);
    if (device.isNull()) {
        error = "no microphone or other input device was found";
        return nullptr;
    }
    return std::make_unique<MicInput>(device);
}

std::string microphoneName(const std::string &id)
{
    const QAudioDevice device = findDevice(id);
    return device.isNull() ? std::string() : device.description().toStdString();
}

} // namespace qorvina::listen
