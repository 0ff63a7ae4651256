// A real third-party host must accept our bundles: Ardour's VST 3 scanner
// loads each bundle and writes what it found into its cache. Its exit code
// says nothing (it is 0 even when loading fails), so the verdict is the cache
// file: present, fresh by Ardour's own rule, and naming the processor class
// with the name, vendor, category and class ID our host reads from the factory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "host/factory_listing.h"
#include "host/module.h"

namespace zantrel::host {
namespace {

namespace fs = std::filesystem;

const char* const kScanner = "/usr/lib/ardour7/ardour-vst3-scanner";
const char* const kScannerLibs = "/usr/lib/ardour7";

struct Expected {
    std::string name;
    std::string vendor;
    std::string subCategories;  // Ardour stores them as "category"
    std::string uid;
};

// What our host reads from the bundle's first audio module class.
std::optional<Expected> readExpected(const std::string& bundle, std::string& error) {
    auto module = Module::load(bundle, error);
    if (!module) return std::nullopt;
    const FactoryListing listing = listFactory(module->factory());
    const int index = listing.find(kVstAudioEffectClass);
    if (index < 0) {
        error = "no audio module class";
        return std::nullopt;
    }
    const ClassEntry& c = listing.classes[static_cast<size_t>(index)];
    return Expected{c.name, c.vendor, c.subCategories, c.cidHex};
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string unescapeXml(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
            text.replace(at, std::strlen(from), to);
        }
    }
    return text;
}

// The value of attribute `key` inside the element text `element`.
std::string attribute(const std::string& element, const std::string& key) {
    const std::string marker = " " + key + "=\"";
    const size_t start = element.find(marker);
    if (start == std::string::npos) return {};
    const size_t from = start + marker.size();
    const size_t end = element.find('"', from);
    return end == std::string::npos ? std::string{} : unescapeXml(element.substr(from, end - from));
}

// Every <VST3Info .../> element of a cache file.
std::vector<std::string> infoElements(const std::string& xml) {
    std::vector<std::string> out;
    for (size_t at = xml.find("<VST3Info "); at != std::string::npos; at = xml.find("<VST3Info ", at + 1)) {
        out.push_back(xml.substr(at, xml.find('>', at) - at));
    }
    return out;
}

int64_t mtimeSeconds(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtim.tv_sec) : -1;
}

// Runs the scanner over the bundles with its own cache folder and waits
// until it exits, or, once every bundle has a complete cache file, gives it
// a second more and then stops it: preloaded with the address sanitizer's
// runtime (needed to load sanitized bundles) it can hang in its exit handlers.
void runScanner(const std::vector<fs::path>& bundles, const fs::path& cache, const fs::path& log,
                const fs::path& cacheDir) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        if (key != "XDG_CACHE_HOME" && key != "LD_LIBRARY_PATH" && key != "LD_PRELOAD" && key != "ASAN_OPTIONS") {
            env.push_back(entry);
        }
    }
    env.push_back("XDG_CACHE_HOME=" + cache.string());
    env.push_back(std::string("LD_LIBRARY_PATH=") + kScannerLibs);
