// The Qt Multimedia stream backend: the server's devices as Qt lists them, capture
// and play workers in one audio thread.
#include "audio/qt/qt_sound_system.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <algorithm>

#include "audio/qt/qt_audio_thread.h"
#include "audio/qt/qt_capture_worker.h"
#include "audio/qt/qt_play_worker.h"
#include "audio/stream/stream_sound_system.h"

namespace {

// Signed 16-bit samples at the format's rate and channel count.
QAudioFormat ToQtFormat(const WAVEFORMATEX& format) {
    QAudioFormat qtFormat;
    qtFormat.setSampleRate(static_cast<int>(format.nSamplesPerSec));
    qtFormat.setChannelCount(format.nChannels);
    qtFormat.setSampleFormat(QAudioFormat::Int16);
    return qtFormat;
}

// The audio server reports its devices asynchronously: wait, at most about 2 s,
// until both lists are non-empty and have not changed for a short while. Events
// are processed for the change notifications; user input waits.
void WaitForDeviceLists() {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    QMediaDevices devices;
    QElapsedTimer clock;
    clock.start();
    qint64 lastChange = 0;
    QObject::connect(&devices, &QMediaDevices::audioInputsChanged,
                     [&] { lastChange = clock.elapsed(); });
    QObject::connect(&devices, &QMediaDevices::audioOutputsChanged,
                     [&] { lastChange = clock.elapsed(); });
    constexpr qint64 LimitMs = 2000;
    constexpr qint64 QuietMs = 50;
    while (clock.elapsed() < LimitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        const bool listed =
            !QMediaDevices::audioInputs().isEmpty() && !QMediaDevices::audioOutputs().isEmpty();
        if (listed && clock.elapsed() - lastChange >= QuietMs) {
            return;
        }
        QThread::msleep(5);
    }
}

StreamDevice ToStreamDevice(const QAudioDevice& device) {
    return StreamDevice{device.id().toStdString(), device.description().toStdString(),
                        static_cast<DWORD>(std::max(device.minimumSampleRate(), 0)),
                        static_cast<DWORD>(std::max(device.maximumSampleRate(), 0)),
                        static_cast<DWORD>(std::max(device.maximumChannelCount(), 0))};
}

std::vector<StreamDevice> ToStreamDevices(const QList<QAudioDevice>& devices) {
    std::vector<StreamDevice> converted;
    converted.reserve(static_cast<std::size_t>(devices.size()));
    for (const QAudioDevice& device : devices) {
        converted.push_back(ToStreamDevice(device));
    }
    return converted;
}

std::optional<StreamDevice> ToOptionalDevice(const QAudioDevice& device) {
    if (device.isNull()) {
        return std::nullopt;
    }
    return ToStreamDevice(device);
}

// The device Qt lists now under the id, or a null device.
QAudioDevice FindQtDevice(const QList<QAudioDevice>& devices, const StreamDevice& device) {
    const QByteArray id = QByteArray::fromStdString(device.id);
    for (const QAudioDevice& listed : devices) {
        if (listed.id() == id) {
            return listed;
        }
    }
    return {};
}

class QtCaptureStream final : public CaptureStream {
  public:
    QtCaptureStream(std::shared_ptr<QtAudioThread> thread, std::shared_ptr<CaptureRing> ring)
        : thread_(std::move(thread)) {
        thread_->Run([&] { worker_ = std::make_unique<CaptureWorker>(std::move(ring)); });
    }
    ~QtCaptureStream() override {
        thread_->Run([this] { worker_.reset(); });
    }
    HRESULT Start(const StreamDevice& device, const WAVEFORMATEX& format) override {
        const QAudioDevice qtDevice = FindQtDevice(QMediaDevices::audioInputs(), device);
        if (qtDevice.isNull()) {
            return DSERR_GENERIC;
        }
        bool started = false;
        thread_->Run([&] { started = worker_->Start(qtDevice, ToQtFormat(format)); });
        return started ? DS_OK : DSERR_GENERIC;
    }
    void Stop() override {
        thread_->Run([this] { worker_->Stop(); });
    }

  private:
    std::shared_ptr<QtAudioThread> thread_;
    std::unique_ptr<CaptureWorker> worker_;  // lives in the audio thread
};

class QtPlayStream final : public PlayStream {
  public:
    QtPlayStream(std::shared_ptr<QtAudioThread> thread, const QAudioDevice& device,
                 const WAVEFORMATEX& format, std::shared_ptr<PlayProgress> progress)
        : thread_(std::move(thread)) {
        thread_->Run([&] {
            worker_ = std::make_unique<PlayWorker>(device, ToQtFormat(format), std::move(progress));
        });
    }
    ~QtPlayStream() override {
        thread_->Run([this] { worker_.reset(); });
    }
    bool Queue(const char* data, std::size_t bytes, std::vector<char> owned) override {
        bool queued = false;
        thread_->Run([&] { queued = worker_->Queue(data, bytes, std::move(owned)); });
        return queued;
    }
    void Stop() override {
        thread_->Run([this] { worker_->Stop(); });
    }

  private:
    std::shared_ptr<QtAudioThread> thread_;
    std::unique_ptr<PlayWorker> worker_;  // lives in the audio thread
};

class QtStreamBackend final : public StreamBackend {
  public:
    void WaitForDevices() override { WaitForDeviceLists(); }
    std::vector<StreamDevice> Inputs() override {
        return ToStreamDevices(QMediaDevices::audioInputs());
    }
    std::vector<StreamDevice> Outputs() override {
        return ToStreamDevices(QMediaDevices::audioOutputs());
    }
    std::optional<StreamDevice> DefaultInput() override {
        return ToOptionalDevice(QMediaDevices::defaultAudioInput());
    }
    std::optional<StreamDevice> DefaultOutput() override {
        return ToOptionalDevice(QMediaDevices::defaultAudioOutput());
    }
    bool SupportsCapture(const StreamDevice& device, const WAVEFORMATEX& format) override {
        const QAudioDevice qtDevice = FindQtDevice(QMediaDevices::audioInputs(), device);
        return !qtDevice.isNull() && qtDevice.isFormatSupported(ToQtFormat(format));
    }
    std::unique_ptr<CaptureStream> NewCapture(std::shared_ptr<CaptureRing> ring) override {
        return std::make_unique<QtCaptureStream>(thread_, std::move(ring));
    }
    std::unique_ptr<PlayStream> NewPlay(const StreamDevice& device, const WAVEFORMATEX& format,
                                        std::shared_ptr<PlayProgress> progress) override {
        return std::make_unique<QtPlayStream>(
            thread_, FindQtDevice(QMediaDevices::audioOutputs(), device), format,
            std::move(progress));
    }

  private:
    std::shared_ptr<QtAudioThread> thread_ = std::make_shared<QtAudioThread>();
};

}  // namespace

std::unique_ptr<SoundSystem> CreateQtSoundSystem() {
    return CreateStreamSoundSystem(std::make_shared<QtStreamBackend>());
}
