/*
 * Provides voice signals cached for the whole process. Each signal is rendered by espeak-ng and
 * converted by sox (resampled to mono 32-bit float, trimmed, normalised to -3 dB) in a fresh
 * scratch folder, then read back. When that yields nothing, a synthesised vowel signal is used
 * instead. Cached vectors live in a function-local static map, whose nodes do not move, so the
 * returned references stay valid. The stereo helpers derive a right channel as a delayed, softer
 * copy of the voice.
 */
#include "tests/support/voice_sample.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <string>
#include <tuple>

#include "host/audio_file.h"

namespace zantrel::test {
namespace {

constexpr double kShortSeconds = 1.0;
constexpr double kLongSeconds = 6.0;
constexpr const char* kShortPhrase = "Sing me the song of the sea.";
constexpr const char* kLongPhrase =
    "Sing me the song of the sea. The quiet harbour lights were shining over the water, "
    "and every sailor sang along.";
constexpr double kSpeakerSeconds = 12.0;
constexpr const char* kSpeakerPhrase =
    "Early in the morning we rowed across the lake, singing all the way. "
    "The water was calm and grey, and a heron lifted slowly from the reeds. "
    "By noon the wind had turned, so we pulled the boat ashore and waited "
    "under the old willow until the rain had passed.";

std::vector<float> spoken(double sampleRate, const char* phrase, double seconds, const char* speaker = "en-us") {
    // Falls back to /tmp when TMPDIR is unset or empty. mkdtemp replaces the XXXXXX in place, and
    // an empty result tells madeOnce to use the synthesised voice.
    const char* base = std::getenv("TMPDIR");
    std::string dir = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/zantrel-voice-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return {};
    const std::string raw = dir + "/raw.wav";
    const std::string voice = dir + "/voice.wav";
    char rate[32];
    // Prints the rate with no decimals, so 44100.0 becomes "44100".
    std::snprintf(rate, sizeof rate, "%.0f", sampleRate);
    // The paths and phrase are single-quoted, and none of the phrases here contains a single
    // quote. Because of &&, sox runs only after espeak-ng succeeds, and both tools' output goes to
    // /dev/null.
    const std::string command = std::string("espeak-ng -v ") + speaker + " -s 170 -w '" + raw +
                                "' '" + phrase + "' >/dev/null 2>&1 && sox '" + raw + "' -r " + rate +
                                " -c 1 -b 32 -e floating-point '" + voice + "' trim 0 " + std::to_string(seconds) +
                                " norm -3 >/dev/null 2>&1";
    std::vector<float> samples;
    if (std::system(command.c_str()) == 0) {
        std::string error;
        auto audio = host::readAudioFile(voice, error);
        // The file is used only if its rate equals the request exactly, and only its first channel
        // is taken.
        if (audio && audio->sampleRate == sampleRate && !audio->channels.empty()) samples = audio->channels[0];
    }
    // The files and folder are removed whether or not the command succeeded.
    std::remove(raw.c_str());
    std::remove(voice.c_str());
    rmdir(dir.c_str());
    return samples;
}

// A sung vowel stand-in: a 130 Hz pulse-like harmonic series with a slow
// vibrato under two formant peaks, in two syllables.
std::vector<float> synthesised(double sampleRate, double seconds) {
    const int frames = static_cast<int>(sampleRate * seconds);
    std::vector<float> x(static_cast<size_t>(frames));
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = i / sampleRate;
        // Phase integrates a 130 Hz fundamental swinging ±1% at 5.5 Hz; it is not wrapped.
        phase += 6.283185307179586 * 130.0 * (1.0 + 0.01 * std::sin(6.283185307179586 * 5.5 * t)) / sampleRate;
        double s = 0.0;
        // Harmonics run up to h = 38, since 38 * 130 = 4940 Hz. Each gets 1/h times two resonance
        // weights that peak at 1.0 at 700 Hz and 0.5 at 1200 Hz.
        for (int h = 1; h * 130.0 < 5000.0; ++h) {
            const double f = h * 130.0;
            const double formants = 1.0 / (1.0 + std::pow((f - 700.0) / 150.0, 2)) +
                                    0.5 / (1.0 + std::pow((f - 1200.0) / 200.0, 2));
            s += formants * std::sin(h * phase) / h;
        }
        // sin² of π times the fractional part of 2t gives two bumps per second, silent at every
        // half second, so one second holds two syllables.
        const double syllable = std::pow(std::sin(3.141592653589793 * std::fmod(t * 2.0, 1.0)), 2);
        x[static_cast<size_t>(i)] = static_cast<float>(0.5 * syllable * s);
    }
    return x;
}

// Made once per phrase, speaker and rate and kept for the process.
const std::vector<float>& madeOnce(double sampleRate, const char* phrase, double seconds,
                                   const char* speaker = "en-us") {
    // The key holds the pointers, not the text, which works because each phrase and speaker comes
    // from one constant. Seconds are not in the key because each phrase is always asked for with
    // one length.
    static std::map<std::tuple<const char*, const char*, double>, std::vector<float>> made;
    auto [it, fresh] = made.try_emplace({phrase, speaker, sampleRate});
    if (fresh) {
        it->second = spoken(sampleRate, phrase, seconds, speaker);
        // The fallback is cached too, so the message prints once per key.
        if (it->second.empty()) {
            std::fprintf(stderr, "voice sample: espeak-ng/sox unavailable, using a synthesised voice\n");
            it->second = synthesised(sampleRate, seconds);
        }
    }
    return it->second;
}

}  // namespace

const std::vector<float>& voiceSample(double sampleRate) { return madeOnce(sampleRate, kShortPhrase, kShortSeconds); }

const std::vector<float>& longVoiceSample(double sampleRate) {
    return madeOnce(sampleRate, kLongPhrase, kLongSeconds);
}

const std::vector<float>& speakerSample(double sampleRate, Speaker speaker) {
    return madeOnce(sampleRate, kSpeakerPhrase, kSpeakerSeconds, speaker == Speaker::female ? "en-us+f3" : "en-us");
}

std::vector<std::vector<float>> stereoVoice(double sampleRate) { return stereoOf(voiceSample(sampleRate)); }

std::vector<std::vector<float>> stereoOf(const std::vector<float>& voice) {
    constexpr size_t kOffset = 23;
    std::vector<float> right(voice.size(), 0.0f);
    // The right channel starts with 23 zeros, then carries the voice scaled by 0.70710678, which
    // is 3 dB down.
    for (size_t i = kOffset; i < voice.size(); ++i) right[i] = voice[i - kOffset] * 0.70710678f;
    return {voice, right};
}

std::vector<std::vector<float>> voiceChannels(double sampleRate, int channels) {
    std::vector<std::vector<float>> voice = stereoVoice(sampleRate);
    // Any count other than 1 returns both channels.
    if (channels == 1) voice.pop_back();
    return voice;
}

}  // namespace zantrel::test
