#include "audio/qt/qt_play_worker.h"

#include <QAudioSink>
#include <QIODevice>
#include <QTimer>
#include <algorithm>

#include "audio/qt/qt_audio_thread.h"
#include "audio/stream/block_queue.h"

// The QIODevice a QAudioSink reads from: a queue of memory blocks, read under the
// loan of the memory they borrow. Once that is withdrawn, they are dropped unread.
class BlockReader : public QIODevice {
  public:
    BlockQueue blocks;
    std::shared_ptr<PlayLoan> loan;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return QIODevice::bytesAvailable() + static_cast<qint64>(blocks.Available());
    }

  protected:
    qint64 readData(char* data, qint64 maximum) override {
        std::size_t done = 0;
        const bool lent = loan && loan->ReadIf([&] {
            done = blocks.Read(data, static_cast<std::size_t>(std::max<qint64>(maximum, 0)));
        });
        if (!lent) {
            blocks.Clear();
        }
        return static_cast<qint64>(done);
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

PlayWorker::PlayWorker(QAudioDevice device, QAudioFormat format,
                       std::shared_ptr<PlayProgress> progress)
    : device_(std::move(device)),
      format_(format),
      progress_(std::move(progress)),
      reader_(std::make_unique<BlockReader>()),
      timer_(new QTimer(this)),
      clock_(static_cast<DWORD>(std::max(format.sampleRate(), 0)),
             static_cast<WORD>(std::max(format.bytesPerFrame(), 0))) {
    reader_->open(QIODevice::ReadOnly);
    timer_->setInterval(PlayClock::PollMilliseconds);
    connect(timer_, &QTimer::timeout, this, [this] { Poll(); });
}

PlayWorker::~PlayWorker() {
    Stop();
}

bool PlayWorker::Queue(const char* data, std::size_t bytes, std::vector<char> owned,
                       std::shared_ptr<PlayLoan> loan) {
    const bool running = sink_ && sink_->state() == QAudio::ActiveState && reader_->loan == loan;
    if (!running) {
        Stop();
        reader_->loan = std::move(loan);
        sink_ = std::make_unique<QAudioSink>(device_, format_);
        // A quarter of a second in hand keeps the sound whole on a busy machine;
        // playback does not need a short delay.
        sink_->setBufferSize(format_.bytesForDuration(250000));
        progress_->playedBytes.store(0);
        clock_.Open();
    }
    reader_->blocks.Append(data, bytes, std::move(owned));
    clock_.Queue(bytes);
    if (!running) {
        sink_->start(reader_.get());
        EndBeforeQtAudioTeardown(QtAudioPart::Sink);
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
    const auto handed = static_cast<std::uint64_t>(
        std::max<qint64>(format_.bytesForDuration(sink_->processedUSecs()), 0));
    progress_->playedBytes.store(clock_.Cursor(handed));
    // The sink turns idle once it has handed everything over; the server still
    // holds up to a buffer of sound then, so the end comes when the blocks' time
    // and that buffer's have passed (stopping earlier would cut the tail). A sink
    // that stopped on an error, or one that never turns idle, ends too.
    clock_.SetServerBuffer(std::chrono::microseconds(
        format_.durationForBytes(static_cast<qint32>(sink_->bufferSize()))));
    const bool idle = sink_->state() == QAudio::IdleState;
    const bool drained =
        reader_->blocks.Empty() && idle && clock_.PastEnd(std::chrono::milliseconds(50));
    // A sink whose server or device has gone stops with an error, or at least
    // hands nothing over any more while it still has sound to give.
    const bool failed = sink_->state() == QAudio::StoppedState ||
                        sink_->error() == QAudio::FatalError ||
                        sink_->error() == QAudio::OpenError || (!idle && clock_.Stalled());
    if (drained || failed || clock_.Overdue()) {
        progress_->playedBytes.store(clock_.Queued());
        Stop();
    }
}
