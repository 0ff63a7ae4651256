#include "host/audio_file.h"

#include <sndfile.h>

namespace zantrel::host {

std::optional<AudioData> readAudioFile(const std::string& path, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return std::nullopt;
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    AudioData audio;
    audio.sampleRate = info.samplerate;
    audio.channels.assign(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(got)));
    for (sf_count_t f = 0; f < got; ++f) {
        for (int c = 0; c < info.channels; ++c) {
            audio.channels[static_cast<size_t>(c)][static_cast<size_t>(f)] =
                interleaved[static_cast<size_t>(f) * static_cast<size_t>(info.channels) + static_cast<size_t>(c)];
        }
    }
    return audio;
}

bool writeAudioFile(const std::string& path, const AudioData& audio, std::string& error) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(audio.sampleRate);
    info.channels = static_cast<int>(audio.channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (info.channels == 0) {
        error = "nothing to write to " + path;
        return false;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    const size_t frames = audio.frames();
    std::vector<float> interleaved(frames * audio.channels.size());
    for (size_t f = 0; f < frames; ++f) {
        for (size_t c = 0; c < audio.channels.size(); ++c) interleaved[f * audio.channels.size() + c] = audio.channels[c][f];
    }
    const sf_count_t put = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    if (put != static_cast<sf_count_t>(frames)) {
        error = "short write to " + path;
        return false;
    }
    return true;
}

}  // namespace zantrel::host
