/*
 * Runs a sox effect over a mono float signal. It writes the signal as raw 32-bit floats into a
 * fresh temporary directory, invokes sox through the shell and reads the raw result back. A result
 * comes back only when sox exits with status 0 and returns exactly as many samples as went in.
 * Once the directory exists, its files and the directory are removed whatever the outcome.
 */
#include "tests/support/sox.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace zantrel::test {

std::optional<std::vector<float>> soxEffect(const std::vector<float>& in, double sampleRate, const std::string& effect) {
    const char* base = std::getenv("TMPDIR");
    std::string dir = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/zantrel-sox-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so it needs the string's own buffer.
    if (mkdtemp(dir.data()) == nullptr) return std::nullopt;
    const std::string input = dir + "/in.f32";
    const std::string output = dir + "/out.f32";
    {
        // Closing the file at the end of this scope flushes it before sox reads it.
        std::ofstream file(input, std::ios::binary);
        file.write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size() * sizeof(float)));
    }
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.0f", sampleRate);
    const std::string raw = std::string(" -t f32 -e floating-point -b 32 -c 1 -r ") + rate + " ";
    const std::string command = "sox -D -V1" + raw + "'" + input + "'" + raw + "'" + output + "' " + effect +
                                " >/dev/null 2>&1";
    std::optional<std::vector<float>> result;
    if (std::system(command.c_str()) == 0) {
        std::ifstream file(output, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A trailing partial float is dropped. A length other than the input's gives nothing.
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::copy(bytes.begin(), bytes.begin() + static_cast<long>(samples.size() * sizeof(float)),
                  reinterpret_cast<char*>(samples.data()));
        if (samples.size() == in.size()) result = std::move(samples);
    }
    std::remove(input.c_str());
    std::remove(output.c_str());
    rmdir(dir.c_str());
    return result;
}

}  // namespace zantrel::test
