#pragma once
// Text with Pango on DejaVu Sans alone: a private fontconfig set made of the
// DejaVu Sans files, so text is laid out the same on every machine whatever
// fonts it has. One engine is shared by every cairo context of the module and
// lives as long as the module. Hinting is off so text scales with zoom.

#include <memory>

#include <cairo.h>

#include "platform/gui/lib/font.h"

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace VSTGUI {

class TextEngine {
public:
    static std::shared_ptr<TextEngine> acquire();
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // A Pango context for drawing into `cr` (follows its transform); the
    // caller unrefs it with g_object_unref.
    PangoContext* createContext(cairo_t* cr) const;
    // A layout of `text` in `font`, unreffed by the caller.
    static PangoLayout* createLayout(PangoContext* context, const CFontDesc& font, const char* text);
    // Whether the DejaVu Sans files were found (tests check the machine).
    bool hasDejaVu() const { return dejaVu; }

private:
    TextEngine();
    PangoFontMap* fontMap = nullptr;
    bool dejaVu = false;
};

}  // namespace VSTGUI
