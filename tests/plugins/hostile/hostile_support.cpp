/*
 * Test support for hostile plug-in cases, in four groups. Environment settings and hashed names
 * give each bundle and case its own replayable random generator. Sessions are opened and started,
 * and audio, meter and state checks return gtest AssertionResults whose messages name the failing
 * sample, ID or block. Heap counters watch allocations through sanitizer hooks while a piece of
 * work runs. Queue, change-list and stream objects hand the plug-in malformed input. States share
 * one layout: a 4-byte version followed by one 8-byte double per stored ID, so three IDs take 4 +
 * 24 = 28 bytes and value i sits at offset 4 + 8·i.
 */
#include "tests/plugins/hostile/hostile_support.h"

#include <malloc.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtimes' own count; GCC ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// Lets allocationsOutliving see every malloc and free the sanitizer allocator performs; the
// install call answers nonzero on success.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#define ZANTREL_SANITIZER_HEAP 1
#endif

#include "tests/support/signals.h"

namespace zantrel::test {

using namespace Steinberg;
using namespace Steinberg::Vst;
using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

namespace {

// Seed used whenever ZANTREL_HOSTILE_SEED is unset or empty, so runs without it draw the same
// cases.
constexpr uint64_t kDefaultSeed = 0x5EED0020;
// Largest sample magnitude saneSamples lets through; anything beyond it, or not finite, fails the
// block.
constexpr double kLimit = 8.0;

// Folds each byte in by xor, then a multiply, so names that differ in one character land far
// apart.
uint64_t fnv1a(const char* text, uint64_t hash = 1469598103934665603ull) {
    for (; *text != 0; ++text) hash = (hash ^ static_cast<unsigned char>(*text)) * 1099511628211ull;
    return hash;
}

// SplitMix64's finaliser: spreads nearby inputs over the whole range.
uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

// The static lambda reads the environment once per process, so every generator in the run shares
// the seed replayHint prints, even if the variable changes later.
uint64_t hostileSeed() {
    static const uint64_t seed = [] {
        const char* text = std::getenv("ZANTREL_HOSTILE_SEED");
        if (text == nullptr || *text == 0) return kDefaultSeed;
        return static_cast<uint64_t>(std::strtoull(text, nullptr, 0));
    }();
    return seed;
}

// Only values from 1 to INT_MAX count: "0", negatives and text that strtol cannot read (which
// gives 0) all fall back, e.g. "abc" yields `fallback`.
int hostileCount(const char* variable, int fallback) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == 0) return fallback;
    const long value = std::strtol(text, nullptr, 10);
    return value > 0 && value <= std::numeric_limits<int>::max() ? static_cast<int>(value) : fallback;
}

// Seed, bundle hash and case-name hash are mixed in layers, so two cases of one bundle, or one
// case of two bundles, get unrelated streams, while the same seed always repeats them.
std::mt19937_64 caseRandom(const HostileRow& row, const char* caseName) {
    return std::mt19937_64(mix(hostileSeed() ^ mix(fnv1a(row.bundle) ^ mix(fnv1a(caseName)))));
}

std::string replayHint() {
    char text[96];
    std::snprintf(text, sizeof text, "seed 0x%" PRIx64 " (replay with ZANTREL_HOSTILE_SEED=0x%" PRIx64 ")",
                  hostileSeed(), hostileSeed());
    return text;
}

std::string rowName(const testing::TestParamInfo<HostileRow>& info) { return info.param.bundle; }

// All three steps run even after one refuses, so the failure message reports each outcome;
// resetting the plugin makes the returned session test false for ASSERT_TRUE(s).
BundleSession startBundle(const HostileRow& row, double rate, int32_t channels, int32_t maxBlock) {
    BundleSession s = createSession(row.bundle);
    if (!s) return s;
    const bool arranged = s->setMainChannels(channels);
    const tresult setup = s->setupProcessing(rate, maxBlock);
    const bool started = s->start();
    if (!arranged || setup != kResultOk || !started) {
        ADD_FAILURE() << row.bundle << ": arranged " << arranged << ", set-up " << setup << ", started " << started;
        s.plugin.reset();
    }
    return s;
}

