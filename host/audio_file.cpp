#include "host/audio_file.h"

#include <sndfile.h>

#include <algorithm>

namespace zantrel::host {

std::optional<AudioData> readAudioFile(const std::string& path, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return std::nullopt;
    }
    if (info.channels < 1) {
        sf_close(file);
        error = "cannot read " + path + ": no channels";
        return std::nullopt;
    }
    // The frame count in a header is only a claim (a FLAC stream may claim
    // 2^36 frames over a few bytes), so the samples are read piece by piece
    // until the data ends, and storage grows with what is really there.
    constexpr size_t kPieceSamples = 4096;
    const auto channels = static_cast<size_t>(info.channels);
    const auto pieceFrames = static_cast<sf_count_t>(std::max<size_t>(1, kPieceSamples / channels));
    AudioData audio;
    audio.sampleRate = info.samplerate;
    audio.channels.assign(channels, {});
    std::vector<float> piece(static_cast<size_t>(pieceFrames) * channels);
    for (sf_count_t got; (got = sf_readf_float(file, piece.data(), pieceFrames)) > 0;) {
        for (size_t c = 0; c < channels; ++c) {
            std::vector<float>& out = audio.channels[c];
            for (sf_count_t f = 0; f < got; ++f) out.push_back(piece[static_cast<size_t>(f) * channels + c]);
        }
    }
    sf_close(file);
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
