#include "host/audio_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/wav_data_claim.h"

namespace zantrel::host {

namespace {

// A WAV cut short (a copy or download that stopped early) would otherwise
// read as a shorter sound without a word.
bool wavHoldsItsData(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    const std::optional<WavDataClaim> claim = readWavDataClaim(in);
    if (!claim || !claim->cutShort()) return true;
    const uint64_t unit = claim->blockAlign > 0 ? claim->blockAlign : 1;
    error = "cannot read " + path + ": its data ends after " + std::to_string(claim->heldBytes / unit) + " of the " +
            std::to_string(claim->claimedBytes / unit) + (unit > 1 ? " frames" : " bytes") + " its header claims";
    return false;
}

// Opens a new file beside `target` that only this call uses, with the mode a
// plain create would give; -1 on failure.
int openBeside(const std::filesystem::path& target, std::string& tempPath) {
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = (target.parent_path() / ("." + target.filename().string() + ".part-" + std::to_string(getpid()) +
                                            "-" + std::to_string(serial++)))
                       .string();
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeInterleaved(int fd, const AudioData& audio, SF_INFO info, const std::string& path, std::string& error) {
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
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
    bool ok = put == static_cast<sf_count_t>(frames);
    if (!ok) error = "cannot write " + path + ": " + sf_strerror(file);
    if (sf_close(file) != 0 && ok) {
        error = "cannot write " + path;
        ok = false;
    }
    return ok;
}

}  // namespace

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
    if (!wavHoldsItsData(path, error)) {
        sf_close(file);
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
    // A regular file is written beside its destination and put in place
    // whole, so a failed write (a full disk) leaves whatever was there before.
    // A device or pipe (/dev/null, /dev/stdout) is written as it is.
    std::error_code ignored;
    std::filesystem::path target = path;
    if (std::filesystem::is_symlink(target, ignored)) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ignored);
        if (!resolved.empty()) target = resolved;  // the link stays and its file is replaced
    }
    const auto kind = std::filesystem::status(target, ignored).type();
    const bool inPlace = kind != std::filesystem::file_type::not_found && kind != std::filesystem::file_type::regular;
    std::string tempPath;
    const int fd = inPlace ? ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC) : openBeside(target, tempPath);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = writeInterleaved(fd, audio, info, path, error);
    if (::close(fd) != 0 && ok) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (inPlace) return ok;
    if (ok && ::rename(tempPath.c_str(), target.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(tempPath.c_str());
    return ok;
}

}  // namespace zantrel::host
