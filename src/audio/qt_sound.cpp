// The Qt Multimedia sound system: devices, enumeration and the waveform output.
#include "audio/qt_sound.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <cstring>
#include <map>

#include "audio/qt_audio_workers.h"
#include "audio/qt_sound_objects.h"

// Maps Qt's audio devices onto DirectSound and waveOut style calls. Creating and enumerating calls
// first wait, once per system, for the device lists to settle, then pick a device by comparing
// GUIDs hashed from the ids, or by list index. DirectSound devices are handed out as objects that
// share the audio thread, while waveOut outputs stay here as workers in a map keyed by handle.
// Workers are created, used and destroyed inside Run; the code counts on Run returning only once
// the function has finished, since results are read from captured locals straight after.
GUID GuidOfDevice(const QAudioDevice& device) {
    const QByteArray hash = QCryptographicHash::hash(device.id(), QCryptographicHash::Md5);
    GUID guid;
    std::memcpy(guid.Bytes.data(), hash.constData(),
                std::min<std::size_t>(hash.size(), guid.Bytes.size()));
    return guid;
}

// Reads only the rate and the channel count and takes 16-bit samples for granted, so callers run
// CheckPcmFormat first; an 8-bit format would otherwise be treated as 16-bit.
QAudioFormat ToQtFormat(const WAVEFORMATEX& format) {
    QAudioFormat qtFormat;
    qtFormat.setSampleRate(static_cast<int>(format.nSamplesPerSec));
    qtFormat.setChannelCount(format.nChannels);
    qtFormat.setSampleFormat(QAudioFormat::Int16);
    return qtFormat;
}

namespace {

// The audio server reports its devices asynchronously: wait, at most about 2 s,
// until both lists are non-empty and have not changed for a short while. Events
// are processed for the change notifications; user input waits.
void WaitForDeviceLists() {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    // This local object delivers the change signals. Its connections end with it, so the lambdas
    // cannot touch lastChange or clock after the function has returned.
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
        // With the last change at 120 ms, the wait ends at the first pass at or after 170 ms.
        // Lists complete from the start still take 50 ms, as lastChange begins at 0; if one list
        // stays empty, the whole 2000 ms go by.
        if (listed && clock.elapsed() - lastChange >= QuietMs) {
            return;
        }
        // processEvents returns at once when nothing is pending, so this pause keeps the loop from
        // spinning.
        QThread::msleep(5);
    }
}

// The device a GUID names among `devices`, or the default one for a null GUID.
QAudioDevice FindDevice(const QList<QAudioDevice>& devices, const QAudioDevice& fallback,
                        const GUID* guid) {
    if (guid == nullptr) {
        return fallback;
    }
    for (const QAudioDevice& device : devices) {
        if (GuidOfDevice(device) == *guid) {
            return device;
        }
    }
    // A GUID that matches no listed device gives a null device rather than the fallback; the
    // create calls turn it into DSERR_NODRIVER.
    return {};
}