// Six harmonics of a 196 Hz pitch with a 1% vibrato at 5.5 Hz, harmonic h at amplitude 1/(3h),
// plus the noise; the right channel is the left scaled by 0.7.
Channels hostileVoice(double rate, int frames, uint32_t seed) {
    Channels out(2, std::vector<float>(static_cast<size_t>(frames)));
    const std::vector<float> breath = noise(frames, seed, 0.03);
    for (int n = 0; n < frames; ++n) {
        const double t = n / rate;
        const double f0 = 196.0 * (1.0 + 0.01 * std::sin(kTwoPi * 5.5 * t));
        double v = 0.0;
        for (int h = 1; h <= 6; ++h) v += std::sin(kTwoPi * f0 * h * t) / (h * 3.0);
        const double x = v + breath[static_cast<size_t>(n)];
        out[0][static_cast<size_t>(n)] = static_cast<float>(x);
        out[1][static_cast<size_t>(n)] = static_cast<float>(0.7 * x);
    }
    return out;
}

AssertionResult saneSamples(const float* samples, int frames) {
    for (int i = 0; i < frames; ++i) {
        const float x = samples[i];
        if (!std::isfinite(x) || std::fabs(x) > kLimit) return AssertionFailure() << "sample " << i << " is " << x;
    }
    return AssertionSuccess();
}

namespace {
// Compares raw bit patterns, so a NaN passed through unchanged matches and -0.0 does not match
// 0.0.
AssertionResult sameBits(const float* expected, const float* samples, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (std::memcmp(&expected[i], &samples[i], sizeof(float)) != 0) {
            return AssertionFailure() << "sample " << i << " is " << samples[i] << ", not the input " << expected[i];
        }
    }
    return AssertionSuccess();
}
}  // namespace

AssertionResult saneAudio(const Channels& audio) {
    for (size_t c = 0; c < audio.size(); ++c) {
        AssertionResult r = saneSamples(audio[c].data(), static_cast<int>(audio[c].size()));
        if (!r) return r << " on channel " << c;
    }
    return AssertionSuccess();
}

// The set catches an ID reported twice within one block's change list.
AssertionResult saneMeters(const HostileRow& row, const std::vector<host::ParamPoint>& changes) {
    std::set<ParamID> seen;
    for (const host::ParamPoint& p : changes) {
        if (std::find(row.meterIds.begin(), row.meterIds.end(), p.id) == row.meterIds.end()) {
            return AssertionFailure() << "output change for ID " << p.id << ", which is no meter";
        }
        if (!seen.insert(p.id).second) return AssertionFailure() << "meter " << p.id << " sent twice in one block";
        if (!std::isfinite(p.value) || p.value < 0.0 || p.value > 1.0) {
            return AssertionFailure() << "meter " << p.id << " sent " << p.value;
        }
    }
    return AssertionSuccess();
}

// Checks the exact length first, so the header and value reads below never run past the end of
// `bytes`.
AssertionResult wellFormedState(const HostileRow& row, const Bytes& bytes) {
    if (bytes.size() != row.stateBytes) return AssertionFailure() << "state of " << bytes.size() << " bytes";
    uint32_t version = 0;
    std::memcpy(&version, bytes.data(), 4);
    if (version != row.stateVersion) return AssertionFailure() << "state version " << version;
    for (size_t i = 0; i < row.stateIds.size(); ++i) {
        double v = 0.0;
        std::memcpy(&v, bytes.data() + 4 + 8 * i, 8);
        if (!std::isfinite(v) || v < 0.0 || v > 1.0) {
            return AssertionFailure() << "stored value of ID " << row.stateIds[i] << " is " << v;
        }
    }
    return AssertionSuccess();
}

