// The program's sound objects on the virtual backend: device choice, buffer
// counts, capture and playback formats, failures, and the shutdown order.
#include "program/sound/audio_devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/virtual/virtual_sound_system.h"
#include "support/services.h"

namespace {

// Each test gets its own virtual sound system and unopened devices. A test that needs special
// inputs, rates or capabilities sets them before OpenBoth, which reads them while opening.
class DevicesTest : public ::testing::Test {
  protected:
    // Opens both devices the way start-up does.
    void OpenBoth() {
        OpenOutputDevice(devices, sound, nullptr, devices.LastResult);
        // Both calls share LastResult, so it ends up with the capture side's outcome. When no
        // input matches, the capture call leaves it alone and the output's result remains.
        OpenCaptureDevice(devices, sound, dialogs, startFailed, devices.LastResult);
    }

    // Members are destroyed in reverse order, so devices goes before the sound system its objects
    // came from. The tests with local systems declare them in the same order.
    VirtualSoundSystem sound;
    ScriptedDialogs dialogs;
    bool startFailed = false;
    AudioDevices devices;
};

TEST_F(DevicesTest, ChoosesFirstCaptureDeviceWhoseDescriptionContainsAudio) {
    // The first description lacks the word and the last two both have it, so this tells the first
    // match apart from the first device and from the last match.
    sound.SetCaptureDevices(
        {"USB Sound Device Line In", "High Definition Audio Microphone", "Other Audio"});
    OpenBoth();
    EXPECT_EQ(devices.CaptureDeviceName, "High Definition Audio Microphone");
    EXPECT_FALSE(startFailed);
    EXPECT_TRUE(dialogs.Messages.empty());
    ASSERT_TRUE(devices.CaptureDevice);
    EXPECT_EQ(devices.CaptureCaps.dwSize, 16u);
    EXPECT_EQ(devices.LastResult, DS_OK);

    // The GUID handed to the create call is the second device's: creating by it works
    // and a different one does not.
    SoundRef<IDirectSoundCapture8> again;
    EXPECT_EQ(sound.DirectSoundCaptureCreate8(&devices.CaptureDeviceGuid, again, nullptr), DS_OK);
    GUID other = devices.CaptureDeviceGuid;
    // Flipping bits in a single byte guarantees a GUID that differs from the chosen device's.
    other.Bytes[12] ^= 0x7F;
    EXPECT_EQ(sound.DirectSoundCaptureCreate8(&other, again, nullptr), DSERR_NODRIVER);
    // The earlier successful call filled this reference, so finding it empty shows that a failed
    // create clears it.
    EXPECT_FALSE(again);
}

TEST_F(DevicesTest, WithoutAudioInAnyDescriptionShowsOneMessageAndOpensNothing) {
    // The first list has the word only in lower case, which does not match; the second has no
    // inputs at all. Both must end the same way.
    for (const std::vector<std::string>& list :
         {std::vector<std::string>{"Realtek audio input"}, std::vector<std::string>{}}) {
        SCOPED_TRACE(list.empty() ? "no devices" : list[0]);
        VirtualSoundSystem system;
        system.SetCaptureDevices(list);
        ScriptedDialogs shown;
        AudioDevices fresh;
        bool failed = false;
        // A value no sound call returns here, so finding it unchanged afterwards proves that the
        // search gave up without writing a result.
        fresh.LastResult = 12345;
        // Capturing starts just before the call and ends just after it, so the text compared below
        // is the report of this one search.
        testing::internal::CaptureStderr();
        OpenCaptureDevice(fresh, system, shown, failed, fresh.LastResult);
        const std::string listed = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(failed);
        EXPECT_EQ(shown.Messages, std::vector<std::string>{"cannot find a microphone"});
        EXPECT_FALSE(fresh.CaptureDevice);
        EXPECT_EQ(fresh.LastResult, 12345);
        EXPECT_EQ(fresh.CaptureDescriptions, list) << "the primary driver entry is no input";
        EXPECT_EQ(listed, MissingMicrophoneReport("Audio", list));
    }
}

TEST_F(DevicesTest, CaptureDescriptionTextChoosesAnotherInput) {
    sound.SetCaptureDevices(
        {"Built-in Audio Analog Stereo", "HD Webcam C270 Mono", "USB PnP Sound Device"});
    // The wanted text must be set before opening, since the choice is made during
    // OpenCaptureDevice. None of these inputs is picked for being first: the match is the second.
    devices.CaptureDescriptionText = "Webcam";
    OpenBoth();
    EXPECT_EQ(devices.CaptureDeviceName, "HD Webcam C270 Mono");
    EXPECT_TRUE(devices.CaptureDevice);
    EXPECT_EQ(devices.OutputDeviceName, "Virtual Audio Output") << "the output still needs Audio";

    // Letter case counts, as it does for Audio.
    VirtualSoundSystem system;
    system.SetCaptureDevices({"HD Webcam C270 Mono"});
    AudioDevices fresh;
    fresh.CaptureDescriptionText = "webcam";
    bool failed = false;
    testing::internal::CaptureStderr();
    OpenCaptureDevice(fresh, system, dialogs, failed, fresh.LastResult);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cannot find a microphone: no input description contains \"webcam\" (option D sets "
              "the text)\nInputs:\n  HD Webcam C270 Mono\n");
    EXPECT_TRUE(failed);
}

