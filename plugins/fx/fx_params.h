#pragma once
// The effect family's parameter layout, shared by processor, controller,
// value text and meters: IDs 0..count-1 are the kind's controls, 12 is
// Bypass, 13 + s is meter slot s of the kinds that report analysis values.

#include <cstdint>
#include <cstdio>

#include "dsp/fx_kind.h"

namespace zantrel {

inline constexpr uint32_t kFxBypassId = 12;
inline constexpr uint32_t kFxMeterBaseId = 13;
inline constexpr int kFxParamSlots = 13;  // the state holds IDs 0..12
inline constexpr int kFxMeterSlots = 16;

// The meter slots a kind reports: first..last inclusive, none when count is 0.
struct FxMeterRange {
    int first = 0;
    int count = 0;

    bool contains(int slot) const { return slot >= first && slot < first + count; }
};

constexpr FxMeterRange fxMeterRange(FxKind kind) {
    switch (kind) {
        case FxKind::harmony: return {2, 3};
        case FxKind::autoKey: return {0, 14};
        case FxKind::vocoder: return {0, 12};
        case FxKind::deEsser:
        case FxKind::compressor: return {2, 1};
        default: return {};
    }
}

inline bool fxIsControlId(FxKind kind, uint32_t id) { return id < static_cast<uint32_t>(fxSpec(kind).count); }

inline bool fxIsMeterId(FxKind kind, uint32_t id) {
    return id >= kFxMeterBaseId && id < kFxMeterBaseId + kFxMeterSlots &&
           fxMeterRange(kind).contains(static_cast<int>(id - kFxMeterBaseId));
}

inline bool fxIsKnownId(FxKind kind, uint32_t id) {
    return fxIsControlId(kind, id) || id == kFxBypassId || fxIsMeterId(kind, id);
}

// The read-only meter's title, at most 31 characters.
void fxMeterTitle(FxKind kind, int slot, char (&title)[32]);

}  // namespace zantrel
