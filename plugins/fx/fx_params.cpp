/*
 * Builds the title of a read-only meter slot for each kind, as hosts show it.
 */
#include "plugins/fx/fx_params.h"

#include <cstring>

#include "dsp/note_names.h"

namespace zantrel {

void fxMeterTitle(FxKind kind, int slot, char (&title)[32]) {
    // The title is zeroed first, so a kind with no meters leaves an empty title.
    std::memset(title, 0, sizeof title);
    switch (kind) {
        case FxKind::harmony: {
            static const char* const names[] = {"Pitch readout", "Voice A target", "Voice B target"};
            // Harmony slots start at 2, so slots 2..4 index names 0..2.
            std::snprintf(title, sizeof title, "%s", names[slot - 2]);
            break;
        }
        case FxKind::autoKey:
            if (slot < 12) {
                std::snprintf(title, sizeof title, "Chroma %s", notes[static_cast<size_t>(slot)]);
            } else {
                std::snprintf(title, sizeof title, "%s", slot == 12 ? "Detected key" : "Key confidence");
            }
            break;
        // Bands are numbered from 1 in two digits: slot 0 is "Carrier band 01".
        case FxKind::vocoder: std::snprintf(title, sizeof title, "Carrier band %02d", slot + 1); break;
        case FxKind::deEsser:
        case FxKind::compressor: std::snprintf(title, sizeof title, "%s", "Gain reduction"); break;
        default: break;
    }
}

}  // namespace zantrel
