#pragma once
// Whether a voice near the lowest pitch the shifter can take is shifted or
// left as sung. Below that limit two of its periods no longer fit the widest
// span; a voice hovering about the limit (vibrato, drift) must not switch at
// every crossing, so once left as sung it is shifted again only at a new
// note: after an analysis without pitch, or once it has risen half a
// semitone above where it was last found too low.

namespace zantrel {

struct LowLimitGate {
    static constexpr double kReturnRatio = 1.0293022366434921;  // 2^(50/1200): half a semitone

    bool shifting = true;
    double lastUnfitHz = 0.0;  // pitch of the latest analysis that found the voice too low

    void reset() { *this = {}; }
    // One analysis's verdict: `fits` whether two periods of the voice at `hz`
    // fit, `onset` whether the analysis before found no pitch. Returns
    // whether the voice is to be shifted.
    bool decide(bool fits, double hz, bool onset);
};

}  // namespace zantrel
