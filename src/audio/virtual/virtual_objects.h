// The virtual output device and capture device; their buffers live in
// virtual_objects.cpp.
#pragma once

#include <memory>
#include <string>

#include "audio/api/sound_layer.h"
#include "audio/virtual/virtual_state.h"

// Shares ownership of the state with the system that made it, so the state outlives a
// VirtualSoundSystem destroyed first.
class VirtualSoundDevice final : public IDirectSound8 {
  public:
    // `device`: the description of the output it stands for.
    VirtualSoundDevice(std::shared_ptr<VirtualState> state, std::string device);
    ~VirtualSoundDevice() override;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, SoundRef<IDirectSoundBuffer>& buffer,
                              void* outer) override;
    HRESULT GetCaps(DSCAPS* caps) override;

  private:
    std::shared_ptr<VirtualState> state_;
    // A copy taken when the device is opened, so a later SetOutputDevices does not change it.
    std::string device_;
};

// Is not told which description was opened: DirectSoundCaptureCreate8 only checks that the GUID
// names a listed device, so the shared state is all that a capture from here has to go by.
class VirtualCaptureDevice final : public IDirectSoundCapture8 {
  public:
    explicit VirtualCaptureDevice(std::shared_ptr<VirtualState> state);
    ~VirtualCaptureDevice() override;
    HRESULT CreateCaptureBuffer(const DSCBUFFERDESC* desc,
                                SoundRef<IDirectSoundCaptureBuffer>& buffer, void* outer) override;
    HRESULT GetCaps(DSCCAPS* caps) override;

  private:
    std::shared_ptr<VirtualState> state_;
};
