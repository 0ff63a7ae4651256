#include "host/audio_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

// A FLAC stream of 16 frames whose header claims 2^36: the reader takes
// what the file holds instead of reserving room for the claim.
TEST(AudioFile, ReadsWhatAFileHoldsNotWhatItsHeaderClaims) {
    const unsigned char flac[] = {
        0x66, 0x4c, 0x61, 0x43, 0x80, 0x00, 0x00, 0x22, 0x10, 0x00, 0x10, 0x00, 0x00, 0x00, 0x27, 0x00, 0x00,
        0x27, 0x01, 0xf4, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xe0, 0x83, 0x54, 0x7c, 0x6b, 0x38, 0xd1, 0x24,
        0x0f, 0x44, 0x1e, 0x01, 0x0f, 0x73, 0x3f, 0xc1, 0xff, 0xf8, 0x64, 0x08, 0x00, 0x0f, 0xce, 0x16, 0x02,
        0xf8, 0x1e, 0x58, 0x39, 0x82, 0x02, 0xda, 0xeb, 0x9b, 0x33, 0xaf, 0x15, 0x34, 0xa5, 0xb3, 0x97, 0xc0,
        0xb5, 0xe8, 0xb6, 0x21, 0x19, 0x30, 0x22, 0x26, 0x82, 0xde, 0x40, 0x62, 0x9b};
    const std::string path = (std::filesystem::path(testing::TempDir()) / "claims.flac").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(flac), sizeof flac);
    std::string error;
    const auto audio = readAudioFile(path, error);
    ASSERT_TRUE(audio) << error;
    ASSERT_EQ(audio->channels.size(), 1u);
    EXPECT_EQ(audio->frames(), 16u);
    EXPECT_EQ(audio->sampleRate, 8000);
}

}  // namespace
}  // namespace zantrel::host
