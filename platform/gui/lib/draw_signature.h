#pragma once
// A fingerprint of what a view draws: the view draws into a recording
// context that folds every call into a 64-bit hash instead of keeping it,
// numbers rounded to 1/256 of a window pixel (finer than any antialiased
// edge shows). Two equal fingerprints mean the same picture, so a view that
// follows values at each idle tick repaints only when its picture moves.

#include <cstdint>

#include "platform/gui/lib/hash_bytes.h"
#include "platform/gui/lib/recording_context.h"

namespace VSTGUI {

class CView;

class DrawSignatureContext : public RecordingDrawContext {
public:
    // `pixelsPerUnit`: window pixels per unit of the view's coordinates.
    explicit DrawSignatureContext(double pixelsPerUnit);
    uint64_t signature() const { return hash; }

protected:
    void record(const char* name, std::vector<double> values, std::string text) override;

private:
    void mix(const void* bytes, size_t count) { hash = hashBytes(hash, bytes, count); }
    void mixNumber(double value, double step);
    double steps;
    uint64_t hash = kHashSeed;
};

// The fingerprint of `view` drawn whole at `pixelsPerUnit`.
uint64_t drawSignature(CView& view, double pixelsPerUnit);

}  // namespace VSTGUI
