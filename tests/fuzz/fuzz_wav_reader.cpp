// Fuzzes the host's sound-file reader with any bytes as a file: it either
// refuses with a reason or returns channels of one length.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "host/audio_file.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("zantrel-fuzz.wav", MFD_CLOEXEC);
    ZANTREL_FUZZ_CHECK(fd >= 0, "memfd_create failed");
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        ZANTREL_FUZZ_CHECK(n > 0, "write failed");
        written += static_cast<size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::string error;
    const auto audio = zantrel::host::readAudioFile(path, error);
    close(fd);
    if (!audio) {
        ZANTREL_FUZZ_CHECK(!error.empty(), "refused without a reason");
        return 0;
    }
    for (const auto& channel : audio->channels) {
        ZANTREL_FUZZ_CHECK(channel.size() == audio->frames(), "channels of %zu and %zu frames", channel.size(),
                           audio->frames());
    }
    return 0;
}
