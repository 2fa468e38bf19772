#include "audio/qt_audio_workers.h"

#include <QAudioSink>
#include <QAudioSource>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <atomic>

#include "audio/block_queue.h"

QtAudioThread::QtAudioThread() : runner_(new AudioJobRunner) {
    thread_.setObjectName("audio");
    runner_->moveToThread(&thread_);
    thread_.start();
}

QtAudioThread::~QtAudioThread() {
    thread_.quit();
    thread_.wait();
    delete runner_;
}

void AudioJobRunner::RunJob() {
    if (handOff.load(std::memory_order_acquire) == 1) {
        (*job)();
    }
    handOff.store(2, std::memory_order_release);
}

void QtAudioThread::Run(const std::function<void()>& work) {
    if (QThread::currentThread() == &thread_) {
        work();
        return;
    }
    // The blocking call orders everything already; the explicit release/acquire
    // pairs state it where a race detector can see it: what this thread wrote
    // before is visible to `work`, and what `work` wrote is visible here after.
    std::lock_guard lock(runMutex_);
    runner_->job = &work;
    runner_->handOff.store(1, std::memory_order_release);
    QMetaObject::invokeMethod(runner_, "RunJob", Qt::BlockingQueuedConnection);
    runner_->handOff.load(std::memory_order_acquire);
}

RingWriter::RingWriter(std::shared_ptr<CaptureRing> ring, std::function<void()> onFull)
    : ring_(std::move(ring)), onFull_(std::move(onFull)) {}

qint64 RingWriter::writeData(const char* data, qint64 bytes) {
    // Every byte is taken: a source that is refused a write would stop with an error.
    delivered_.fetch_add(static_cast<std::uint64_t>(std::max<qint64>(bytes, 0)),
                         std::memory_order_relaxed);
    if (bytes > 0 && ring_->Write(reinterpret_cast<const std::uint8_t*>(data),
                                  static_cast<std::size_t>(bytes))) {
        onFull_();
    }
    return bytes;
}

