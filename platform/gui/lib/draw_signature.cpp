#include "platform/gui/lib/draw_signature.h"

#include <cmath>
#include <cstring>

#include "platform/gui/lib/view.h"

namespace VSTGUI {

namespace {
constexpr double kStepsPerPixel = 256;
}

DrawSignatureContext::DrawSignatureContext(double pixelsPerUnit)
    : steps(kStepsPerPixel * (pixelsPerUnit > 0 ? pixelsPerUnit : 1.0)) {}

// Rounded to the step; values past what a 64-bit count holds (and NaN) keep
// their bits, so they still tell pictures apart.
void DrawSignatureContext::mixNumber(double value, double step) {
    const double scaled = std::round(value * step);
    if (std::abs(scaled) < 9.0e18) {
        const auto count = static_cast<int64_t>(scaled);
        mix(&count, sizeof count);
    } else {
        mix(&value, sizeof value);
    }
}

void DrawSignatureContext::record(const char* name, std::vector<double> values, std::string text) {
    mix(name, std::strlen(name) + 1);
    for (double v : values) mixNumber(v, steps);
    mix(text.data(), text.size() + 1);
    const CGraphicsTransform& t = getCurrentTransform();
    for (double v : {t.m11, t.m12, t.m21, t.m22, t.dx, t.dy}) mixNumber(v, steps);
}

uint64_t drawSignature(CView& view, double pixelsPerUnit) {
    DrawSignatureContext context(pixelsPerUnit);
    view.drawRect(&context, view.getViewSize());
    return context.signature();
}

}  // namespace VSTGUI
