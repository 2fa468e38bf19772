#include "audio/pulse/pulse_stream_setup.h"

#include <cstdint>
#include <tuple>
#include <type_traits>

namespace {

// The library's record of a sample format (rate, channels, encoding): the record
// the stream constructor takes.
template <class Result, class... Parameters>
std::tuple<Parameters...> ParametersOf(Result (*)(Parameters...));
using SampleFormat = std::remove_cv_t<std::remove_pointer_t<
    std::tuple_element_t<2, decltype(ParametersOf(&pa_stream_new))>>>;

// The state callback of a stream released before the server answered for it: a
// late answer ends it at once. The end is answered too; then, or when the
// connection ends first, the last reference goes.
void EndWhenAnswered(pa_stream* stream, void*) {
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            pa_stream_disconnect(stream);
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_unref(stream);
            break;
        default:
            break;
    }
}

}  // namespace

pa_stream* NewStream(pa_context* context, const char* name, const WAVEFORMATEX& format,
                     bool frontLeft) {
    SampleFormat sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = format.nSamplesPerSec;
    sampleFormat.channels = static_cast<std::uint8_t>(format.nChannels);
    pa_channel_map map{};
    pa_channel_map_init_auto(&map, sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
    if (frontLeft && sampleFormat.channels == 1) {
        map.map[0] = PA_CHANNEL_POSITION_FRONT_LEFT;
    }
    return pa_stream_new(context, name, &sampleFormat, &map);
}

void ReleaseStream(pa_stream*& stream) {
    if (stream == nullptr) {
        return;
    }
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
        // The server has not answered for it yet, and a stream cannot be ended
        // before it has: the stream keeps our reference until then.
        pa_stream_set_state_callback(stream, EndWhenAnswered, nullptr);
        stream = nullptr;
        return;
    }
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) == PA_STREAM_READY) {
        pa_stream_disconnect(stream);
    }
    pa_stream_unref(stream);
    stream = nullptr;
}

pa_buffer_attr ServerChosenBuffer() {
    constexpr auto ServerChooses = static_cast<std::uint32_t>(-1);
    return pa_buffer_attr{ServerChooses, ServerChooses, ServerChooses, ServerChooses,
                          ServerChooses};
}

HRESULT WaitUntilReady(PulseConnection& connection, pa_stream* stream) {
    const bool answered = connection.WaitUntil(
        [stream] { return pa_stream_get_state(stream) != PA_STREAM_CREATING; },
        StreamAnswerMilliseconds);
    if (!answered) {
        return DSERR_NORESPONSE;
    }
    return pa_stream_get_state(stream) == PA_STREAM_READY ? DS_OK : DSERR_GENERIC;
}
