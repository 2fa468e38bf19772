/*
 * Adapts one PulseAudio connection to the backend interface on which the shared stream layer
 * builds a sound system. Device queries go straight to that connection. Every stream made here is
 * handed a share in it, so the connection can outlast the backend while a stream still holds it.
 */
#include "audio/pulse/pulse_sound_system.h"

#include "audio/pulse/pulse_connection.h"
#include "audio/pulse/pulse_capture_stream.h"
#include "audio/pulse/pulse_play_stream.h"
#include "audio/stream/stream_sound_system.h"

namespace {

class PulseStreamBackend final : public StreamBackend {
  public:
    void WaitForDevices() override {
        // The server answers in a few milliseconds when it is there; without one
        // the program starts with empty lists after this wait.
        connection_->WaitForDevices(std::chrono::milliseconds(2000));
    }
    std::vector<StreamDevice> Inputs() override { return connection_->Inputs(); }
    std::vector<StreamDevice> Outputs() override { return connection_->Outputs(); }
    std::optional<StreamDevice> DefaultInput() override { return connection_->DefaultInput(); }
    std::optional<StreamDevice> DefaultOutput() override { return connection_->DefaultOutput(); }
    // The rate alone decides: with a maximumRate of 48000, a format at 44100 passes, while 0 and
    // 48001 are refused. nChannels is not looked at.
    bool SupportsCapture(const StreamDevice& device, const WAVEFORMATEX& format) override {
        // The server converts rates and channel counts itself.
        return format.nSamplesPerSec >= 1 && format.nSamplesPerSec <= device.maximumRate;
    }
    // Takes no device or format: a capture stream gets both in Start, whereas a playback stream is
    // bound to them when constructed.
    std::unique_ptr<CaptureStream> NewCapture(std::shared_ptr<CaptureRing> ring) override {
        return std::make_unique<PulseCaptureStream>(connection_, std::move(ring));
    }
    std::unique_ptr<PlayStream> NewPlay(const StreamDevice& device, const WAVEFORMATEX& format,
                                        std::shared_ptr<PlayProgress> progress) override {
        return std::make_unique<PulsePlayStream>(connection_, device, format, std::move(progress));
    }

  private:
    std::shared_ptr<PulseConnection> connection_ = std::make_shared<PulseConnection>();
};

}  // namespace

std::unique_ptr<SoundSystem> CreatePulseSoundSystem() {
    return CreateStreamSoundSystem(std::make_shared<PulseStreamBackend>());
}