// Offers the default device first, with a null GUID that FindDevice maps back to the default, then
// the listed devices. A callback result of 0 ends the listing early, which still counts as
// success.
HRESULT EnumerateDevices(const QList<QAudioDevice>& devices, const char* primaryName,
                         LPDSENUMCALLBACKA callback, void* context) {
    if (callback == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (callback(nullptr, primaryName, "", context) == 0) {
        return DS_OK;
    }
    for (const QAudioDevice& device : devices) {
        // The GUID and both strings are locals of this pass, so their pointers hold only during
        // the callback; a callback that wants them later has to copy them.
        GUID guid = GuidOfDevice(device);
        const QByteArray description = device.description().toUtf8();
        const QByteArray module = device.id();
        if (callback(&guid, description.constData(), module.constData(), context) == 0) {
            break;
        }
    }
    return DS_OK;
}

class QtSoundSystem final : public SoundSystem {
  public:
    QtSoundSystem() : shared_(std::make_shared<QtAudioThread>()) {}
    ~QtSoundSystem() override {
        // The workers must go in the audio thread they live in; left to the map's own destructor,
        // they would be destroyed in the caller's thread.
        shared_->Run([this] { outputs_.clear(); });
    }

    HRESULT DirectSoundCreate8(const GUID* guid, SoundRef<IDirectSound8>& soundDevice,
                               void* outer) override {
        soundDevice.reset();
        if (outer != nullptr) {
            return DSERR_INVALIDPARAM;
        }
        EnsureDeviceLists();
        const QAudioDevice device =
            FindDevice(QMediaDevices::audioOutputs(), QMediaDevices::defaultAudioOutput(), guid);
        if (device.isNull()) {
            return DSERR_NODRIVER;
        }
        soundDevice = SoundRef<IDirectSound8>(NewQtSoundDevice(shared_, device));
        return DS_OK;
    }
    HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context) override {
        EnsureDeviceLists();
        return EnumerateDevices(QMediaDevices::audioOutputs(), "Primary Sound Driver", callback,
                                context);
    }
    HRESULT DirectSoundCaptureCreate8(const GUID* guid,
                                      SoundRef<IDirectSoundCapture8>& captureDevice,
                                      void* outer) override {
        captureDevice.reset();
        if (outer != nullptr) {
            return DSERR_INVALIDPARAM;
        }
        EnsureDeviceLists();
        const QAudioDevice device =
            FindDevice(QMediaDevices::audioInputs(), QMediaDevices::defaultAudioInput(), guid);
        if (device.isNull()) {
            return DSERR_NODRIVER;
        }
        captureDevice = SoundRef<IDirectSoundCapture8>(NewQtCaptureDevice(shared_, device));
        return DS_OK;
    }
    HRESULT DirectSoundCaptureEnumerateA(LPDSENUMCALLBACKA callback, void* context) override {
        EnsureDeviceLists();
        return EnumerateDevices(QMediaDevices::audioInputs(), "Primary Sound Capture Driver",
                                callback, context);
    }

    MMRESULT waveOutOpen(HWAVEOUT* output, DWORD deviceId, const WAVEFORMATEX* format,
                         std::uintptr_t, std::uintptr_t, DWORD) override {
        if (output == nullptr || format == nullptr) {
            return MMSYSERR_INVALPARAM;
        }
        EnsureDeviceLists();
        const QList<QAudioDevice> devices = QMediaDevices::audioOutputs();
        QAudioDevice device = QMediaDevices::defaultAudioOutput();
        // WAVE_MAPPER takes the default output. Other ids are indexes into the current list: with
        // three outputs, 0 to 2 are valid and 3 gives MMSYSERR_BADDEVICEID.
        if (deviceId != WAVE_MAPPER) {
            if (deviceId >= static_cast<DWORD>(devices.size())) {
                return MMSYSERR_BADDEVICEID;
            }
            device = devices[static_cast<qsizetype>(deviceId)];
        }
        if (device.isNull()) {
            return MMSYSERR_NODRIVER;
        }
        // The zero test stands apart because the device's minimum is passed on without a floor and
        // may be 0, which would let a rate of 0 through.
        if (format->nSamplesPerSec == 0 ||
            CheckPcmFormat(format, static_cast<DWORD>(device.minimumSampleRate()),
                           static_cast<DWORD>(device.maximumSampleRate())) != DS_OK) {
            return WAVERR_BADFORMAT;
        }
        const HWAVEOUT handle = nextOutput_++;
        const QAudioFormat qtFormat = ToQtFormat(*format);
        shared_->Run([&] {
            outputs_[handle] =
                std::make_unique<PlayWorker>(device, qtFormat, std::make_shared<PlayProgress>());
        });
        *output = handle;
        return MMSYSERR_NOERROR;
    }
    MMRESULT waveOutPrepareHeader(HWAVEOUT output, WAVEHDR* header, DWORD) override {
        if (!outputs_.contains(output)) {
            return MMSYSERR_INVALHANDLE;
        }
        // Preparing only sets a flag, as waveOutWrite copies the data itself. A null data pointer
        // passes when the length is 0.
        if (header == nullptr || (header->lpData == nullptr && header->dwBufferLength != 0)) {
            return MMSYSERR_INVALPARAM;
        }
        header->dwFlags |= WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }
    MMRESULT waveOutUnprepareHeader(HWAVEOUT output, WAVEHDR* header, DWORD) override {
        if (!outputs_.contains(output)) {
            return MMSYSERR_INVALHANDLE;
        }
        if (header == nullptr) {
            return MMSYSERR_INVALPARAM;
        }
        header->dwFlags &= ~WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }
    MMRESULT waveOutWrite(HWAVEOUT output, WAVEHDR* header, DWORD) override {
        const auto found = outputs_.find(output);
        if (found == outputs_.end()) {
            return MMSYSERR_INVALHANDLE;
        }
        if (header == nullptr) {
            return MMSYSERR_INVALPARAM;
        }
        if ((header->dwFlags & WHDR_PREPARED) == 0) {
            return WAVERR_UNPREPARED;
        }
        if (header->dwBufferLength == 0) {
            header->dwFlags |= WHDR_DONE;
            return MMSYSERR_NOERROR;
        }
        // The bytes are copied so that the caller may reuse or free the block as soon as the call
        // returns. That is why WHDR_DONE is set below without waiting for the sound to be heard,
        // and also when queueing fails.
        QByteArray copy(header->lpData, static_cast<qsizetype>(header->dwBufferLength));
        bool queued = false;
        shared_->Run([&] {
            queued = found->second->Queue(nullptr, header->dwBufferLength, std::move(copy));
        });
        header->dwFlags |= WHDR_DONE;
        return queued ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
    }
    MMRESULT waveOutReset(HWAVEOUT output) override {
        const auto found = outputs_.find(output);
        if (found == outputs_.end()) {
            return MMSYSERR_INVALHANDLE;
        }
        // Playback stops but the handle stays open, so later writes go to the same worker.
        shared_->Run([&] { found->second->Stop(); });
        return MMSYSERR_NOERROR;
    }
    MMRESULT waveOutClose(HWAVEOUT output) override {
        const auto found = outputs_.find(output);
        if (found == outputs_.end()) {
            return MMSYSERR_INVALHANDLE;
        }
        shared_->Run([&] { outputs_.erase(found); });
        return MMSYSERR_NOERROR;
    }

  private:
    void EnsureDeviceLists() {
        // The flag is set even when the wait timed out, so a machine without an input pays for it
        // once and not at each call. Later calls still read the current lists from QMediaDevices.
        if (!listsReady_) {
            WaitForDeviceLists();
            listsReady_ = true;
        }
    }

    // Devices and buffers hold this pointer too, so the audio thread can outlast the sound system.
    std::shared_ptr<QtAudioThread> shared_;
    bool listsReady_ = false;
    std::map<HWAVEOUT, std::unique_ptr<PlayWorker>> outputs_;  // workers live in the audio thread
    HWAVEOUT nextOutput_ = 1;
};

}  // namespace

std::unique_ptr<SoundSystem> CreateQtSoundSystem() {
    return std::make_unique<QtSoundSystem>();
}