// The input is cut into blocks of `blockSize` with a shorter last one (300 frames at 128 gives
// 128, 128, 44), and `changes` go only with the first block. The output channel count comes from
// the plug-in's bus, and under rawInput inPtrs.at throws std::out_of_range if there are more
// output than input channels. `out` is written only when every block passes.
AssertionResult renderSane(const HostileRow& row, host::PluginInstance& plugin, const Channels& in,
                           int32_t blockSize, const std::vector<host::ParamPoint>& changes, Channels* out,
                           OutputRule rule) {
    const int32_t outChannels = plugin.busChannels(kOutput, 0);
    const size_t frames = in.empty() ? 0 : in[0].size();
    Channels result(static_cast<size_t>(outChannels), std::vector<float>(frames, 0.0f));
    std::vector<const float*> inPtrs(in.size());
    std::vector<float*> outPtrs(result.size());
    for (size_t pos = 0; pos < frames; pos += static_cast<size_t>(blockSize)) {
        const auto n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(blockSize), frames - pos));
        for (size_t c = 0; c < in.size(); ++c) inPtrs[c] = in[c].data() + pos;
        for (size_t c = 0; c < result.size(); ++c) outPtrs[c] = result[c].data() + pos;
        static const std::vector<host::ParamPoint> none;
        const tresult r = plugin.processBlock(inPtrs.data(), outPtrs.data(), n, pos == 0 ? changes : none);
        if (r != kResultOk) return AssertionFailure() << "block at " << pos << " answered " << r;
        for (size_t c = 0; c < result.size(); ++c) {
            AssertionResult sane = rule == OutputRule::sane ? saneSamples(outPtrs[c], n)
                                                            : sameBits(inPtrs.at(c), outPtrs[c], n);
            if (!sane) return sane << " of channel " << c << " in the block at " << pos;
        }
        AssertionResult meters = saneMeters(row, plugin.outputChanges());
        if (!meters) return meters << " in the block at " << pos;
    }
    if (out != nullptr) *out = std::move(result);
    return AssertionSuccess();
}

// A failed save becomes an empty state, so two failed saves compare equal.
Settings settings(const BundleSession& session) {
    Settings s;
    s.state = session->saveState().value_or(Bytes{});
    s.controller = session.controllerValues();
    return s;
}

