// The Qt Multimedia stream backend: the server's devices as Qt lists them, capture
// and play workers in one audio thread.
#include "audio/qt/qt_sound_system.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>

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
    QMediaDevices::audioInputs();
    EndBeforeQtAudioTeardown(QtAudioPart::DeviceLists);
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
    // maximumChannelCount is what the server converts to (32 on PulseAudio), not
    // the device's own count; the preferred format carries the source's own
    // sample format (Qt 6.4 on PulseAudio: 1 for a mono source, 2 for a stereo one).
    // Without one, one channel: never a copy of it taken for a second input.
    const int own = device.preferredFormat().channelCount();
    const int channels = own > 0 ? std::min(own, std::max(device.maximumChannelCount(), 1)) : 1;
    return StreamDevice{device.id().toStdString(), device.description().toStdString(),
                        static_cast<DWORD>(std::max(device.minimumSampleRate(), 0)),
                        static_cast<DWORD>(std::max(device.maximumSampleRate(), 0)),
                        static_cast<DWORD>(channels)};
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

// A worker in the audio thread, as a stream sees it. The worker is made, used and
// deleted there only, by jobs that share it with the stream, so a job that runs
// after the stream gave up on it, or after the stream is gone, still finds it whole.
template <class Worker>
class AudioWorker {
  public:
    explicit AudioWorker(std::shared_ptr<QtAudioThread> thread) : thread_(std::move(thread)) {}
    // The worker is deleted in the audio thread, whenever that gets to it; a stream
    // whose jobs never reached the thread has nothing there.
    ~AudioWorker() {
        if (sent_) {
            thread_->Run([slot = slot_] { slot->worker.reset(); }, WhenStuck::Queue);
        }
    }
    AudioWorker(const AudioWorker&) = delete;
    AudioWorker& operator=(const AudioWorker&) = delete;

    // Runs `use` on the worker in the audio thread, made by `make` the first time.
    AudioJobResult Use(std::function<std::unique_ptr<Worker>()> make,
                       std::function<void(Worker&)> use) {
        const AudioJobResult result =
            thread_->Run([slot = slot_, make = std::move(make), use = std::move(use)] {
                if (!slot->worker) {
                    slot->worker = make();
                }
                use(*slot->worker);
            });
        if (result != AudioJobResult::NotSent) {
            sent_ = true;
            stopWaiting_.reset();
        }
        return result;
    }
    // Stops the worker. The stop is handed over even to a stuck thread, so that what
    // was started stops once the thread gets to it; while one stop still waits there
    // with nothing handed over after it, another adds nothing.
    void Stop() {
        if (!sent_ || (stopWaiting_ && !stopWaiting_->load())) {
            return;
        }
        auto stopped = std::make_shared<std::atomic<bool>>(false);
        thread_->Run(
            [slot = slot_, stopped] {
                if (slot->worker) {
                    slot->worker->Stop();
                }
                stopped->store(true);
            },
            WhenStuck::Queue);
        stopWaiting_ = std::move(stopped);
    }

  private:
    struct Slot {
        std::unique_ptr<Worker> worker;  // touched in the audio thread only
    };

    std::shared_ptr<QtAudioThread> thread_;
    std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
    bool sent_ = false;  // a job has been handed over
    // Whether the last job handed over, a stop, has run; none when it was no stop.
    std::shared_ptr<std::atomic<bool>> stopWaiting_;
};

class QtCaptureStream final : public CaptureStream {
  public:
    QtCaptureStream(std::shared_ptr<QtAudioThread> thread, std::shared_ptr<CaptureRing> ring)
        : worker_(std::move(thread)), ring_(std::move(ring)) {}
    HRESULT Start(const StreamDevice& device, const WAVEFORMATEX& format,
                  bool firstChannel) override {
        const QAudioDevice qtDevice = FindQtDevice(QMediaDevices::audioInputs(), device);
        if (qtDevice.isNull()) {
            return DSERR_GENERIC;
        }
        auto started = std::make_shared<bool>(false);
        const AudioJobResult result =
            worker_.Use([ring = ring_] { return std::make_unique<CaptureWorker>(ring); },
                        [qtDevice, qtFormat = ToQtFormat(format), firstChannel,
                         started](CaptureWorker& worker) {
                            *started = worker.Start(qtDevice, qtFormat, firstChannel);
                        });
        if (result != AudioJobResult::Done) {
            // A start that ends after all is stopped right after it.
            worker_.Stop();
            return DSERR_NORESPONSE;
        }
        return *started ? DS_OK : DSERR_GENERIC;
    }
    void Stop() override { worker_.Stop(); }

  private:
    AudioWorker<CaptureWorker> worker_;
    std::shared_ptr<CaptureRing> ring_;
};

class QtPlayStream final : public PlayStream {
  public:
    QtPlayStream(std::shared_ptr<QtAudioThread> thread, QAudioDevice device,
                 const WAVEFORMATEX& format, std::shared_ptr<PlayProgress> progress)
        : worker_(std::move(thread)),
          device_(std::move(device)),
          format_(ToQtFormat(format)),
          progress_(std::move(progress)) {}
    ~QtPlayStream() override { loan_->Withdraw(); }
    bool Queue(const char* data, std::size_t bytes, std::vector<char> owned) override {
        auto queued = std::make_shared<bool>(false);
        const AudioJobResult result = worker_.Use(
            [device = device_, format = format_, progress = progress_] {
                return std::make_unique<PlayWorker>(device, format, progress);
            },
            [data, bytes, owned = std::move(owned), loan = loan_,
             queued](PlayWorker& worker) mutable {
                *queued = worker.Queue(data, bytes, std::move(owned), std::move(loan));
            });
        if (result != AudioJobResult::Done) {
            // A failed play leaves the stream stopped, even if the job ends after all.
            Stop();
            return false;
        }
        return *queued;
    }
    void Stop() override {
        // Nothing lent so far is read after this, whenever the thread gets to the stop.
        loan_->Withdraw();
        loan_ = std::make_shared<PlayLoan>();
        worker_.Stop();
        // Stopped for the caller at once, even when the stop itself waits for a
        // stuck thread: no sound of this play is read any more.
        progress_->playing.store(false);
    }

  private:
    AudioWorker<PlayWorker> worker_;
    QAudioDevice device_;
    QAudioFormat format_;
    std::shared_ptr<PlayProgress> progress_;
    std::shared_ptr<PlayLoan> loan_ = std::make_shared<PlayLoan>();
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
