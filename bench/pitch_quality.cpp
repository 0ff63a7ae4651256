// What our pitch corrector bundle, loaded through our host, and x42's fat1,
// through lilv, make of the same material, side by side: the 16-note phrase
// at 44.1 and 48 kHz, as sines and as a voice-like wave (per note, the worst
// pitch in cents from the note and the deepest level dip from 100 ms after
// its onset), and espeak-ng speech, male and female (the share of voiced 20 ms
// frames more than 3 dB below the input, and the high band at onsets).
// Both hard-tune chromatically at their fastest: ours with Retune speed 0,
// Flex tune 0 and Mix 100 %, fat1 with its fastest filter and fast mode.
// Then the tables of pitch_quality_sung.cpp (vibrato, legato jumps, onset
// ticks) and pitch_quality_low.cpp (the low limit at high rates).
//
// Usage: zantrel_pitch_quality [ZantrelPitchCorrector.vst3 folder]
// (default: this build's; the harmony is taken from the same folder), to set
// another build of ours beside fat1.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/pitch_quality_renders.h"
#include "bench/pitch_quality_tables.h"
#include "tests/support/note_phrase.h"
#include "tests/support/speech_figures.h"
#include "tests/support/voice_sample.h"

namespace {

using namespace zantrel;

using bench::Fat1Output;
using bench::kOurDelay;

std::vector<float> renderOurs(const std::string& bundle, const std::vector<float>& in, double rate) {
    return bench::renderOurs(bundle, in, rate, bench::ourHardTune());
}

Fat1Output renderFat1(const std::vector<float>& in, double rate) { return bench::renderFat1(in, rate, true); }

struct Summary {
    double medianCents, maxCents, medianDip, worstDip;
    int dipping, offTune;
};

Summary summarise(const std::vector<test::NoteFigures>& notes) {
    std::vector<double> cents, dips;
    Summary s{};
    for (const auto& n : notes) {
        cents.push_back(n.worstCents);
        dips.push_back(n.deepestDipDb);
        s.dipping += n.deepestDipDb < -1.0;
        s.offTune += n.worstCents > 3.0;
    }
    std::sort(cents.begin(), cents.end());
    std::sort(dips.begin(), dips.end());
    s.medianCents = cents[cents.size() / 2];
    s.maxCents = cents.back();
    s.medianDip = dips[dips.size() / 2];
    s.worstDip = dips.front();
    return s;
}

void phraseTable(const std::string& bundle) {
    for (double rate : {44100.0, 48000.0}) {
        for (test::NoteWave wave : {test::NoteWave::sine, test::NoteWave::voiceLike}) {
            const test::NotePhrase phrase = test::notePhrase(rate, wave);
            const std::vector<float> ours = renderOurs(bundle, phrase.samples, rate);
            const Fat1Output fat1 = renderFat1(phrase.samples, rate);
            if (ours.empty() || fat1.samples.empty()) continue;
            const auto oursNotes = test::measureNotes(phrase, ours, rate, kOurDelay);
            const auto fat1Notes = test::measureNotes(phrase, fat1.samples, rate, fat1.delay);
            std::printf("\n16-note phrase, %s, %.1f kHz (fat1 latency %d)\n", test::waveName(wave).c_str(),
                        rate / 1000.0, fat1.delay);
            std::printf("| note | sung Hz | ours worst cents | ours deepest dip dB | fat1 worst cents | fat1 deepest dip dB |\n");
            std::printf("|---|---|---|---|---|---|\n");
            for (size_t k = 0; k < phrase.notes.size(); ++k) {
                const auto& n = phrase.notes[k];
                std::printf("| %d | %.1f | %.2f | %.2f | %.2f | %.2f |\n", n.note,
                            440.0 * std::exp2((n.sungNote - 69.0) / 12.0), oursNotes[k].worstCents,
                            oursNotes[k].deepestDipDb, fat1Notes[k].worstCents, fat1Notes[k].deepestDipDb);
            }
            const Summary a = summarise(oursNotes);
            const Summary b = summarise(fat1Notes);
            std::printf("| median / max cents | | %.2f / %.2f | | %.2f / %.2f | |\n", a.medianCents, a.maxCents,
                        b.medianCents, b.maxCents);
            std::printf("| median / worst dip dB | | | %.2f / %.2f | | %.2f / %.2f |\n", a.medianDip, a.worstDip,
                        b.medianDip, b.worstDip);
            std::printf("| notes > 3 cents, dips < -1 dB | | %d | %d | %d | %d |\n", a.offTune, a.dipping, b.offTune,
                        b.dipping);
        }
    }
}

void speechTable(const std::string& bundle) {
    std::printf("\nespeak-ng speech: %% of voiced 20 ms frames (all; steady ones) more than 3 dB below the input; "
                "most energy above 13 kHz at onsets, dB of the frame (input's own)\n");
    std::printf("| speaker | kHz | voiced / steady frames | ours %% quiet | fat1 %% quiet | ours high band | fat1 high band |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (double rate : {44100.0, 48000.0}) {
        for (test::Speaker speaker : {test::Speaker::male, test::Speaker::female}) {
            const std::vector<float>& voice = test::speakerSample(rate, speaker);
            std::vector<float> padded = voice;
            padded.resize(voice.size() + static_cast<size_t>(rate / 2), 0.0f);
            const std::vector<float> ours = renderOurs(bundle, padded, rate);
            const Fat1Output fat1 = renderFat1(padded, rate);
            if (ours.empty() || fat1.samples.empty()) continue;
            const test::SpeechFigures a = test::speechFigures(voice, ours, rate, kOurDelay);
            const test::SpeechFigures b = test::speechFigures(voice, fat1.samples, rate, fat1.delay);
            std::printf("| %s | %.1f | %d / %d | %.2f; %.2f | %.2f; %.2f | %.1f (%.1f) | %.1f |\n",
                        speaker == test::Speaker::male ? "male" : "female", rate / 1000.0, a.voicedFrames,
                        a.steadyFrames, a.quietPercent, a.steadyQuietPercent, b.quietPercent, b.steadyQuietPercent,
                        a.highBandDb, a.inputHighBandDb, b.highBandDb);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const zantrel::bench::OurBundles ours = zantrel::bench::ourBundles(argc > 1 ? argv[1] : "");
    const std::string& bundle = ours.corrector;
    std::printf("ours: %s\n", bundle.c_str());
    phraseTable(bundle);
    speechTable(bundle);
    zantrel::bench::vibratoTable(ours);
    zantrel::bench::legatoTable(ours);
    zantrel::bench::onsetTickTable(ours);
    zantrel::bench::hoverTable(ours);
    zantrel::bench::harmonyLowNoteTable(ours);
    return 0;
}
