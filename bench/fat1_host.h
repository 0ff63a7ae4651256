#pragma once
// x42's fat1 pitch corrector (Debian's x42-plugins, an LV2 plug-in) in a
// minimal LV2 host made with lilv: one instance at one rate, every control at
// its default unless set, fed one mono channel block by block.

#include <lilv/lilv.h>

#include <memory>
#include <string>
#include <vector>

namespace zantrel::bench {

class Fat1 {
public:
    explicit Fat1(double sampleRate);
    ~Fat1();
    Fat1(const Fat1&) = delete;
    Fat1& operator=(const Fat1&) = delete;

    // Empty when the instance runs; otherwise why not.
    const std::string& error() const { return error_; }
    // A control port by its symbol; false when there is none.
    bool setControl(const char* symbol, float value);
    // Ports m00..m11: the pitch classes C..B allowed as targets.
    void setNotes(const float (&allowed)[12]);
    // Activates on first use.
    void run(const float* in, float* out, int frames);
    // The latency the plug-in reports, in frames (after a run).
    int latency() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::string error_;
};

}  // namespace zantrel::bench
