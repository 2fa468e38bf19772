// Setting up and ending the backend's streams on the connection of the moment: a
// new stream, the buffer attributes, the wait for the server's answer, the release.
#pragma once

#include <pulse/pulseaudio.h>

#include "audio/pulse/pulse_connection.h"
#include "audio/stream/stream_backend.h"

// Locked: a new stream of signed 16-bit little-endian samples at the format's rate
// and channel count on the context, named `name` for the server's lists; null if
// the server refuses. Two channels are left,right. `frontLeft` (one channel): the
// channel is the front left one, which the server takes from a device's left
// channel as it is, instead of mixing all the device's channels into it.
pa_stream* NewStream(pa_context* context, const char* name, const WAVEFORMATEX& format,
                     bool frontLeft = false);

// Locked: ends a stream of ours (callbacks cleared first, so nothing is told of it)
// and clears the handle. A stream the server has not answered for yet is ended
// when the answer comes (or with the connection), so that none is left open on
// the server.
void ReleaseStream(pa_stream*& stream);

// Buffer attributes that leave every length to the server.
pa_buffer_attr ServerChosenBuffer();

// Locked: waits until a stream just connected is ready (DS_OK) or has failed
// (DSERR_GENERIC: the device refused, or the server went away), at most
// StreamAnswerMilliseconds: DSERR_NORESPONSE when the server has not answered by
// then. The stream's state callback must call Signal; on failure the caller
// releases the stream.
HRESULT WaitUntilReady(PulseConnection& connection, pa_stream* stream);