// Checks the report by itself, without a sound system: one indented line for each input, or a
// closing sentence when the list is empty.
TEST(MissingMicrophoneReportTest, NamesTheTextAndEveryInputOrTheirAbsence) {
    EXPECT_EQ(MissingMicrophoneReport("Audio", {"HD Webcam C270 Mono", "USB PnP Sound Device"}),
              "cannot find a microphone: no input description contains \"Audio\" (option D sets "
              "the text)\nInputs:\n  HD Webcam C270 Mono\n  USB PnP Sound Device\n");
    EXPECT_EQ(MissingMicrophoneReport("Audio", {}),
              "cannot find a microphone: no input description contains \"Audio\" (option D sets "
              "the text)\nThere are no inputs.\n");
}

TEST_F(DevicesTest, LongDescriptionIsCutTo255Characters) {
    // The word stands at the front, so it survives the cut and the device is still found by its
    // description. The whole text is 406 characters long.
    const std::string longName = "Audio " + std::string(400, 'x');
    sound.SetCaptureDevices({longName});
    sound.SetOutputDevices({longName});
    OpenBoth();
    EXPECT_EQ(devices.CaptureDeviceName, longName.substr(0, 255));
    EXPECT_EQ(devices.OutputDeviceName, longName.substr(0, 255));
    EXPECT_TRUE(devices.CaptureDevice);
}

TEST_F(DevicesTest, LongUtf8DescriptionIsCutByCharactersNotBytes) {
    // "Mikrofon für Audio " then 300 "ü" (two bytes each): byte 255 falls inside
    // an "ü", character 255 after one.
    const std::string umlaut = "\xC3\xBC";
    std::string longName = "Mikrofon f" + umlaut + "r Audio ";
    std::string expected = longName;
    for (int i = 0; i < 300; ++i) longName += umlaut;
    // The opening text is 19 characters but 20 bytes, because of its one umlaut. Adding 236 more
    // umlauts makes 255 characters and 20 + 472 = 492 bytes.
    for (int i = 0; i < 255 - 19; ++i) expected += umlaut;
    sound.SetCaptureDevices({longName});
    OpenBoth();
    EXPECT_EQ(devices.CaptureDeviceName, expected);
    EXPECT_EQ(devices.CaptureDeviceName.size(), 19u + 1 + 2 * (255 - 19));
}

TEST_F(DevicesTest, BufferCountFollowsReportedMixingBuffers) {
    // Only a report of exactly 2 gives one buffer. The rows for 3 and 64 return to two, so the
    // rule is an equality and not a threshold.
    const struct {
        DWORD mixing;
        int expected;
    } cases[] = {{0, 2}, {1, 2}, {2, 1}, {3, 2}, {64, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mixing);
        VirtualSoundSystem system;
        system.OutputCaps().dwMaxHwMixingAllBuffers = c.mixing;
        // A recognisable value unrelated to the buffer count, used to show that the device's
        // capabilities were stored and not merely consulted.
        system.OutputCaps().dwMinSecondarySampleRate = 4000;
        AudioDevices fresh;
        OpenOutputDevice(fresh, system, nullptr, fresh.LastResult);
        EXPECT_EQ(fresh.LastResult, DS_OK);
        EXPECT_EQ(fresh.BufferCount, c.expected);
        EXPECT_EQ(fresh.OutputCaps.dwSize, 96u);
        EXPECT_EQ(fresh.OutputCaps.dwMinSecondarySampleRate, 4000u);
        EXPECT_EQ(fresh.OutputDeviceName, "Virtual Audio Output");
        EXPECT_TRUE(fresh.PrimaryBuffer);
    }
}

