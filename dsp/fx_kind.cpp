/*
 * Gives each effect kind its constant control table and converts control values between their
 * plain range and 0..1. fxSpec returns a reference to a function-local static table, so every
 * caller shares one copy built on first use. fxNormalize and fxDenormalize read a row's min, max
 * and logarithmic fields and choose a linear or logarithmic curve from them. For a row with
 * logarithmic 0, normalising and then denormalising an in-range value gives it back up to
 * rounding.
 */
#include "dsp/fx_kind.h"

#include <algorithm>
#include <cmath>

namespace zantrel {

namespace {
// Values for a row's logarithmic field; only 1 (log) selects the curve in fxNormalize and
// fxDenormalize.
constexpr uint8_t lin = 0;
constexpr uint8_t log = 1;
}  // namespace

// C++ initialises each static table once, even under concurrent first calls, and the returned
// reference lasts for the whole program.
const FxSpec& fxSpec(FxKind kind) {
    // Row fields are title, unit, min, max, default, curve and steps; the count, here 8, must
    // equal the rows listed, and rows past it are value-initialised to zero with null titles.
    static const FxSpec reverb{"Vocal Reverb", "SPACE / DECAY / TONE", 8, {{
        {"Predelay", "ms", 0, 120, 24, lin, 0},
        {"Room size", "%", 0, 100, 55, lin, 0},
        {"Decay", "s", 0.25, 8, 2.2, lin, 0},
        {"Damping", "Hz", 1000, 16000, 7500, log, 0},
        {"Diffusion", "%", 0, 100, 70, lin, 0},
        {"Width", "%", 0, 100, 85, lin, 0},
        {"Mix", "%", 0, 100, 28, lin, 0},
        {"Output", "dB", -18, 18, 0, lin, 0},
    }}};
    static const FxSpec autoKey{"AutoKey", "LIVE KEY AND SCALE ANALYSIS", 7, {{
        {"Low focus", "Hz", 60, 300, 80, log, 0},
        {"High focus", "Hz", 800, 5000, 2400, log, 0},
        {"Gate", "dBFS", -72, -18, -52, lin, 0},
        {"A4 tuning", "Hz", 430, 450, 440, lin, 0},
        {"Smoothing", "s", 0.2, 8, 2.5, lin, 0},
        {"Mode bias", "%", -100, 100, 0, lin, 0},
        {"Hold key", "", 0, 1, 0, lin, 1},
    }}};
    // Key has 11 steps, so it takes the 12 integers 0..11; Voice A and Voice B have 14 steps over
    // -7..7, which is 15 integers.
    static const FxSpec harmony{"Harmony", "TWO KEY-AWARE VOCAL PARTS", 9, {{
        {"Key", "", 0, 11, 0, lin, 11},
        {"Scale", "", 0, 2, 1, lin, 2},
        {"Voice A", "steps", -7, 7, 2, lin, 14},
        {"Voice B", "steps", -7, 7, 4, lin, 14},
        {"A level", "dB", -24, 6, -7, lin, 0},
        {"B level", "dB", -24, 6, -10, lin, 0},
        {"Width", "%", 0, 100, 80, lin, 0},
        {"Mix", "%", 0, 100, 50, lin, 0},
        {"Output", "dB", -18, 18, 0, lin, 0},
    }}};
    // Carrier has 48 steps, so it takes every integer MIDI note from 36 to 84.
    static const FxSpec vocoder{"Vocoder", "TWELVE BAND VOICE SYNTHESIS", 9, {{
        {"Carrier", "MIDI", 36, 84, 48, lin, 48},
        {"Attack", "ms", 1, 100, 12, lin, 0},
        {"Release", "ms", 10, 500, 110, lin, 0},
        {"Brightness", "%", 0, 100, 55, lin, 0},
        {"Noise", "%", 0, 100, 15, lin, 0},
        {"Gate", "dBFS", -72, -18, -54, lin, 0},
        {"Width", "%", 0, 100, 70, lin, 0},
        {"Mix", "%", 0, 100, 75, lin, 0},
        {"Output", "dB", -18, 18, 0, lin, 0},
    }}};
    static const FxSpec deEsser{"De-Esser", "SIBILANCE DETECTOR / SPLIT BAND", 9, {{
        {"Frequency", "Hz", 2000, 12000, 5800, log, 0},
        {"Threshold", "dBFS", -60, 0, -30, lin, 0},
        {"Ratio", ":1", 1, 12, 5, lin, 0},
        {"Max cut", "dB", 0, 30, 14, lin, 0},
        {"Attack", "ms", 0.1, 30, 2, lin, 0},
        {"Release", "ms", 10, 350, 90, lin, 0},
        {"Listen", "", 0, 1, 0, lin, 1},
        {"Mix", "%", 0, 100, 100, lin, 0},
        {"Output", "dB", -18, 18, 0, lin, 0},
    }}};
    static const FxSpec compressor{"Vocal Compressor", "DYNAMICS / TIMING / PARALLEL", 9, {{
        {"Threshold", "dBFS", -60, 0, -22, lin, 0},
        {"Ratio", ":1", 1, 20, 3, lin, 0},
        {"Knee", "dB", 0, 24, 6, lin, 0},
        {"Attack", "ms", 0.1, 100, 8, lin, 0},
        {"Release", "ms", 10, 600, 120, lin, 0},
        {"Makeup", "dB", -12, 24, 2, lin, 0},
        {"SC filter", "Hz", 20, 350, 90, log, 0},
        {"Mix", "%", 0, 100, 100, lin, 0},
        {"Output", "dB", -18, 18, 0, lin, 0},
    }}};
    static const FxSpec equalizer{"Vocal EQ", "HIGH PASS / SHELF / BELL / AIR", 10, {{
        {"High pass", "Hz", 20, 2000, 75, log, 0},
        {"Low freq", "Hz", 50, 600, 160, log, 0},
        {"Low gain", "dB", -18, 18, 0, lin, 0},
        {"Mid freq", "Hz", 250, 7000, 1700, log, 0},
        {"Mid gain", "dB", -18, 18, 0, lin, 0},
        {"Mid Q", "", 0.2, 8, 1, lin, 0},
        {"Air freq", "Hz", 2500, 16000, 8500, log, 0},
        {"Air gain", "dB", -18, 18, 0, lin, 0},
        {"Mix", "%", 0, 100, 100, lin, 0},
        {"Output", "dB", -18, 18, 0, lin, 0},
    }}};
    static const FxSpec radioVoice{"Radio Voice", "BAND LIMIT / SATURATION", 6, {{
        {"Drive", "%", 0, 100, 65, lin, 0},
        {"Low cut", "Hz", 80, 1000, 420, log, 0},
        {"High cut", "Hz", 1000, 9000, 2800, log, 0},
        {"Color", "%", 0, 100, 60, lin, 0},
        {"Mix", "%", 0, 100, 100, lin, 0},
        {"Output", "dB", -18, 18, -3, lin, 0},
    }}};
    static const FxSpec robotVox{"Robot Vox", "RING MODULATED VOICE", 6, {{
        {"Carrier", "Hz", 30, 220, 70, lin, 0},
        {"Depth", "%", 0, 100, 100, lin, 0},
        {"Low cut", "Hz", 40, 800, 120, log, 0},
        {"High cut", "Hz", 1500, 12000, 6500, log, 0},
        {"Mix", "%", 0, 100, 100, lin, 0},
        {"Output", "dB", -18, 18, -4, lin, 0},
    }}};
    static const FxSpec autoWah{"Auto Wah", "MOVING VOCAL FILTER", 6, {{
        {"Rate", "Hz", 0.3, 12, 2.5, lin, 0},
        {"Center", "Hz", 400, 3200, 1300, log, 0},
        {"Sweep", "Hz", 100, 2200, 850, lin, 0},
        {"Resonance", "Q", 0.3, 8, 0.85, lin, 0},
        {"Mix", "%", 0, 100, 100, lin, 0},
        {"Output", "dB", -18, 18, -2, lin, 0},
    }}};
    static const FxSpec tremolo{"Pulse Tremolo", "RHYTHMIC VOLUME MOTION", 6, {{
        {"Rate", "Hz", 0.3, 12, 5, lin, 0},
        {"Depth", "%", 0, 100, 100, lin, 0},
        {"Shape", "%", 0, 100, 0, lin, 0},
        {"Stereo", "%", 0, 100, 0, lin, 0},
        {"Mix", "%", 0, 100, 100, lin, 0},
        {"Output", "dB", -18, 18, -2, lin, 0},
    }}};
    // Never asked for by a deliverable; an empty table keeps callers safe.
    static const FxSpec none{"", "", 0, {}};

    // Every enumerator of FxKind has a case here, so the fallback return below is reached only for
    // a value outside 1..11 cast to FxKind.
    switch (kind) {
        case FxKind::reverb: return reverb;
        case FxKind::autoKey: return autoKey;
        case FxKind::harmony: return harmony;
        case FxKind::vocoder: return vocoder;
        case FxKind::deEsser: return deEsser;
        case FxKind::compressor: return compressor;
        case FxKind::equalizer: return equalizer;
        case FxKind::radioVoice: return radioVoice;
        case FxKind::robotVox: return robotVox;
        case FxKind::autoWah: return autoWah;
        case FxKind::tremolo: return tremolo;
    }
    // With count 0, a caller that loops over rows 0..count-1 visits none of them.
    return none;
}

double fxNormalize(const FxControl& control, double plain) {
    double r;
    // Every logarithmic row in the tables has min above 0, so the ratio and both logarithms stay
    // finite.
    if (control.logarithmic == 1) {
        // std::clamp would hide a NaN behind min; keep NaN visible to the caller.
        const double x = plain < control.min ? control.min : (plain > control.max ? control.max : plain);
        // Damping at 7500 Hz in 1000..16000 gives ln 7.5 / ln 16, about 0.727.
        r = std::log(x / control.min) / std::log(control.max / control.min);
    } else {
        // No clamp on input here; Predelay at 24 ms in 0..120 gives 0.2, and 150 would give 1.25
        // before the clamp below.
        r = (plain - control.min) / (control.max - control.min);
    }
    // Out-of-range results are held to 0..1; Output at -30 dB in -18..18 gives about -0.33, which
    // becomes 0.
    return r > 1.0 ? 1.0 : (r < 0.0 ? 0.0 : r);
}

double fxDenormalize(const FxControl& control, double normalized) {
    if (control.logarithmic == 1) {
        // Inverse of the logarithmic branch: 1000 times 16 to the power 0.727 returns about 7500
        // Hz for Damping.
        return control.min * std::pow(control.max / control.min, normalized);
    }
    // A normalised value of 1.5 on a 0..100 row gives 150, since nothing here clamps or rounds.
    return control.min + (control.max - control.min) * normalized;
}

}  // namespace zantrel
