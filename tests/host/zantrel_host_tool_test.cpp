// The command-line front end, run as a user would.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "host/audio_file.h"
#include "tests/support/signals.h"

namespace zantrel::host {
namespace {

// Exit status and the two streams of one run, kept apart.
struct HostToolStreams {
    // Stays at −1 unless the tool exits normally, so it is −1 when popen fails or a signal kills
    // the tool.
    int status = -1;
    std::string out;
    std::string err;
};

// `shellPrefix` runs before the tool in the same shell (limits, traps).
HostToolStreams runHostToolApart(const std::string& args, const std::string& shellPrefix = "") {
    // The counter together with the process id gives each run its own error file, both within one
    // test binary and across parallel test processes.
    static int serial = 0;
    const std::string errPath = (std::filesystem::path(testing::TempDir()) /
                                 ("host-tool-err-" + std::to_string(::getpid()) + "-" + std::to_string(++serial)))
                                    .string();
    // Standard error goes to the file and standard output comes through the pipe, which keeps the
    // two streams apart; the file path is single-quoted for the shell.
    const std::string command = shellPrefix + std::string(ZANTREL_HOST_TOOL) + " " + args + " 2>'" + errPath + "'";
    HostToolStreams r;
    FILE* pipe = ::popen(command.c_str(), "r");
    // Without a pipe, the result keeps status −1 and both streams stay empty.
    if (pipe == nullptr) return r;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    // pclose waits for the tool to exit, after the loop above has read standard output to its end.
    const int status = ::pclose(pipe);
    // Only a normal exit yields a status; a signal leaves −1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errPath, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    // The file is removed after reading so that repeated runs do not fill the temporary folder.
    std::filesystem::remove(errPath);
    return r;
}

struct ToolRun {
    int status;
    std::string out;
};

// Both streams together, for the checks that do not mind which one speaks.
ToolRun run(const std::string& args) {
    const HostToolStreams r = runHostToolApart(args);
    // Standard output comes first, then standard error.
    return {r.status, r.out + r.err};
}

TEST(ZantrelHostTool, InfoListsClassesBusesAndParameters) {
    // Each listed part is searched for as a substring of the info output: the factory, a class and
    // its cid, an audio bus, the latency, and parameter 13's line with its units, steps, default
    // and flags.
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
    // 9600 frames at 48 kHz make 0.2 s of a sine at amplitude 0.25.
    ASSERT_TRUE(writeAudioFile(in, AudioData{48000.0, {test::sine(1000.0, 48000.0, 9600, 0.25)}}, error)) << error;
    // 9600 frames in blocks of 100 make 96 full blocks, and 13=0.75 sets parameter 13.
    const ToolRun r = run("render /usr/lib/vst3/ZamEQ2.vst3 " + in + " " + out + " --block 100 13=0.75");
    ASSERT_EQ(r.status, 0) << r.out;
    // A 0.25 sine has an RMS of 0.25/√2 ≈ 0.1768, which is −15.05 dB; +6 dB puts the output near
    // −9.05, so only the leading "−9." is matched.
    EXPECT_NE(r.out.find("latency=0 in_rms=-15.05 out_rms=-9."), std::string::npos) << r.out;
    const auto rendered = readAudioFile(out, error);
    ASSERT_TRUE(rendered) << error;
    ASSERT_EQ(rendered->channels.size(), 1u);
    // Compares the RMS of output and input over their first 4800 frames, expecting about +6 dB.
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
    // 12000 frames of a 220 Hz sine at amplitude 0.4.
    ASSERT_TRUE(writeAudioFile(in, AudioData{rate, {test::sine(220.0, rate, 12000, 0.4)}}, error)) << error;
    const std::string bundle = std::string(ZANTREL_VST3_DIR) + "/ZantrelPitchCorrector.vst3";
    // Hard tuning, Manual pitch on, slot 1 G3 (MIDI 55), slot 2 B3 (59).
    const std::string lane = " 2=0 3=0 29=1 30=0.32786885245901637 31=0.39344262295081966";
    // Each run pairs the tool's extra options with the pitch the output should settle on: slot 2's
    // with --start 12000, and slot 1's in the other two runs.
    const struct {
        const char* options;
        double hz;
    } runs[] = {{"--start 12000", 246.94165062806206}, {"--start 12000 --no-context", 195.99771799087463},
                {"--start -384000", 195.99771799087463}};
    for (const auto& r : runs) {
        // Every run writes to the same output path, replacing the previous run's file.
        const std::string out = (dir / "tool-lane-out.wav").string();
        // The function is named in full because inside its own initializer the name run already
        // refers to the local variable.
        const ToolRun run = ::zantrel::host::run("render " + bundle + " " + in + " " + out + " " + r.options + lane);
        ASSERT_EQ(run.status, 0) << r.options << "\n" << run.out;
        const auto rendered = readAudioFile(out, error);
        ASSERT_TRUE(rendered) << error;
        // Output sample j is project time start + 1024 + j: still slot 2 (or 1) up to j = 10975.
        const double hz = test::estimatePitchHz(rendered->channels[0], rate, 4000, 10500, 150.0, 300.0);
        // A measurement within 10 cents of the expected pitch passes.
        EXPECT_NEAR(test::centsBetween(hz, r.hz), 0.0, 10.0) << r.options << ": measured " << hz;
    }
}

struct BadCall {
    const char* args;
    // Expected exit status: in the cases below, 2 for usage and argument errors, and 1 when a
    // bundle or file cannot be used.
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

// An empty command line and info without a bundle both print usage. A parameter without a numeric
// id and a fractional --start are refused by argument. A missing bundle or a missing input file
// gives status 1 with its reason.
INSTANTIATE_TEST_SUITE_P(Calls, ZantrelHostToolRefuses,
                         testing::Values(BadCall{"", 2, "usage"}, BadCall{"info", 2, "usage"},
                                         BadCall{"info /nonexistent/A.vst3", 1, "no bundle folder"},
                                         BadCall{"render /usr/lib/vst3/ZamEQ2.vst3 a.wav b.wav x=1", 2,
                                                 "cannot read argument \"x=1\""},
                                         BadCall{"render /usr/lib/vst3/ZamEQ2.vst3 a.wav b.wav --start 1.5", 2,
                                                 "cannot read argument \"--start\""},
                                         BadCall{"render /usr/lib/vst3/ZamEQ2.vst3 /nonexistent/a.wav b.wav", 1,
                                                 "cannot read /nonexistent/a.wav"}));

// What the tool refuses, and what it still does, each with the state it
// leaves at the destination: the previous file untouched, or replaced whole.
enum class HostToolDestination { kept, replaced };

struct HostToolCase {
    const char* name;
    const char* args;  // $B: the compressor bundle, $D: the case's folder
    // Shell text run before the tool; it is empty in most cases.
    const char* shellPrefix;
    int status;
    const char* err;  // the one line on standard error; empty: nothing there
    const char* out;  // part of standard output
    // Whether out.wav must afterwards still hold its previous contents or a complete new render.
    HostToolDestination destination;
};

void PrintTo(const HostToolCase& c, std::ostream* os) { *os << c.name; }

class ZantrelHostToolHonours : public testing::TestWithParam<HostToolCase> {
protected:
    // out.wav holds this text before each run, so a refused run must leave exactly these bytes.
    static constexpr const char* kPrevious = "the previous render";

