#include "platform/gui/cairo/text_engine.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <mutex>

namespace VSTGUI {

namespace {

constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
};

// Pango registers GObject types, which can never be unregistered; if a host
// unloaded our bundle and Pango with it, a reload would register them again
// and fail. Keeping the Pango libraries loaded for the life of the process
// avoids that (GLib itself already stays).
void pinPango() {
    for (const char* library : {"libpango-1.0.so.0", "libpangoft2-1.0.so.0", "libpangocairo-1.0.so.0"}) {
        void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        if (handle != nullptr) dlclose(handle);
    }
}

std::mutex engineMutex;
// Kept for the module's life once made: building the font set and Pango's
// caches costs far more than an editor's opening should.
std::shared_ptr<TextEngine> sharedEngine;

}  // namespace

std::shared_ptr<TextEngine> TextEngine::acquire() {
    std::lock_guard<std::mutex> lock(engineMutex);
    if (!sharedEngine) sharedEngine.reset(new TextEngine);
    return sharedEngine;
}

TextEngine::TextEngine() {
    pinPango();
    FcConfig* config = FcConfigCreate();
    for (const char* file : kFontFiles) {
        if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file)) && file == kFontFiles[0]) dejaVu = true;
    }
    fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), config);
    FcConfigDestroy(config);  // the font map holds its own reference
}

TextEngine::~TextEngine() {
    if (fontMap != nullptr) g_object_unref(fontMap);
}

PangoContext* TextEngine::createContext(cairo_t* cr) const {
    PangoContext* context = pango_font_map_create_context(fontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_cairo_update_context(cr, context);
    return context;
}

PangoLayout* TextEngine::createLayout(PangoContext* context, const CFontDesc& font, const char* text) {
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, "DejaVu Sans");
    pango_font_description_set_absolute_size(desc, font.getSize() * PANGO_SCALE);
    pango_font_description_set_weight(desc, (font.getStyle() & kBoldFace) != 0 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, (font.getStyle() & kItalicFace) != 0 ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text, -1);
    return layout;
}

}  // namespace VSTGUI
