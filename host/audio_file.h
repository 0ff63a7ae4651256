#pragma once
// Reading and writing WAV (and other libsndfile) files as one float buffer
// per channel.

#include <optional>
#include <string>
#include <vector>

namespace zantrel::host {

struct AudioData {
    double sampleRate = 0.0;
    std::vector<std::vector<float>> channels;

    size_t frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

std::optional<AudioData> readAudioFile(const std::string& path, std::string& error);
// Writes 32-bit float WAV.
bool writeAudioFile(const std::string& path, const AudioData& audio, std::string& error);

}  // namespace zantrel::host
