#include "host/audio_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zantrel::host {
namespace {

TEST(AudioFile, FloatWavRoundTripsExactly) {
    AudioData audio;
    audio.sampleRate = 44100;
    audio.channels = {{0.0f, 0.25f, -1.5f, 1e-7f}, {1.0f, -0.125f, 3.0f, -0.0f}};
    const std::string path = (std::filesystem::path(testing::TempDir()) / "roundtrip.wav").string();
    std::string error;
    ASSERT_TRUE(writeAudioFile(path, audio, error)) << error;
    const auto back = readAudioFile(path, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->sampleRate, 44100);
    EXPECT_EQ(back->channels, audio.channels);
}

TEST(AudioFile, SaysWhyItCannotRead) {
    std::string error;
    EXPECT_FALSE(readAudioFile("/nonexistent/voice.wav", error));
    EXPECT_NE(error.find("/nonexistent/voice.wav"), std::string::npos) << error;
    EXPECT_FALSE(writeAudioFile("/nonexistent/out.wav", AudioData{48000, {{0.0f}}}, error));
    EXPECT_FALSE(writeAudioFile((std::filesystem::path(testing::TempDir()) / "none.wav").string(), AudioData{}, error));
}

}  // namespace
}  // namespace zantrel::host
