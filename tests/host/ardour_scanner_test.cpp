// A real third-party host must accept our bundles: Ardour's VST 3 scanner
// loads each bundle and writes what it found into its cache. Its exit code
// says nothing (it is 0 even when loading fails), so the verdict is the cache
// file: present, fresh by Ardour's own rule, and naming the processor class
// with the name, vendor, category and class ID our host reads from the factory.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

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

// Scans a copy of the bundle (so its library can be dated back without
// touching the original) with a fresh cache folder and checks the cache.
void expectScannerAccepts(const std::string& bundle, const std::string& requiredVendor) {
    SCOPED_TRACE(bundle);
    std::string error;
    const auto expected = readExpected(bundle, error);
    ASSERT_TRUE(expected) << "our host cannot read " << bundle << ": " << error;
    if (!requiredVendor.empty()) {
        EXPECT_EQ(expected->vendor, requiredVendor);
    }

    const fs::path name = fs::path(bundle).filename();
    const fs::path scratch = fs::absolute(fs::path(testing::TempDir()) /
                                          ("ardour-scan-" + std::to_string(::getpid()) + "-" + name.stem().string()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "cache");
    const fs::path copy = scratch / "bundles" / name;
    fs::create_directories(copy.parent_path());
    fs::copy(bundle, copy, fs::copy_options::recursive);
    const fs::path library = bundleLibraryPath(copy.string());
    // Ardour trusts a cache only when the library is older by whole seconds.
    fs::last_write_time(library, fs::file_time_type::clock::now() - std::chrono::seconds(10));

    const fs::path log = scratch / "scan.log";
    const std::string command = "env XDG_CACHE_HOME='" + (scratch / "cache").string() + "' LD_LIBRARY_PATH=" +
                                kScannerLibs + " timeout 60 " + kScanner + " '" + copy.string() + "' >'" +
                                log.string() + "' 2>&1";
    std::system(command.c_str());  // its exit code is no verdict

    const fs::path cacheDir = scratch / "cache" / "ardour7" / "vst";
    std::vector<fs::path> caches;
    if (fs::is_directory(cacheDir)) {
        for (const auto& entry : fs::directory_iterator(cacheDir)) {
            if (entry.path().extension() == ".v3i") caches.push_back(entry.path());
        }
    }
    ASSERT_EQ(caches.size(), 1u) << "scanner output:\n" << readFile(log);
    const std::string xml = readFile(caches[0]);
    EXPECT_NE(xml.find("module=\"" + library.string() + "\""), std::string::npos) << xml;
    EXPECT_GT(mtimeSeconds(caches[0]), mtimeSeconds(library)) << "cache would be judged stale";

    bool found = false;
    for (const std::string& info : infoElements(xml)) {
        if (attribute(info, "uid") != expected->uid) continue;
        found = true;
        EXPECT_EQ(attribute(info, "name"), expected->name);
        EXPECT_EQ(attribute(info, "vendor"), expected->vendor);
        EXPECT_EQ(attribute(info, "category"), expected->subCategories);
    }
    EXPECT_TRUE(found) << "no class " << expected->uid << " in\n" << xml << "\nscanner output:\n" << readFile(log);
    if (!testing::Test::HasFailure()) fs::remove_all(scratch);
}

TEST(ArdourScanner, HarnessAcceptsAThirdPartyBundle) {
    ASSERT_TRUE(fs::exists(kScanner)) << "Debian's ardour package is needed";
    expectScannerAccepts("/usr/lib/vst3/ZamEQ2.vst3", "Damien Zammit");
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
    if (bundles.empty()) GTEST_SKIP() << "no bundles in " << ZANTREL_VST3_DIR;
    for (const std::string& bundle : bundles) expectScannerAccepts(bundle, "Orvelle Media");
}

}  // namespace
}  // namespace zantrel::host