    void SetUp() override {
        // Each case gets its own folder, named after the case.
        dir_ = std::filesystem::path(testing::TempDir()) / (std::string("host-tool-") + GetParam().name);
        // The folder is cleared first so that files from an earlier run cannot upset the directory
        // listing check.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::string error;
        // One second of 440 Hz at 48 kHz is 48000 frames, written as two identical channels.
        const auto tone = test::sine(440.0, 48000.0, 48000, 0.25);
        ASSERT_TRUE(writeAudioFile((dir_ / "in.wav").string(), AudioData{48000.0, {tone, tone}}, error)) << error;
        // Eight copies of the tone, more channels than the compressor's input bus takes.
        ASSERT_TRUE(writeAudioFile((dir_ / "eight.wav").string(),
                                   AudioData{48000.0, std::vector<std::vector<float>>(8, tone)}, error))
            << error;
        // The first 100000 bytes of a 384 kB file, as a copy cut short leaves it.
        std::ifstream whole(dir_ / "in.wav", std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(whole), {});
        // Keeps only the first 100000 bytes, cutting off the tail of the data while the header
        // still claims 48000 frames.
        bytes.resize(100000);
        std::ofstream(dir_ / "cut.wav", std::ios::binary) << bytes;
        // out.wav starts as plain text, not audio.
        std::ofstream(dir_ / "out.wav", std::ios::binary) << kPrevious;
    }
    // Removes the case's folder so that no case leaves files behind.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string expand(std::string text) const {
        const std::string bundle = std::string(ZANTREL_VST3_DIR) + "/ZantrelVocalCompressor.vst3";
        // Replaces every $B with the compressor bundle's path.
        for (size_t at; (at = text.find("$B")) != std::string::npos;) text.replace(at, 2, bundle);
        // Replaces every $D with the folder in single quotes, since the command runs through a
        // shell.
        for (size_t at; (at = text.find("$D")) != std::string::npos;) text.replace(at, 2, "'" + dir_.string() + "'");
        return text;
    }