TEST_F(DevicesTest, OutputDeviceStopsAtFirstFailingStep) {
    // The rows follow the order of the opening steps, and the two flags tell how far each got. A
    // failed cooperative level keeps the device but never reaches the primary buffer; a failed
    // capability query comes after both exist.
    const struct {
        VirtualOp op;
        bool device;
        bool primary;
    } cases[] = {{VirtualOp::SoundCreate, false, false},
                 {VirtualOp::SetCooperativeLevel, true, false},
                 {VirtualOp::CreatePrimaryBuffer, true, false},
                 {VirtualOp::OutputGetCaps, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op));
        VirtualSoundSystem system;
        // Had the capabilities been applied, this 2 would have lowered BufferCount to 1. Finding 2
        // buffers below therefore proves that they were not.
        system.OutputCaps().dwMaxHwMixingAllBuffers = 2;
        system.FailOperation(c.op, DSERR_GENERIC);
        AudioDevices fresh;
        HRESULT result = DS_OK;
        OpenOutputDevice(fresh, system, nullptr, result);
        EXPECT_EQ(result, DSERR_GENERIC);
        EXPECT_EQ(static_cast<bool>(fresh.SoundDevice), c.device);
        EXPECT_EQ(static_cast<bool>(fresh.PrimaryBuffer), c.primary);
        EXPECT_EQ(fresh.BufferCount, 2);  // the caps were never applied
        // Empty even when only the capability query failed, so a name is present only after every
        // step has succeeded.
        EXPECT_TRUE(fresh.OutputDeviceName.empty());
    }
}

