/*
 * Exercises readAudioFile and writeAudioFile: a float WAV round trip, error text that names the
 * path, a FLAC whose header overstates its length, WAVs cut off at several points, and a write
 * that fails partway. Every test works inside testing::TempDir(). The failing-write test forks, so
 * the file-size limit and the ignored SIGXFSZ apply only to the child process and the test process
 * can still write.
 */
#include "host/audio_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zantrel::host {
namespace {

TEST(AudioFile, FloatWavRoundTripsExactly) {
    AudioData audio;
    audio.sampleRate = 44100;
    // The values include magnitudes past ±1 and a tiny value, so the vector equality after reading
    // back shows nothing was clamped or rounded; float equality treats -0.0f and 0.0f as the same.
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
    // A missing directory makes the write fail, and so does an empty AudioData with no channels on
    // the next line.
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
    // The temporary ofstream is destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before it is read.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(flac), sizeof flac);
    std::string error;
    const auto audio = readAudioFile(path, error);
    ASSERT_TRUE(audio) << error;
    ASSERT_EQ(audio->channels.size(), 1u);
    EXPECT_EQ(audio->frames(), 16u);
    EXPECT_EQ(audio->sampleRate, 8000);
}

// A WAV cut short reads as an error, not as the part that is left; a data
// chunk held whole (an odd one and its pad byte included) and a streamed
// header that gives no size read as before.
TEST(AudioFile, RefusesAWavWhoseDataEndsBeforeItsHeaderSays) {
    const auto dir = std::filesystem::path(testing::TempDir());
    const std::string whole = (dir / "whole.wav").string();
    std::string error;
    ASSERT_TRUE(writeAudioFile(whole, AudioData{8000.0, {std::vector<float>(1000, 0.5f)}}, error)) << error;
    std::ifstream file(whole, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(file), {});
    // Skips the four-byte "data" tag and its four-byte size field, so dataAt is the offset of the
    // first sample.
    const size_t dataAt = bytes.find("data") + 8;
    // 1000 mono floats at 4 bytes each make 4000 bytes of data, with nothing after them.
    ASSERT_EQ(bytes.size(), dataAt + 4000);

    struct Cut {
        size_t keep;
        bool unknownSize;
        const char* says;  // empty: reads
    };
    // Each case keeps a prefix of the file: all of it; one byte short, which is 999 whole frames;
    // 40 data bytes, which is 10 frames; the header alone; and 40 data bytes with the size field
    // set to 0xFFFFFFFF.
    for (const Cut c : {Cut{bytes.size(), false, ""}, Cut{bytes.size() - 1, false, "ends after 999 of the 1000 frames"},
                        Cut{dataAt + 40, false, "ends after 10 of the 1000 frames"},
                        Cut{dataAt, false, "ends after 0 of the 1000 frames"}, Cut{dataAt + 40, true, ""}}) {
        SCOPED_TRACE(testing::Message() << "keep " << c.keep << (c.unknownSize ? " of no size" : ""));
        std::string cut = bytes.substr(0, c.keep);
        // dataAt - 4 is the data chunk's size field.
        if (c.unknownSize) cut.replace(dataAt - 4, 4, "\xFF\xFF\xFF\xFF");
        const std::string path = (dir / "cut.wav").string();
        // trunc replaces the cut.wav left by the previous case.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << cut;
        const auto audio = readAudioFile(path, error);
        if (*c.says == '\0') {
            ASSERT_TRUE(audio) << error;
            // A readable case must hold exactly the frames present, (keep - dataAt) / 4: 4000 / 4
            // = 1000 for the whole file and 40 / 4 = 10 for the size-less one.
            EXPECT_EQ(audio->frames(), (c.keep - dataAt) / 4);
        } else {
            EXPECT_FALSE(audio);
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    }
}

// A write that fails half-way (here past a file-size limit, as a full disk
// fails it) leaves the destination as it was and no partial file beside it.
TEST(AudioFile, FailedWriteLeavesTheDestinationAsItWas) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "audio-file-write-fails";
    // Clears anything left from an earlier run, so the one-entry count at the end is exact.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "out.wav").string();
    std::ofstream(path) << "before";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // 65536 bytes is well below the roughly 192000 bytes (48000 floats at 4 bytes) that the
        // write needs.
        const rlimit limit{65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        // The child exits with 0 only if the write failed and the error begins with "cannot write
        // " and the path. _exit leaves without running the exit handlers the child inherited from
        // the parent.
        const bool wrote = writeAudioFile(path, AudioData{48000.0, {std::vector<float>(48000, 0.25f)}}, error);
        ::_exit(!wrote && error.find("cannot write " + path) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write was not reported as failed";
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "before");
    // Only out.wav may remain in the directory, with no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zantrel::host