    std::filesystem::path dir_;
};

TEST_P(ZantrelHostToolHonours, OrRefusesInOneLine) {
    const HostToolCase& c = GetParam();
    const HostToolStreams r = runHostToolApart(expand(c.args), c.shellPrefix);
    EXPECT_EQ(r.status, c.status) << r.err;
    // An empty err means standard error must be empty.
    if (*c.err == '\0') {
        EXPECT_EQ(r.err, "");
    } else {
        // rfind at position 0 checks that the text starts with the tool's prefix.
        EXPECT_EQ(r.err.rfind("zantrel-host: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // The only newline must be the last character: for a prefix, some text and one trailing
        // newline, its index equals size − 1.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line:\n" << r.err;
    }
    // An empty out always matches, since find("") returns 0.
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;

    std::set<std::string> left;
    // Collects the names left in the folder, which must be exactly the four files that SetUp
    // created.
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"cut.wav", "eight.wav", "in.wav", "out.wav"})) << "a partial file was left";
    std::ifstream out(dir_ / "out.wav", std::ios::binary);
    const std::string written(std::istreambuf_iterator<char>(out), {});
    if (c.destination == HostToolDestination::kept) {
        // Kept means byte for byte the text that SetUp wrote.
        EXPECT_EQ(written, kPrevious) << written.size() << " bytes";
    } else {
        std::string error;
        const auto rendered = readAudioFile((dir_ / "out.wav").string(), error);
        ASSERT_TRUE(rendered) << error;
        // Replaced means a readable audio file with the full 48000 frames.
        EXPECT_EQ(rendered->frames(), 48000u);
    }
}

// The tool's file-size limit makes the output's write() fail with EFBIG, as
// a full disk makes it fail with ENOSPC, once 32 kB of the 384 kB are out.
constexpr const char* kHostToolFileLimit = "trap '' XFSZ; ulimit -f 64; exec ";
constexpr auto kHostToolKeeps = HostToolDestination::kept;
// Short names for the destination column of the table below.
constexpr auto kHostToolReplaces = HostToolDestination::replaced;

// Parameter 15 is a read-only meter and is refused by name. Values outside 0 to 1, NaN and inf are
// refused, and a block of 1000000000 gets the same message as 65537. The first 100000 bytes of the
// cut file hold 12489 whole stereo frames at 8 bytes each, 99912 bytes after the header. Help
// exits 0 with usage on standard output, a block of 65536 covers all 48000 frames at once, and a
// mono plug-in renders the stereo input with its own layout.
INSTANTIATE_TEST_SUITE_P(
    Calls, ZantrelHostToolHonours,
    testing::Values(
        HostToolCase{"UnknownId", "render $B $D/in.wav $D/out.wav 99=0.5", "", 1,
                     "has no parameter 99", "", kHostToolKeeps},
        HostToolCase{"MeterId", "render $B $D/in.wav $D/out.wav 15=0.5", "", 1,
                     "parameter 15 (\"Gain reduction\") is read-only", "", kHostToolKeeps},
        HostToolCase{"ValueAboveOne", "render $B $D/in.wav $D/out.wav 0=1.5", "", 1, "from 0 to 1, not 1.5", "",
                     kHostToolKeeps},
        HostToolCase{"ValueBelowZero", "render $B $D/in.wav $D/out.wav 0=-0.25", "", 1, "from 0 to 1, not -0.25", "",
                     kHostToolKeeps},
        HostToolCase{"ValueNaN", "render $B $D/in.wav $D/out.wav 0=nan", "", 1,
                     "from 0 to 1, not nan", "", kHostToolKeeps},
        HostToolCase{"ValueInfinite", "render $B $D/in.wav $D/out.wav 0=inf", "", 1,
                     "from 0 to 1, not inf", "", kHostToolKeeps},
        HostToolCase{"WavCutShort", "render $B $D/cut.wav $D/out.wav", "", 1,
                     "its data ends after 12489 of the 48000 frames its header claims", "", kHostToolKeeps},
        HostToolCase{"EightChannels", "render $B $D/eight.wav $D/out.wav", "", 1,
                     "input has 8 channels, more than the 2 of the plug-in's main input bus", "", kHostToolKeeps},
        HostToolCase{"BlockPastTheCap", "render $B $D/in.wav $D/out.wav --block 65537", "", 1,
                     "block size must be from 1 to 65536", "", kHostToolKeeps},
        HostToolCase{"BlockOfAGigaFrame", "render $B $D/in.wav $D/out.wav --block 1000000000", "", 1,
                     "block size must be from 1 to 65536", "", kHostToolKeeps},
        HostToolCase{"WriteFails", "render $B $D/in.wav $D/out.wav", kHostToolFileLimit, 1,
                     "cannot write", "", kHostToolKeeps},
        HostToolCase{"Help", "--help", "", 0, "", "usage: zantrel-host info", kHostToolKeeps},
        HostToolCase{"ShortHelp", "-h", "", 0, "", "zantrel-host render <bundle.vst3>", kHostToolKeeps},
        HostToolCase{"Renders", "render $B $D/in.wav $D/out.wav --block 65536 0=0 8=1", "", 0, "",
                     "channels=2 class=\"Zantrel Vocal Compressor\"", kHostToolReplaces},
        HostToolCase{"StereoOnAMonoPlugin", "render /usr/lib/vst3/ZamComp.vst3 $D/in.wav $D/out.wav", "", 0, "",
                     "channels=1 class=\"ZamComp\" layout=plugin's", kHostToolReplaces}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zantrel::host