#ifdef ZANTREL_ASAN_RUNTIME
    env.push_back("LD_PRELOAD=" ZANTREL_ASAN_RUNTIME);
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    std::vector<std::string> args = {kScanner};
    for (const fs::path& b : bundles) args.push_back(b.string());
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> out;
        for (std::string& s : strings) out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    };
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kScanner, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << "cannot start " << kScanner;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::optional<Clock::time_point> completeSince;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return;  // its exit code is no verdict
        size_t complete = 0;
        if (fs::is_directory(cacheDir)) {
            for (const auto& entry : fs::directory_iterator(cacheDir)) {
                complete += readFile(entry.path()).find("</VST3Cache>") != std::string::npos;
            }
        }
        const auto now = Clock::now();
        if (complete >= bundles.size() && !completeSince) completeSince = now;
        if (now > deadline || (completeSince && now - *completeSince > std::chrono::seconds(1))) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Scans copies of the bundles (so their libraries can be dated back without
// touching the originals) in one scanner run with a fresh cache folder, then
// checks each bundle's cache file.
void expectScannerAccepts(const std::vector<std::string>& bundles, const std::string& requiredVendor,
                          const std::string& label) {
    const fs::path scratch = fs::absolute(fs::path(testing::TempDir()) /
                                          ("ardour-scan-" + std::to_string(::getpid()) + "-" + label));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "cache");
    const fs::path cacheDir = scratch / "cache" / "ardour7" / "vst";
    const fs::path log = scratch / "scan.log";

    std::vector<Expected> expected;
    std::vector<fs::path> copies;
    for (const std::string& bundle : bundles) {
        std::string error;
        const auto e = readExpected(bundle, error);
        ASSERT_TRUE(e) << "our host cannot read " << bundle << ": " << error;
        if (!requiredVendor.empty()) {
            EXPECT_EQ(e->vendor, requiredVendor) << bundle;
        }
        expected.push_back(*e);
        const fs::path copy = scratch / "bundles" / fs::path(bundle).filename();
        fs::create_directories(copy.parent_path());
        fs::copy(bundle, copy, fs::copy_options::recursive);
        // Ardour trusts a cache only when the library is older by whole seconds.
        fs::last_write_time(bundleLibraryPath(copy.string()),
                            fs::file_time_type::clock::now() - std::chrono::seconds(10));
        copies.push_back(copy);
    }
    runScanner(copies, scratch / "cache", log, cacheDir);

    std::vector<std::string> caches;
    std::vector<fs::path> cachePaths;
    if (fs::is_directory(cacheDir)) {
        for (const auto& entry : fs::directory_iterator(cacheDir)) {
            cachePaths.push_back(entry.path());
            caches.push_back(readFile(entry.path()));
        }
    }
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(bundles[i]);
        const std::string library = bundleLibraryPath(copies[i].string());
        size_t which = caches.size();
        for (size_t c = 0; c < caches.size(); ++c) {
            if (caches[c].find("module=\"" + library + "\"") != std::string::npos) which = c;
        }
        ASSERT_LT(which, caches.size()) << "no cache file for " << library << "; scanner output:\n" << readFile(log);
        const std::string& xml = caches[which];
        EXPECT_GT(mtimeSeconds(cachePaths[which]), mtimeSeconds(library)) << "cache would be judged stale";
        bool found = false;
        for (const std::string& info : infoElements(xml)) {
            if (attribute(info, "uid") != expected[i].uid) continue;
            found = true;
            EXPECT_EQ(attribute(info, "name"), expected[i].name);
            EXPECT_EQ(attribute(info, "vendor"), expected[i].vendor);
            EXPECT_EQ(attribute(info, "category"), expected[i].subCategories);
        }
        EXPECT_TRUE(found) << "no class " << expected[i].uid << " in\n" << xml;
    }
    if (!testing::Test::HasFailure()) fs::remove_all(scratch);
}

TEST(ArdourScanner, HarnessAcceptsAThirdPartyBundle) {
    ASSERT_TRUE(fs::exists(kScanner)) << "Debian's ardour package is needed";
    expectScannerAccepts({"/usr/lib/vst3/ZamEQ2.vst3"}, "Damien Zammit", "zam");
}

TEST(ArdourScanner, AcceptsEveryBuiltBundle) {
    ASSERT_TRUE(fs::exists(kScanner)) << "Debian's ardour package is needed";
    std::vector<std::string> bundles;
    if (fs::is_directory(ZANTREL_VST3_DIR)) {
        for (const auto& entry : fs::directory_iterator(ZANTREL_VST3_DIR)) {
            if (entry.path().extension() == ".vst3") bundles.push_back(entry.path().string());
        }
    }
    std::sort(bundles.begin(), bundles.end());
    // The test builds after every bundle, so an empty folder means a broken build.
    ASSERT_EQ(bundles.size(), 12u) << "bundles in " << ZANTREL_VST3_DIR;
    // What Ardour must find for the pitch corrector, beside the effects.
    std::string error;
    const auto pitch = readExpected(std::string(ZANTREL_VST3_DIR) + "/ZantrelPitchCorrector.vst3", error);
    ASSERT_TRUE(pitch) << error;
    EXPECT_EQ(pitch->name, "Zantrel Pitch Corrector");
    EXPECT_EQ(pitch->subCategories, "Fx|Pitch Shift");
    EXPECT_EQ(pitch->uid, "82084FA4EAA94B778C652517F66DA521");
    expectScannerAccepts(bundles, "Orvelle Media", "ours");
}

}  // namespace
}  // namespace zantrel::host
