// Fuzzes every value-text parser and formatter of the plug-ins. The
// locale-free number text is checked against the C library in the C locale
// (the behaviour it stands in for); each plug-in's text, both ways, for
// every ID: accepted text gives a value in 0..1 that has a text of its own,
// and shown text is terminated ASCII (the effect family's also reads back).
// The doubler's and the voice chain's parsers join as further modes when
// those plug-ins are built.

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dsp/fx_kind.h"
#include "plugins/common/locale_free_number.h"
#include "plugins/fx/fx_value_text.h"
#include "plugins/pitch/pitch_value_text.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

using namespace zantrel;
using namespace zantrel::fuzz;

namespace {

// Any two NaNs count as equal; otherwise the bits must match, so 0.0 and -0.0 differ and "-0" must
// keep its sign.
bool sameDouble(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, 8) == 0; }

// Length is the next byte modulo maxChars+1. The text stops at a zero byte or at the end of the
// input, so c_str() always holds the whole text.
std::string text(FuzzInput& in, size_t maxChars) {
    std::string s;
    const size_t n = in.byte() % (maxChars + 1);
    for (size_t i = 0; i < n && !in.empty(); ++i) {
        const char c = static_cast<char>(in.byte());
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

void numberAgainstStrtod(FuzzInput& in) {
    const std::string s = text(in, 80);
    double mine = 0.0;
    const bool accepted = parseWholeNumber(s.c_str(), mine);
    char* end = nullptr;
    const double theirs = std::strtod(s.c_str(), &end);
    // Accepted only when strtod consumed at least one character and reached the terminator.
    const bool whole = end != s.c_str() && *end == '\0';
    ZANTREL_FUZZ_CHECK(accepted == whole, "\"%s\": parsed %d, strtod %d", s.c_str(), accepted, whole);
    if (accepted) ZANTREL_FUZZ_CHECK(sameDouble(mine, theirs), "\"%s\": %a against %a", s.c_str(), mine, theirs);
}

// Both formatters get the same capacity of 1..80, so truncation must match too. The returned
// length must be what was written: with capacity 1, both give an empty string and length 0.
void fixedAgainstPrintf(FuzzInput& in) {
    const double value = in.take<double>();
    const int decimals = in.byte() % 4;
    const bool sign = (in.byte() & 1) != 0;
    const size_t capacity = in.byte() % 80 + 1;
    char mine[80];
    char theirs[80];
    const size_t length = formatFixed(value, decimals, sign, mine, capacity);
    std::snprintf(theirs, capacity, sign ? "%+.*f" : "%.*f", decimals, value);
    ZANTREL_FUZZ_CHECK(std::strcmp(mine, theirs) == 0 && length == std::strlen(mine), "%a, %d decimals: \"%s\" against \"%s\"",
                       value, decimals, mine, theirs);
}

void integerAgainstStrtoll(FuzzInput& in) {
    const std::string s = text(in, 80);
    long long mine = 0;
    const bool accepted = parseWholeInteger(s.c_str(), mine);
    char* end = nullptr;
    // errno is reset so that an out-of-range integer sets ERANGE, makes whole false, and must then
    // also be refused by parseWholeInteger.
    errno = 0;
    const long long theirs = std::strtoll(s.c_str(), &end, 10);
    const bool whole = end != s.c_str() && *end == '\0' && errno == 0;
    // strtoll also takes a sign with no digit after it as nothing; the whole
    // text must be one integer either way.
    ZANTREL_FUZZ_CHECK(accepted == whole, "\"%s\": parsed %d, strtoll %d", s.c_str(), accepted, whole);
    if (accepted) ZANTREL_FUZZ_CHECK(mine == theirs, "\"%s\": %lld against %lld", s.c_str(), mine, theirs);
}

std::u16string typedText(FuzzInput& in) {
    std::u16string typed;
    const size_t units = in.byte() % 80;
    for (size_t i = 0; i < units; ++i) {
        const uint8_t b = in.byte();
        typed.push_back(b & 0x80 ? static_cast<char16_t>(in.take<uint16_t>()) : static_cast<char16_t>(b));
    }
    return typed;
}

void checkShown(const char16_t (&shown)[128], const char* who, uint32_t id) {
    size_t n = 0;
    while (n < 128 && shown[n] != 0) {
        ZANTREL_FUZZ_CHECK(shown[n] <= 127, "%s ID %u: unit %u", who, id, static_cast<unsigned>(shown[n]));
        ++n;
    }
    ZANTREL_FUZZ_CHECK(n < 128, "%s ID %u: text not terminated", who, id);
}

void pitchText(FuzzInput& in) {
    // IDs 0..69; the next byte's low bit chooses parsing typed text or formatting a value.
    const uint32_t id = in.byte() % 70;
    if ((in.byte() & 1) != 0) {
        const std::u16string typed = typedText(in);
        double value = -7.0;
        if (!pitchTextToValue(id, typed.c_str(), value)) {
            ZANTREL_FUZZ_CHECK(value == -7.0, "pitch ID %u: refused text wrote %g", id, value);
            return;
        }
        ZANTREL_FUZZ_CHECK(std::isfinite(value) && value >= 0.0 && value <= 1.0, "pitch ID %u: text gave %g", id, value);
        char16_t shown[128];
        ZANTREL_FUZZ_CHECK(pitchValueToText(id, value, shown), "pitch ID %u: %g has no text", id, value);
        checkShown(shown, "pitch", id);
        return;
    }
    char16_t shown[128];
    // Fills with non-zero bytes so a missing terminator shows in checkShown.
    std::memset(shown, 0x5A, sizeof shown);
    if (pitchValueToText(id, in.take<double>(), shown)) checkShown(shown, "pitch", id);
}

// Values 1..11; zero is never produced.
FxKind anyKind(FuzzInput& in) { return static_cast<FxKind>(in.byte() % 11 + 1); }

void effectTextToValue(FuzzInput& in) {
    const FxKind kind = anyKind(in);
    // Only acceptance of the shown text is checked here; effectValueToText checks that shown text
    // is ASCII and terminated.
    const uint32_t id = in.byte() % 40;
    std::u16string typed;
    const size_t units = in.byte() % 80;
    for (size_t i = 0; i < units; ++i) {
        const uint8_t b = in.byte();
        typed.push_back(b & 0x80 ? static_cast<char16_t>(in.take<uint16_t>()) : static_cast<char16_t>(b));
    }
    double value = -7.0;
    if (!fxTextToValue(kind, id, typed.c_str(), value)) {
        ZANTREL_FUZZ_CHECK(value == -7.0, "kind %d ID %u: refused text wrote %g", static_cast<int>(kind), id, value);
        return;
    }
    ZANTREL_FUZZ_CHECK(std::isfinite(value) && value >= 0.0 && value <= 1.0, "kind %d ID %u: text gave %g",
                       static_cast<int>(kind), id, value);
    char16_t shown[128];
    ZANTREL_FUZZ_CHECK(fxValueToText(kind, id, value, shown), "kind %d ID %u: %g has no text", static_cast<int>(kind),
                       id, value);
}

void effectValueToText(FuzzInput& in) {
    const FxKind kind = anyKind(in);
    const uint32_t id = in.byte() % 40;
    const bool unit = (in.byte() & 1) != 0;
    // The unit mode spreads a uint32 over 0..1 inclusive: 0 gives 0.0 and 4294967295 gives 1.0.
    // This keeps most values in range so the read-back check runs.
    const double value = unit ? in.take<uint32_t>() / 4294967295.0 : in.take<double>();
    char16_t shown[128];
    std::memset(shown, 0x5A, sizeof shown);
    if (!fxValueToText(kind, id, value, shown)) return;
    size_t n = 0;
    while (n < 128 && shown[n] != 0) {
        ZANTREL_FUZZ_CHECK(shown[n] <= 127, "kind %d ID %u: unit %u", static_cast<int>(kind), id,
                           static_cast<unsigned>(shown[n]));
        ++n;
    }
    ZANTREL_FUZZ_CHECK(n < 128, "kind %d ID %u: text not terminated", static_cast<int>(kind), id);
    if (std::isfinite(value) && value >= 0.0 && value <= 1.0) {
        double back = -7.0;
        // A narrow copy for the message only; every unit is already known to be 127 or below.
        std::string narrow(shown, shown + n);
        // Only acceptance is required on read-back, not the same value.
        ZANTREL_FUZZ_CHECK(fxTextToValue(kind, id, shown, back), "kind %d ID %u: shown \"%s\" for %g does not read back",
                           static_cast<int>(kind), id, narrow.c_str(), value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Runs once before any input, so strtod and snprintf use the C locale's decimal point, which
    // the locale-free functions are compared against.
    std::setlocale(LC_ALL, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    // Values 0..5; the default case is reached only by 5.
    switch (in.byte() % 6) {
        case 0: numberAgainstStrtod(in); break;
        case 1: fixedAgainstPrintf(in); break;
        case 2: effectTextToValue(in); break;
        case 3: effectValueToText(in); break;
        case 4: integerAgainstStrtoll(in); break;
        default: pitchText(in); break;
    }
    return 0;
}