CaptureWorker::CaptureWorker(std::shared_ptr<CaptureRing> ring)
    : ring_(std::move(ring)), watchdog_(new QTimer(this)) {
    watchdog_->setInterval(250);
    connect(watchdog_, &QTimer::timeout, this, [this] { Watch(); });
    writer_ = std::make_unique<RingWriter>(ring_, [this] {
        // Stop the source once the current delivery has returned.
        QMetaObject::invokeMethod(
            this, [this] { Stop(); }, Qt::QueuedConnection);
    });
    writer_->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

CaptureWorker::~CaptureWorker() {
    Stop();
}

bool CaptureWorker::Start(const QAudioDevice& device, const QAudioFormat& format) {
    Stop();
    source_ = std::make_unique<QAudioSource>(device, format);
    // About 10 ms per delivery keeps the capture cursor close to real time.
    source_->setBufferSize(std::max<qsizetype>(format.bytesForDuration(10000), 64));
    source_->start(writer_.get());
    if (source_->error() != QAudio::NoError || source_->state() == QAudio::StoppedState) {
        source_.reset();
        return false;
    }
    // A source that stops by itself with an error has lost its device or its
    // server: the ring says so to its reader. Our own stops leave no error.
    QAudioSource* source = source_.get();
    connect(source, &QAudioSource::stateChanged, this, [this, source](QAudio::State state) {
        if (state == QAudio::StoppedState && source->error() != QAudio::NoError) {
            ring_->Fail();
        }
    });
    deviceId_ = device.id();
    lastDelivered_ = writer_->Delivered();
    sinceData_.start();
    watchdog_->start();
    return true;
}

void CaptureWorker::Watch() {
    if (!source_ || !ring_->Capturing()) {
        watchdog_->stop();
        return;
    }
    const std::uint64_t delivered = writer_->Delivered();
    if (delivered != lastDelivered_) {
        lastDelivered_ = delivered;
        sinceData_.restart();
    }
    const QList<QAudioDevice> listed = QMediaDevices::audioInputs();
    const bool present = std::any_of(listed.begin(), listed.end(),
                                     [this](const QAudioDevice& d) { return d.id() == deviceId_; });
    if (!present || sinceData_.elapsed() > StreamStallMilliseconds) {
        watchdog_->stop();
        ring_->Fail();
    }
}

void CaptureWorker::Stop() {
    watchdog_->stop();
    if (source_) {
        source_->disconnect(this);
        source_->stop();
        source_.reset();
    }
}

// The QIODevice a QAudioSink reads from: a queue of memory blocks.
class BlockReader : public QIODevice {
  public:
    BlockQueue blocks;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return QIODevice::bytesAvailable() + static_cast<qint64>(blocks.Available());
    }

  protected:
    qint64 readData(char* data, qint64 maximum) override {
        return static_cast<qint64>(
            blocks.Read(data, static_cast<std::size_t>(std::max<qint64>(maximum, 0))));
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

PlayWorker::PlayWorker(QAudioDevice device, QAudioFormat format,
                       std::shared_ptr<PlayProgress> progress)
    : device_(std::move(device)),
      format_(format),
      progress_(std::move(progress)),
      reader_(std::make_unique<BlockReader>()),
      timer_(new QTimer(this)) {
    reader_->open(QIODevice::ReadOnly);
    timer_->setInterval(10);
    connect(timer_, &QTimer::timeout, this, [this] { Poll(); });
}

PlayWorker::~PlayWorker() {
    Stop();
}

bool PlayWorker::Queue(const char* data, std::size_t bytes, std::vector<char> owned) {
    const bool running = sink_ && sink_->state() == QAudio::ActiveState;
    if (!running) {
        Stop();
        sink_ = std::make_unique<QAudioSink>(device_, format_);
        // A quarter of a second in hand keeps the sound whole on a busy machine;
        // playback does not need a short delay.
        sink_->setBufferSize(format_.bytesForDuration(250000));
        progress_->playedBytes.store(0);
        queuedBytes_ = 0;
        clock_.start();
        expectedEndMs_ = 0;
        lastHanded_ = 0;
        lastHandedMs_ = 0;
    }
    reader_->blocks.Append(data, bytes, std::move(owned));
    queuedBytes_ += bytes;
    const qint64 blockMs = static_cast<qint64>(bytes) * 1000 /
                           std::max(format_.bytesPerFrame() * format_.sampleRate(), 1);
    expectedEndMs_ = std::max(expectedEndMs_, clock_.elapsed()) + blockMs;
    if (!running) {
        sink_->start(reader_.get());
        if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
            Stop();
            return false;
        }
        timer_->start();
    }
    progress_->playing.store(true);
    return true;
}

void PlayWorker::Stop() {
    timer_->stop();
    if (sink_) {
        sink_->stop();
        sink_.reset();
    }
    reader_->blocks.Clear();
    progress_->playing.store(false);
}

void PlayWorker::Poll() {
    if (!sink_) {
        return;
    }
    // The play cursor: what was handed to the server, but no more than the time
    // since the start allows.
    const qint64 elapsedMs = clock_.elapsed();
    const auto handed = static_cast<std::uint64_t>(
        std::max<qint64>(format_.bytesForDuration(sink_->processedUSecs()), 0));
    const auto timed = static_cast<std::uint64_t>(format_.bytesForDuration(elapsedMs * 1000));
    progress_->playedBytes.store(std::min({handed, timed, queuedBytes_}));
    // The sink turns idle once it has handed everything over; the server still
    // holds up to a buffer of sound then, so the end comes when the blocks' time
    // and that buffer's have passed (stopping earlier would cut the tail). A sink
    // that stopped on an error, or one that never turns idle, ends too.
    const qint64 bufferMs =
        format_.durationForBytes(static_cast<qint32>(sink_->bufferSize())) / 1000;
    const bool drained = reader_->blocks.Empty() && sink_->state() == QAudio::IdleState &&
                         elapsedMs >= expectedEndMs_ + bufferMs + 50;
    // A sink whose server or device has gone stops with an error, or at least
    // hands nothing over any more while it still has sound to give.
    if (handed != lastHanded_) {
        lastHanded_ = handed;
        lastHandedMs_ = elapsedMs;
    }
    const bool stalled = handed < queuedBytes_ && sink_->state() != QAudio::IdleState &&
                         elapsedMs - lastHandedMs_ > StreamStallMilliseconds;
    const bool failed = sink_->state() == QAudio::StoppedState ||
                        sink_->error() == QAudio::FatalError ||
                        sink_->error() == QAudio::OpenError || stalled;
    if (drained || failed || elapsedMs > expectedEndMs_ + bufferMs + 3000) {
        progress_->playedBytes.store(queuedBytes_);
        Stop();
    }
}
