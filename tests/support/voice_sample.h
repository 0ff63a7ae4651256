#pragma once
// A short spoken phrase for running the bundles on real voice.

#include <vector>

namespace zantrel::test {

// About one second of speech at `sampleRate`, peak near -3 dBFS: espeak-ng
// speech resampled by sox, made once per rate and process in a scratch
// folder; a synthesised voiced signal when those tools are not at hand.
const std::vector<float>& voiceSample(double sampleRate);
// About six seconds of the same kind: two sentences with their pauses.
const std::vector<float>& longVoiceSample(double sampleRate);
// About twelve seconds of four sentences, spoken by espeak-ng's male or
// female voice (the same fallback as above).
enum class Speaker { male, female };
const std::vector<float>& speakerSample(double sampleRate, Speaker speaker);
// Left the voice, right the voice 23 frames later and 3 dB softer.
std::vector<std::vector<float>> stereoOf(const std::vector<float>& voice);
// stereoOf(voiceSample(sampleRate)).
std::vector<std::vector<float>> stereoVoice(double sampleRate);
// The stereo voice, or its left channel alone when `channels` is 1.
std::vector<std::vector<float>> voiceChannels(double sampleRate, int channels);

}  // namespace zantrel::test
