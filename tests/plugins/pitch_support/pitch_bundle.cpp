/*
 * Gives pitch corrector tests what they need to drive the bundle. This covers opening sessions,
 * mapping between the processor's state stream and per-ID parameter values, normalising
 * user-facing settings, rendering mono audio and building steady test tones. State values travel
 * through storedIds(): stream position i holds the parameter with ID storedIds()[i].
 * savedPitchValues reads a state back into a 63-slot array by ID, and pitchState writes such an
 * array out as a stream of a given version.
 */
#include "tests/plugins/pitch_support/pitch_bundle.h"

#include <cmath>
#include <limits>

#include "tests/support/signals.h"

namespace zantrel::test {

namespace {

// Slots indexed by parameter ID; the highest stored ID is 61, so the array runs to ID 62.
constexpr size_t kParamCount = 63;

// How many of storedIds() each state version holds.
size_t storedCount(uint32_t version) { return version == 1 ? 7 : version == 2 ? 22 : 57; }

}  // namespace

BundleSession createPitch() { return createSession(kPitchBundle); }

BundleSession openPitch(double sampleRate, int32_t channels, int32_t maxBlock) {
    return openSession(kPitchBundle, sampleRate, channels, maxBlock);
}

const std::vector<uint32_t>& storedIds() {
    // Built once on first call and shared by every caller; IDs 7..11 and 62 are never stored.
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> out;
        for (uint32_t id = 0; id <= 6; ++id) out.push_back(id);
        for (uint32_t id = 12; id <= 61; ++id) out.push_back(id);
        return out;
    }();
    return ids;
}

std::vector<double> savedPitchValues(host::PluginInstance& plugin) {
    std::vector<double> values(kParamCount, std::numeric_limits<double>::quiet_NaN());
    const auto state = savedState(plugin);
    // Any mismatch leaves every slot NaN, so a test comparing against a real value fails rather
    // than matching zeros.
    if (!state || state->bytes != 460 || state->version != 3 || state->values.size() != 57) return values;
    // IDs missing from the stream then read back as 0.
    for (size_t i = 0; i < kParamCount; ++i) values[i] = 0.0;
    for (size_t i = 0; i < storedIds().size(); ++i) values[storedIds()[i]] = state->values[i];
    return values;
}

Bytes pitchState(const std::vector<double>& values, uint32_t version) {
    std::vector<double> stream;
    // values.at throws if `values` has fewer slots than the highest ID this version keeps.
    for (size_t i = 0; i < storedCount(version); ++i) stream.push_back(values.at(storedIds()[i]));
    return stateStream(version, stream);
}

std::vector<double> pitchDefaultValues() {
    std::vector<double> values(kParamCount, 0.0);
    values[2] = 0.25;
    values[3] = 0.15;
    values[4] = 0.5;
    values[5] = 1.0;
    for (size_t id = 14; id <= 27; ++id) values[id] = 0.5;
    return values;
}

// Linear maps onto 0..1. For example, pitch class 11 gives 1.0, +12 semitones gives 1.0, 440 Hz
// gives 0.5, and MIDI note 60 gives 25/61.
double keyValue(int pitchClass) { return pitchClass / 11.0; }
double transposeValue(int semitones) { return (semitones + 12) / 24.0; }
double referenceValue(double hz) { return (hz - 430.0) / 20.0; }
double slotValue(int midiNote) { return (midiNote - 35) / 61.0; }
std::string rateName(double rate) { return std::to_string(static_cast<int>(rate)); }

std::vector<host::ParamPoint> hardTuning(const std::vector<host::ParamPoint>& more) {
    std::vector<host::ParamPoint> settings = {{3, 0, 0.0}, {2, 0, 0.0}};
    settings.insert(settings.end(), more.begin(), more.end());
    return settings;
}

const std::vector<host::ParamPoint>& fastestHardTune() {
    static const std::vector<host::ParamPoint> settings = {{2, 0, 0.0}, {3, 0, 0.0}, {5, 0, 1.0}};
    return settings;
}

std::vector<float> renderPitchMono(double sampleRate, const std::vector<float>& in, int32_t blockSize,
                                   const std::vector<host::ParamPoint>& settings) {
    BundleSession s = openPitch(sampleRate, 1, blockSize);
    // An open failure gives an empty result, as does a render with no channels.
    if (!s) return {};
    const Channels out = render(*s.plugin, {in}, blockSize, settings);
    return out.empty() ? std::vector<float>{} : out[0];
}

std::vector<float> harmonicTone(double hz, double sampleRate, int frames, double amplitude) {
    std::vector<float> out(static_cast<size_t>(frames));
    const double step = kTwoPi * hz / sampleRate;
    for (int i = 0; i < frames; ++i) {
        // Phase comes from the sample index rather than being accumulated, so it does not drift
        // over long tones. The weights 0.6 + 0.3 + 0.1 sum to 1, which keeps the peak within
        // `amplitude`.
        const double phase = step * i;
        out[static_cast<size_t>(i)] = static_cast<float>(
            amplitude * (0.6 * std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase)));
    }
    return out;
}

}  // namespace zantrel::test
