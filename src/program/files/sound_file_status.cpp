/*
 * Builds the status texts of a load as plain strings and changes no program state.
 * ConversionRemark starts from ConversionText and appends further clauses, while LoadedText works
 * alone from a byte count and a byte rate.
 */
#include "program/files/sound_file_status.h"

#include "program/recording/status_text.h"

std::string LoadedText(const std::string& name, std::uint32_t bytes, std::uint64_t bytesPerSecond) {
    return name + " Loaded " + std::to_string(bytes) + " bytes. (" +
           StatusSeconds(bytes, bytesPerSecond) + " seconds)";
}

std::string ConversionText(const SoundFileLoad& load) {
    std::string text = "from " + load.Description;
    // With a single channel there was nothing to choose, so Channel is not looked at.
    if (load.Channels < 2) return text;
    switch (load.Channel) {
        case ChannelChoice::First:
            return text + ", channel 1";
        case ChannelChoice::Second:
            return text + ", channel 2";
        case ChannelChoice::Mix:
            return text + ", mix of " + std::to_string(load.Channels) + " channels";
    }
    return text;
}

std::string ConversionRemark(const SoundFileLoad& load) {
    std::string remark = ConversionText(load);
    if (load.Resampled()) {
        remark += ", resampled from " + std::to_string(load.SourceRate) + " Hz to " +
                  std::to_string(load.Rate) + " Hz";
    }
    // The count picks the wording: 1 gives "1 sample clipped", 2 gives "2 samples clipped", and 0
    // adds nothing.
    if (load.ClippedSamples > 0) {
        remark += ", " + std::to_string(load.ClippedSamples) +
                  (load.ClippedSamples == 1 ? " sample clipped" : " samples clipped");
    }
    return remark;
}
