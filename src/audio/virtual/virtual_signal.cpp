#include "audio/virtual/virtual_signal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "audio/api/sound_layer.h"

namespace {

constexpr std::size_t MaxWavDataBytes = 120'000'000;

std::uint32_t ReadLittle32(const char* p) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(p[i]);
    }
    return value;
}

std::uint16_t ReadLittle16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[0]) |
                                      (static_cast<std::uint8_t>(p[1]) << 8));
}

bool ParseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

bool LoadWavSignal(const std::string& path, VirtualSignal& signal, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    char header[12];
    if (!file.read(header, 12) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0) {
        error = path + " is not a RIFF WAVE file";
        return false;
    }
    bool formatOk = false;
    char chunk[8];
    while (file.read(chunk, 8)) {
        const std::uint32_t size = ReadLittle32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            char fmt[16];
            if (size < 16 || !file.read(fmt, 16)) {
                break;
            }
            formatOk = ReadLittle16(fmt) == WAVE_FORMAT_PCM && ReadLittle16(fmt + 2) == 1 &&
                       ReadLittle16(fmt + 14) == 16;
            if (!formatOk) {
                error = path + " is not 16-bit PCM mono";
                return false;
            }
            file.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!formatOk) {
                break;
            }
            std::vector<char> bytes(std::min<std::size_t>(size, MaxWavDataBytes));
            file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            const auto got = static_cast<std::size_t>(file.gcount());
            std::vector<std::int16_t> samples(got / 2);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                samples[i] = static_cast<std::int16_t>(ReadLittle16(bytes.data() + 2 * i));
            }
            signal.kind = VirtualSignal::Kind::WavFile;
            signal.wavSamples = std::move(samples);
            return true;
        } else {
            file.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
    error = path + " has no 16-bit PCM mono sound data";
    return false;
}

bool ParseVirtualSignal(const std::string& text, VirtualSignal& signal, std::string& error) {
    if (text == "silence") {
        signal = VirtualSignal{};
        signal.kind = VirtualSignal::Kind::Silence;
        return true;
    }
    if (text.rfind("wav:", 0) == 0) {
        VirtualSignal loaded;
        if (!LoadWavSignal(text.substr(4), loaded, error)) {
            return false;
        }
        signal = std::move(loaded);
        return true;
    }
    const auto colon1 = text.find(':');
    const auto colon2 =
        colon1 == std::string::npos ? std::string::npos : text.find(':', colon1 + 1);
    const std::string kind = text.substr(0, colon1);
    double frequency = 0;
    double amplitude = 0;
    if ((kind != "sine" && kind != "square") || colon2 == std::string::npos ||
        !ParseNumber(text.substr(colon1 + 1, colon2 - colon1 - 1), frequency) ||
        !ParseNumber(text.substr(colon2 + 1), amplitude) || frequency <= 0 || amplitude < 0 ||
        amplitude > 1) {
        error = "\"" + text +
                "\" is not a signal: use sine:<Hz>:<amplitude 0..1>, square:<Hz>:<amplitude 0..1>, "
                "silence or wav:<file>";
        return false;
    }
    signal = VirtualSignal{};
    signal.kind = kind == "sine" ? VirtualSignal::Kind::Sine : VirtualSignal::Kind::Square;
    signal.frequency = frequency;
    signal.amplitude = amplitude;
    return true;
}
