// The command-line front end, run as a user would.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "host/audio_file.h"
#include "tests/support/signals.h"

namespace zantrel::host {
namespace {

struct ToolRun {
    int status;
    std::string out;
};

ToolRun run(const std::string& args) {
    const std::string command = std::string(ZANTREL_HOST_TOOL) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ToolRun r{-1, {}};
    if (pipe == nullptr) return r;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(ZantrelHostTool, InfoListsClassesBusesAndParameters) {
    const ToolRun r = run("info /usr/lib/vst3/ZamEQ2.vst3");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* part : {"vendor \"Damien Zammit\"", "class 0: \"ZamEQ2\"", "category \"Audio Module Class\"",
                             "subcategories \"Fx|EQ|Mono\"", "cid 2046504473616C633251455A00000000",
                             "audio input bus \"Audio Input\": 1 channels, main", "latency 0 samples",
                             "13 \"Master Gain\" units \"dB\" steps 0 default 0.500000 flags 0x1"}) {
        EXPECT_NE(r.out.find(part), std::string::npos) << part << " missing in\n" << r.out;
    }
}

TEST(ZantrelHostTool, RendersAFileWithParameters) {
    const auto dir = std::filesystem::path(testing::TempDir());
    const std::string in = (dir / "tool-in.wav").string();
    const std::string out = (dir / "tool-out.wav").string();
    std::string error;
    ASSERT_TRUE(writeAudioFile(in, AudioData{48000.0, {test::sine(1000.0, 48000.0, 9600, 0.25)}}, error)) << error;
    const ToolRun r = run("render /usr/lib/vst3/ZamEQ2.vst3 " + in + " " + out + " --block 100 13=0.75");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("latency=0 in_rms=-15.05 out_rms=-9."), std::string::npos) << r.out;
    const auto rendered = readAudioFile(out, error);
    ASSERT_TRUE(rendered) << error;
    ASSERT_EQ(rendered->channels.size(), 1u);
    EXPECT_NEAR(test::rmsDb(rendered->channels[0], 4800) - test::rmsDb(test::sine(1000.0, 48000.0, 9600, 0.25), 4800),
                6.0, 0.2);
}

// The pitch corrector's manual lane follows the project time the tool gives:
// with --start the first sample sits in slot 2, without a context the lane
// counts from 0 whatever the start.
TEST(ZantrelHostTool, RendersFromAStartPositionOrWithoutContext) {
    const auto dir = std::filesystem::path(testing::TempDir());
    const std::string in = (dir / "tool-lane-in.wav").string();
    std::string error;
    constexpr double rate = 48000.0;
    ASSERT_TRUE(writeAudioFile(in, AudioData{rate, {test::sine(220.0, rate, 12000, 0.4)}}, error)) << error;
    const std::string bundle = std::string(ZANTREL_VST3_DIR) + "/ZantrelPitchCorrector.vst3";
    // Hard tuning, Manual pitch on, slot 1 G3 (MIDI 55), slot 2 B3 (59).
    const std::string lane = " 2=0 3=0 29=1 30=0.32786885245901637 31=0.39344262295081966";
    const struct {
        const char* options;
        double hz;
    } runs[] = {{"--start 12000", 246.94165062806206}, {"--start 12000 --no-context", 195.99771799087463},
                {"--start -384000", 195.99771799087463}};
    for (const auto& r : runs) {
        const std::string out = (dir / "tool-lane-out.wav").string();
        const ToolRun run = ::zantrel::host::run("render " + bundle + " " + in + " " + out + " " + r.options + lane);
        ASSERT_EQ(run.status, 0) << r.options << "\n" << run.out;
        const auto rendered = readAudioFile(out, error);
        ASSERT_TRUE(rendered) << error;
        // Output sample j is project time start + 1024 + j: still slot 2 (or 1) up to j = 10975.
        const double hz = test::estimatePitchHz(rendered->channels[0], rate, 4000, 10500, 150.0, 300.0);
        EXPECT_NEAR(test::centsBetween(hz, r.hz), 0.0, 10.0) << r.options << ": measured " << hz;
    }
}

struct BadCall {
    const char* args;
    int status;
    const char* says;
};

void PrintTo(const BadCall& c, std::ostream* os) { *os << c.args; }

class ZantrelHostToolRefuses : public testing::TestWithParam<BadCall> {};

TEST_P(ZantrelHostToolRefuses, WithUsageOrReason) {
    const ToolRun r = run(GetParam().args);
    EXPECT_EQ(r.status, GetParam().status) << r.out;
    EXPECT_NE(r.out.find(GetParam().says), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Calls, ZantrelHostToolRefuses,
                         testing::Values(BadCall{"", 2, "usage"}, BadCall{"info", 2, "usage"},
                                         BadCall{"info /nonexistent/A.vst3", 1, "no bundle folder"},
                                         BadCall{"render /usr/lib/vst3/ZamEQ2.vst3 a.wav b.wav x=1", 2,
                                                 "cannot read argument \"x=1\""},
                                         BadCall{"render /usr/lib/vst3/ZamEQ2.vst3 a.wav b.wav --start 1.5", 2,
                                                 "cannot read argument \"--start\""},
                                         BadCall{"render /usr/lib/vst3/ZamEQ2.vst3 /nonexistent/a.wav b.wav", 1,
                                                 "cannot read /nonexistent/a.wav"}));

}  // namespace
}  // namespace zantrel::host
