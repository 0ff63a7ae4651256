#pragma once
// What every case of the hostile-host battery shares: seeded randomness that
// a failure can replay, opening a row's bundle, the checks every case makes
// (finite output within -8..8, meters only as normalised values, a state
// either whole or untouched), and host objects that misbehave on purpose.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/parameter_changes.h"
#include "tests/support/bundle_session.h"
#include "tests/plugins/hostile/hostile_rows.h"

namespace zantrel::test {

// --- Seeds ------------------------------------------------------------------

// ZANTREL_HOSTILE_SEED (decimal or 0x hex) or a fixed default, so CI runs the
// same cases every time and a failure replays with the seed it prints.
uint64_t hostileSeed();
// A whole-number setting from the environment, or `fallback`.
int hostileCount(const char* variable, int fallback);
// Every case draws from its own generator: seed, bundle and case name.
std::mt19937_64 caseRandom(const HostileRow& row, const char* caseName);
// "seed 0x…, replay with ZANTREL_HOSTILE_SEED=0x…": for failure messages.
std::string replayHint();

// The row's bundle, as the name of a test instantiated over the rows.
std::string rowName(const testing::TestParamInfo<HostileRow>& info);

// --- Sessions and signals ---------------------------------------------------

// Created, main buses at `channels`, set up at `rate` for `maxBlock` frames
// and started; null plugin (and a test failure) when any step refuses.
BundleSession startBundle(const HostileRow& row, double rate, int32_t channels = 2, int32_t maxBlock = 1024);
// A voiced tone with breath noise, about -10 dBFS: what the plug-ins expect.
Channels hostileVoice(double rate, int frames, uint32_t seed);

// --- Checks -----------------------------------------------------------------

testing::AssertionResult saneSamples(const float* samples, int frames);
testing::AssertionResult saneAudio(const Channels& audio);
// Output changes of one block: only the row's meters, each at most once,
// finite and within 0..1.
testing::AssertionResult saneMeters(const HostileRow& row, const std::vector<host::ParamPoint>& changes);
// A state as the processor writes it: the row's version and length, every
// value finite within 0..1.
testing::AssertionResult wellFormedState(const HostileRow& row, const Bytes& bytes);

// What every output block must be: finite within -8..8, or (a bypass that
// passes the raw input) the input of its channel bit for bit.
enum class OutputRule { sane, rawInput };

// Runs `in` block by block through the host, checking every block's output
// by `rule` and its meters; the output lands in `out` when given.
testing::AssertionResult renderSane(const HostileRow& row, host::PluginInstance& plugin, const Channels& in,
                                    int32_t blockSize, const std::vector<host::ParamPoint>& changes = {},
                                    Channels* out = nullptr, OutputRule rule = OutputRule::sane);

// What the host can see of a plug-in's settings: the processor's saved state
// and every value of the controller.
struct Settings {
    Bytes state;
    std::vector<double> controller;
    bool operator==(const Settings&) const = default;
};
Settings settings(const BundleSession& session);
// After an accepted state: the controller shows each stored value.
testing::AssertionResult controllerFollowsState(const HostileRow& row, const BundleSession& session);
// The stored value of parameter `id`, NaN when the state has none.
double storedValue(const HostileRow& row, const Bytes& state, ParamID id);
// A state of the row's layout holding `values` (one per stored ID).
Bytes rowState(const HostileRow& row, const std::vector<double>& values);

// Live heap bytes: the sanitizer allocator's count where one runs, malloc's
// otherwise.
size_t liveHeapBytes();

// The allocations made while `work` ran that are still live when it returns,
// counted and in bytes; -1 for both where no sanitizer allocator reports them
// (release builds).
struct Outliving {
    long allocations = -1;
    long bytes = -1;
};
Outliving allocationsOutliving(const std::function<void()>& work);

// --- Misbehaving host objects ----------------------------------------------

// A parameter queue that keeps its points exactly as given: unsorted, with
// repeated or negative offsets, and optionally refusing to read one of them.
class RawQueue : public host::RefCounted<Steinberg::Vst::IParamValueQueue> {
public:
    RawQueue(ParamID id, std::vector<host::ParamPoint> points, int32_t unreadable = -1)
        : id_(id), points_(std::move(points)), unreadable_(unreadable) {}
    ParamID getParameterId() override { return id_; }
    Steinberg::int32 getPointCount() override { return static_cast<Steinberg::int32>(points_.size()); }
    Steinberg::tresult getPoint(Steinberg::int32 index, Steinberg::int32& offset, double& value) override;
    Steinberg::tresult addPoint(Steinberg::int32, double, Steinberg::int32& index) override {
        index = -1;
        return Steinberg::kResultFalse;
    }

private:
    ParamID id_;
    std::vector<host::ParamPoint> points_;
    int32_t unreadable_;
};

// A list of queues that may repeat an ID, hold null entries, or claim more
// queues than it has.
class RawChanges : public host::RefCounted<Steinberg::Vst::IParameterChanges> {
public:
    ~RawChanges() override;
    // Takes over the caller's reference; null adds a missing queue.
    void add(Steinberg::Vst::IParamValueQueue* queue) { queues_.push_back(queue); }
    void claimExtra(int32_t extra) { extra_ = extra; }

    Steinberg::int32 getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* addParameterData(const ParamID&, Steinberg::int32& index) override {
        index = -1;
        return nullptr;
    }

private:
    std::vector<Steinberg::Vst::IParamValueQueue*> queues_;
    int32_t extra_ = 0;
};

// A byte stream that behaves as sloppy host streams do: it reads and writes
// at most `chunk` bytes per call, takes only `writeLimit` bytes in all, may
// answer every call with `result`, and may claim `overReport` bytes more
// than it moved.
class HostileStream : public host::RefCounted<Steinberg::IBStream> {
public:
    explicit HostileStream(Bytes bytes = {}) : bytes_(std::move(bytes)) {}
    int32_t chunk = 0;  // 0: no limit
    size_t writeLimit = SIZE_MAX;
    Steinberg::tresult result = Steinberg::kResultOk;
    int32_t overReport = 0;

    Steinberg::tresult read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult tell(Steinberg::int64* pos) override;
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    size_t pos_ = 0;
};

}  // namespace zantrel::test
