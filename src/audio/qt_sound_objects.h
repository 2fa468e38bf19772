// The Qt backend's device and buffer objects.
#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <memory>

#include "audio/qt_audio_workers.h"
#include "audio/sound_layer.h"

// A stable GUID for a device: the MD5 of its id.
GUID GuidOfDevice(const QAudioDevice& device);
// Signed 16-bit samples at the format's rate and channel count.
QAudioFormat ToQtFormat(const WAVEFORMATEX& format);

// New objects with one reference, for a SoundRef to adopt.
IDirectSound8* NewQtSoundDevice(std::shared_ptr<QtAudioThread> thread, const QAudioDevice& device);
IDirectSoundCapture8* NewQtCaptureDevice(std::shared_ptr<QtAudioThread> thread,
                                         const QAudioDevice& device);
