/*
 * Puts libsndfile's format number and channel count into words, and tells from the same number
 * whether the samples already fit 16 bits. DescribeSoundFormat splits the number into container
 * and sample kind and joins the pieces its helpers return. Nothing here opens a file or keeps
 * state.
 */
#include "sound_files/sound_file_format.h"

#include <sndfile.h>

namespace {

// Each nonempty result ends in a space so that the channel words can follow directly; subtypes
// without a case, such as Vorbis, add nothing.
std::string SampleKind(int subtype) {
    switch (subtype) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return "8-bit ";
        case SF_FORMAT_PCM_16:
            return "16-bit ";
        case SF_FORMAT_PCM_24:
            return "24-bit ";
        case SF_FORMAT_PCM_32:
            return "32-bit ";
        case SF_FORMAT_FLOAT:
            return "32-bit float ";
        case SF_FORMAT_DOUBLE:
            return "64-bit float ";
        case SF_FORMAT_ULAW:
            return "mu-law ";
        case SF_FORMAT_ALAW:
            return "A-law ";
        default:
            return "";
    }
}

std::string Channels(int channels) {
    if (channels == 1) return "mono";
    if (channels == 2) return "stereo";
    return std::to_string(channels) + "-channel";
}

std::string Container(int major, int subtype) {
    switch (major) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
            return "WAV";
        case SF_FORMAT_RF64:
            return "RF64";
        case SF_FORMAT_W64:
            return "Wave64";
        case SF_FORMAT_AIFF:
            return "AIFF";
        case SF_FORMAT_FLAC:
            return "FLAC";
        case SF_FORMAT_CAF:
            return "CAF";
        case SF_FORMAT_AU:
            return "AU";
        case SF_FORMAT_MPEG:
            return "MP3";
        case SF_FORMAT_OGG:
            if (subtype == SF_FORMAT_VORBIS) return "Ogg Vorbis";
            if (subtype == SF_FORMAT_OPUS) return "Ogg Opus";
            if (subtype == SF_FORMAT_FLAC) return "Ogg FLAC";
            return "Ogg";
        default:
            break;
    }
    // libsndfile itself names a container that has no case; this query needs no open file.
    SF_FORMAT_INFO info{};
    info.format = major;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name != nullptr)
        return info.name;
    return "sound file";
}

}  // namespace

std::string DescribeSoundFormat(int format, int channels) {
    // The masks also drop the byte-order bits, which would otherwise keep a number from matching
    // its case.
    const int major = format & SF_FORMAT_TYPEMASK;
    const int subtype = format & SF_FORMAT_SUBMASK;
    return SampleKind(subtype) + Channels(channels) + " " + Container(major, subtype);
}

bool HasExact16BitSamples(int format) {
    // An 8-bit sample scales to a multiple of 256, so nothing is rounded; mu-law and A-law give
    // false.
    const int subtype = format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8 ||
           subtype == SF_FORMAT_PCM_16;
}