TEST_F(DevicesTest, CaptureBufferHoldsRoundedSamplesOfTwoBytes) {
    OpenBoth();
    // Bytes are twice the rounded sample count: 22050 x 600 = 13,230,000 samples give 26,460,000.
    // Rounding comes before doubling, so the size is a whole number of samples. Zero, negative and
    // overflowing lengths all become 0.
    const struct {
        std::int32_t rate;
        double seconds;
        DWORD bytes;
    } cases[] = {
        {22050, 600.0, 26'460'000},
        {22050, 5 * 1.3 / 50, 5734},  // extended product 2866.50000000000009 -> 2867
        {2560, 1.0 / 1024, 4},        // exactly 2.5 samples: halves go to even, 2
        {3584, 1.0 / 1024, 8},        // exactly 3.5 samples: 4
        {190000, 1.0, 380'000},
        {22050, 0.0, 0},
        {22050, -1.0, 0},
        {22050, 1e300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        // Starts as neither success nor one of the expected errors, so the DS_OK checked below
        // must have been written by the call.
        HRESULT result = 1;
        OpenCaptureBuffer(devices, c.rate, result, c.seconds);
        EXPECT_EQ(devices.CaptureBufferDesc.dwBufferBytes, c.bytes);
        EXPECT_EQ(devices.CaptureBufferDesc.dwSize, 28u);
        EXPECT_EQ(devices.CaptureBufferDesc.dwFlags, DSCBCAPS_WAVEMAPPED);
        // The description points into the same AudioDevices object, so that object has to stay in
        // place for as long as the description is used.
        EXPECT_EQ(devices.CaptureBufferDesc.lpwfxFormat, &devices.CaptureFormat);
        // The rows share one AudioDevices, and the row before the first empty one left a live
        // buffer. The reference must therefore be cleared by the refused call, not just never
        // filled.
        if (c.bytes == 0) {
            EXPECT_NE(result, DS_OK);  // an empty ring is refused
            EXPECT_FALSE(devices.CaptureBuffer);
            continue;
        }
        EXPECT_EQ(result, DS_OK);
        ASSERT_TRUE(devices.CaptureBuffer);
        EXPECT_EQ(devices.CaptureBufferCaps.dwBufferBytes, c.bytes);
        EXPECT_EQ(devices.CaptureFormat.wFormatTag, 1);
        EXPECT_EQ(devices.CaptureFormat.nChannels, 1);
        EXPECT_EQ(devices.CaptureFormat.nSamplesPerSec, static_cast<DWORD>(c.rate));
        EXPECT_EQ(devices.CaptureFormat.nAvgBytesPerSec, static_cast<DWORD>(2 * c.rate));
        EXPECT_EQ(devices.CaptureFormat.nBlockAlign, 2);
        EXPECT_EQ(devices.CaptureFormat.wBitsPerSample, 16);
        EXPECT_EQ(devices.CaptureFormat.cbSize, 18);
    }
}

TEST_F(DevicesTest, FailedCaptureBufferCreationLeavesNilAndFreesTheOldRing) {
    OpenBoth();
    HRESULT result = DS_OK;
    // A working ring has to exist first, otherwise the failure below would have nothing old to
    // free.
    OpenCaptureBuffer(devices, 22050, result, 600.0);
    ASSERT_TRUE(devices.CaptureBuffer);
    // The final 1 limits the failure to one call; the later attempt in this test gets past it and
    // is refused for its rate instead.
    sound.FailOperation(VirtualOp::CreateCaptureBuffer, DSERR_OUTOFMEMORY, 1);
    OpenCaptureBuffer(devices, 22050, result, 0.13);
    EXPECT_EQ(result, DSERR_OUTOFMEMORY);
    EXPECT_FALSE(devices.CaptureBuffer);
    // The old ring is gone although its replacement was never made, so a caller cannot fall back
    // on it after a failure.
    EXPECT_EQ(sound.FreedObjects().back(), "CaptureBuffer");

    // A refused rate fails the same way.
    sound.SetRateRange(8000, 48000);
    OpenCaptureBuffer(devices, 96000, result, 0.13);
    EXPECT_EQ(result, DSERR_BADFORMAT);
    EXPECT_FALSE(devices.CaptureBuffer);
}

TEST_F(DevicesTest, CaptureBufferWithoutCaptureDeviceDoesNothing) {
    // OpenBoth is left out on purpose, so there is no capture device. The marker value surviving
    // shows that the call returns before it touches the result.
    HRESULT result = 777;
    OpenCaptureBuffer(devices, 22050, result, 1.0);
    EXPECT_EQ(result, 777);
    EXPECT_FALSE(devices.CaptureBuffer);
}

TEST_F(DevicesTest, PlaybackFormatAndBufferList) {
    OpenBoth();
    EXPECT_EQ(devices.PlaybackFormat.nSamplesPerSec, 0u);

    HRESULT result = 1;
    // 44100 x 2.5 = 110,250 samples, or 220,500 bytes at two bytes each.
    SetUpPlaybackFormat(devices, 44100, 2.5, result);
    EXPECT_EQ(result, DS_OK);
    EXPECT_EQ(devices.PlaybackFormat.nSamplesPerSec, 44100u);
    EXPECT_EQ(devices.PlaybackFormat.nBlockAlign, 2);
    EXPECT_EQ(devices.PlaybackFormat.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(devices.PlaybackFormat.cbSize, 0);
    EXPECT_EQ(devices.PlaybackBufferDesc.dwSize, 36u);
    EXPECT_EQ(devices.PlaybackBufferDesc.dwFlags, DSBCAPS_STATIC);
    EXPECT_EQ(devices.PlaybackBufferDesc.dwBufferBytes, 220'500u);
    EXPECT_EQ(devices.PlaybackBufferDesc.lpwfxFormat, &devices.PlaybackFormat);
    // Only the first BufferCount entries own a block, each as large as the whole playback buffer.
    // The rest must stay at size 0 with no memory.
    for (int i = 0; i < BufferListLength; ++i) {
        const bool used = i < devices.BufferCount;
        EXPECT_EQ(devices.BufferList[i].size, used ? 220'500 : 0) << i;
        EXPECT_EQ(devices.BufferList[i].data != nullptr, used) << i;
    }

    // A refused format changes neither the description nor the list.
    const std::uint8_t* block = devices.BufferList[0].data.get();
    sound.FailOperation(VirtualOp::SetFormat, DSERR_BADFORMAT, 1);
    // These arguments would ask for 160,000 bytes, so any part of the refused format that got
    // through would show against the old 220,500.
    SetUpPlaybackFormat(devices, 8000, 10.0, result);
    EXPECT_EQ(result, DSERR_BADFORMAT);
    EXPECT_EQ(devices.PlaybackBufferDesc.dwBufferBytes, 220'500u);
    EXPECT_EQ(devices.BufferList[0].size, 220'500);
    EXPECT_EQ(devices.BufferList[0].data.get(), block);
}

TEST_F(DevicesTest, ShutdownReleasesInOrder) {
    // A report of 0 gives two buffers, so the list is in use when its first entry receives a sound
    // buffer below.
    sound.OutputCaps().dwMaxHwMixingAllBuffers = 0;
    OpenBoth();
    HRESULT result = DS_OK;
    OpenCaptureBuffer(devices, 22050, result, 0.13);
    SetUpPlaybackFormat(devices, 22050, 1.0, result);
    ASSERT_EQ(devices.SoundDevice->CreateSoundBuffer(&devices.PlaybackBufferDesc,
                                                     devices.PlayBuffer, nullptr),
              DS_OK);
    ASSERT_EQ(devices.SoundDevice->CreateSoundBuffer(&devices.PlaybackBufferDesc,
                                                     devices.BufferList[0].buffer, nullptr),
              DS_OK);
    // Buffers must go before the device that made them: the capture buffer before the capture
    // device, and the primary buffer before the sound device.
    ReleaseSoundObjects(devices);
    const std::vector<std::string> expected{"SecondaryBuffer", "CaptureBuffer", "CaptureDevice",
                                            "SecondaryBuffer", "PrimaryBuffer", "SoundDevice"};
    // Both secondary buffers appear under the same name, so this fixes one release ahead of the
    // capture objects and one after them, without telling which is which.
    EXPECT_EQ(sound.FreedObjects(), expected);
    // The order alone would not show an object that was never freed; a count of zero does.
    EXPECT_EQ(sound.LiveObjects(), 0);
}

}  // namespace