// Skips an entry whose 8 bytes lie beyond a cut state, so IDs missing from the row and values cut
// off both give NaN.
double storedValue(const HostileRow& row, const Bytes& state, ParamID id) {
    for (size_t i = 0; i < row.stateIds.size(); ++i) {
        if (row.stateIds[i] != id || state.size() < 4 + 8 * (i + 1)) continue;
        double v = 0.0;
        std::memcpy(&v, state.data() + 4 + 8 * i, 8);
        return v;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// Exact equality: the controller must show the stored double unchanged, not merely close to it.
AssertionResult controllerFollowsState(const HostileRow& row, const BundleSession& session) {
    const Bytes state = session->saveState().value_or(Bytes{});
    for (const host::ParameterDescription& p : session->parameters()) {
        const double stored = storedValue(row, state, p.id);
        if (std::isnan(stored)) continue;  // meters are not stored
        const double shown = session.controllerValue(p.id);
        if (shown != stored) {
            return AssertionFailure() << "controller shows " << shown << " for ID " << p.id << ", the state holds "
                                      << stored;
        }
    }
    return AssertionSuccess();
}

Bytes rowState(const HostileRow& row, const std::vector<double>& values) {
    Bytes bytes(4 + 8 * values.size());
    std::memcpy(bytes.data(), &row.stateVersion, 4);
    for (size_t i = 0; i < values.size(); ++i) std::memcpy(bytes.data() + 4 + 8 * i, &values[i], 8);
    return bytes;
}

#ifdef ZANTREL_SANITIZER_HEAP
namespace {
// The allocations of the work being watched: the sanitizer calls the hooks
// from inside its allocator, so they touch nothing but these.
constexpr size_t kWatchedMax = 1 << 16;
// Live allocations recorded while watching, with their sizes at the same index in watchedBytes;
// beyond kWatchedMax only watchedOverflow is counted.
const volatile void* watched[kWatchedMax];
size_t watchedBytes[kWatchedMax];
size_t watchedCount = 0;
size_t watchedOverflow = 0;
bool watching = false;

// Does nothing outside allocationsOutliving's window, so allocations made elsewhere are never
// recorded.
void onWatchedMalloc(const volatile void* p, size_t bytes) {
    if (!watching) return;
    if (watchedCount < kWatchedMax) {
        watchedBytes[watchedCount] = bytes;
        watched[watchedCount++] = p;
    } else {
        ++watchedOverflow;
    }
}

// Searches newest first and fills the freed slot with the last entry, keeping the arrays packed;
// frees of unrecorded pointers change nothing.
void onWatchedFree(const volatile void* p) {
    if (!watching) return;
    for (size_t i = watchedCount; i-- > 0;) {
        if (watched[i] == p) {
            --watchedCount;
            watched[i] = watched[watchedCount];
            watchedBytes[i] = watchedBytes[watchedCount];
            return;
        }
    }
}
}  // namespace
#endif

// Hooks are installed once per process. Overflowed allocations add to the count but carry no size,
// so `bytes` covers only the recorded ones. Without hooks the work still runs, and the default
// {-1, -1} is returned.
Outliving allocationsOutliving(const std::function<void()>& work) {
#ifdef ZANTREL_SANITIZER_HEAP
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onWatchedMalloc, onWatchedFree) != 0;
    if (installed) {
        watchedCount = watchedOverflow = 0;
        watching = true;
        work();
        watching = false;
        Outliving out{static_cast<long>(watchedCount + watchedOverflow), 0};
        for (size_t i = 0; i < watchedCount; ++i) out.bytes += static_cast<long>(watchedBytes[i]);
        return out;
    }
#endif
    work();
    return {};
}

size_t liveHeapBytes() {
#ifdef ZANTREL_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// The default unreadable_ of -1 never equals a valid index, so by default every point reads.
tresult RawQueue::getPoint(int32 index, int32& offset, double& value) {
    if (index < 0 || index >= getPointCount() || index == unreadable_) return kResultFalse;
    offset = points_[static_cast<size_t>(index)].offset;
    value = points_[static_cast<size_t>(index)].value;
    return kResultOk;
}

// Releases the references add() took over; null entries hold none.
RawChanges::~RawChanges() {
    for (IParamValueQueue* q : queues_) {
        if (q != nullptr) q->release();
    }
}

// extra_ inflates the count, but getParameterData answers null for those indices, so claimed
// extras read as missing queues.
int32 RawChanges::getParameterCount() { return static_cast<int32>(queues_.size()) + extra_; }

IParamValueQueue* RawChanges::getParameterData(int32 index) {
    if (index < 0 || index >= static_cast<int32>(queues_.size())) return nullptr;
    return queues_[static_cast<size_t>(index)];
}

// Bytes are copied and the position advances even when `result` is a failure code, and the
// reported count is the moved count plus overReport, e.g. 8 moved with overReport -3 reports 5.
tresult HostileStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    size_t n = std::min(static_cast<size_t>(std::max(numBytes, 0)), bytes_.size() - pos_);
    if (chunk > 0) n = std::min(n, static_cast<size_t>(chunk));
    if (n > 0) std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    if (numBytesRead != nullptr) *numBytesRead = static_cast<int32>(n) + overReport;
    return result;
}

// `bytes_` grows as writes land past its end, and the nested min keeps the room left from wrapping
// once pos_ passes writeLimit: limit 6, pos 4 and a request of 8 write 2 bytes.
tresult HostileStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    size_t n = static_cast<size_t>(std::max(numBytes, 0));
    if (chunk > 0) n = std::min(n, static_cast<size_t>(chunk));
    n = std::min(n, writeLimit - std::min(writeLimit, pos_));
    if (bytes_.size() < pos_ + n) bytes_.resize(pos_ + n);
    if (n > 0) std::memcpy(bytes_.data() + pos_, buffer, n);
    pos_ += n;
    if (numBytesWritten != nullptr) *numBytesWritten = static_cast<int32>(n) + overReport;
    return result;
}

// Any mode other than current or end seeks from the start, and the target is clamped into 0..size,
// so seeks past either end stop at the boundary.
tresult HostileStream::seek(int64 pos, int32 mode, int64* where) {
    const int64 base = mode == kIBSeekCur ? static_cast<int64>(pos_)
                       : mode == kIBSeekEnd ? static_cast<int64>(bytes_.size()) : 0;
    pos_ = static_cast<size_t>(std::clamp<int64>(base + pos, 0, static_cast<int64>(bytes_.size())));
    if (where != nullptr) *where = static_cast<int64>(pos_);
    return result;
}

// A null target is refused with kInvalidArgument; otherwise the configured `result` is returned
// like every other call.
tresult HostileStream::tell(int64* pos) {
    if (pos == nullptr) return kInvalidArgument;
    *pos = static_cast<int64>(pos_);
    return result;
}

}  // namespace zantrel::test
