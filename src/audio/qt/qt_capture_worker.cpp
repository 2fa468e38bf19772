#include "audio/qt/qt_capture_worker.h"

#include <QAudioSource>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>

#include "audio/qt/qt_audio_thread.h"

RingWriter::RingWriter(std::shared_ptr<CaptureRing> ring, std::function<void()> onFull)
    : ring_(std::move(ring)), onFull_(std::move(onFull)) {}

qint64 RingWriter::writeData(const char* data, qint64 bytes) {
    // Every byte is taken: a source that is refused a write would stop with an error.
    delivered_.fetch_add(static_cast<std::uint64_t>(std::max<qint64>(bytes, 0)),
                         std::memory_order_relaxed);
    if (bytes <= 0) {
        return bytes;
    }
    const auto* from = reinterpret_cast<const std::uint8_t*>(data);
    auto count = static_cast<std::size_t>(bytes);
    if (firstOnly_) {
        const std::vector<std::uint8_t>& left = filter_.Take(from, count);
        from = left.data();
        count = left.size();
    }
    if (count > 0 && ring_->Write(from, count)) {
        onFull_();
    }
    return bytes;
}

void RingWriter::KeepFirstChannel(bool firstOnly) {
    firstOnly_ = firstOnly;
    filter_.Reset();
}

CaptureWorker::CaptureWorker(std::shared_ptr<CaptureRing> ring)
    : ring_(std::move(ring)), watchdog_(new QTimer(this)) {
    watchdog_->setInterval(CaptureWatch::CheckMilliseconds);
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

bool CaptureWorker::Start(const QAudioDevice& device, const QAudioFormat& format,
                          bool firstChannel) {
    Stop();
    QAudioFormat opened = format;
    if (firstChannel) {
        opened.setChannelCount(2);
    }
    writer_->KeepFirstChannel(firstChannel);
    source_ = std::make_unique<QAudioSource>(device, opened);
    // About 10 ms per delivery keeps the capture cursor close to real time.
    source_->setBufferSize(std::max<qsizetype>(opened.bytesForDuration(10000), 64));
    source_->start(writer_.get());
    EndBeforeQtAudioTeardown(QtAudioPart::Source);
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
    channels_ = opened.channelCount();
    watch_.Start(writer_->Delivered());
    watchdog_->start();
    return true;
}

void CaptureWorker::Watch() {
    if (!source_ || !ring_->Capturing()) {
        watchdog_->stop();
        return;
    }
    const QList<QAudioDevice> listed = QMediaDevices::audioInputs();
    const auto found = std::find_if(listed.begin(), listed.end(),
                                    [this](const QAudioDevice& d) { return d.id() == deviceId_; });
    // A device replaced under its name by one with fewer channels than the capture
    // takes (a stereo input that became mono) is gone as well: the server moves
    // the stream elsewhere, or would upmix the one channel it has left.
    const int own = found == listed.end() ? 0 : found->preferredFormat().channelCount();
    const bool present = found != listed.end() && (own <= 0 || own >= channels_);
    if (!present) {
        watchdog_->stop();
        ring_->Fail(DSERR_NODRIVER);
    } else if (watch_.Stalled(writer_->Delivered())) {
        // Still listed, but no sound comes: nothing answers for the device.
        watchdog_->stop();
        ring_->Fail(DSERR_NORESPONSE);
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
