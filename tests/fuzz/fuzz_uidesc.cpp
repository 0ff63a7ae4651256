// Fuzzes the .uidesc reader with any bytes as a description: it reads them
// or refuses with a reason, and builds every template it read (a template
// of a class it does not know gives no tree; no view is asked of a
// custom-view hook, as with a plug-in that makes none).

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/gui/uidescription/ui_description.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VSTGUI::UIDescription description;
    if (!description.parse(std::string_view(reinterpret_cast<const char*>(data), size))) {
        ZANTREL_FUZZ_CHECK(!description.getError().empty(), "refused without a reason");
        return 0;
    }
    for (const std::string& name : description.getTemplateNames()) {
        VSTGUI::CPoint templateSize;
        description.getTemplateSize(name, templateSize);
        std::unique_ptr<VSTGUI::CViewContainer> root(description.createView(name, nullptr));
    }
    VSTGUI::CColor color;
    description.getColor("~ BlackCColor", color);
    description.getFont("~ NormalFont");
    description.getTagForName("Bypass");
    return 0;
}
