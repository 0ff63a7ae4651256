// A plug-in with a real data race, so the thread checker's run can prove it
// still sees races in plug-in code: the processor writes a plain global in
// process and the controller reads it, with nothing ordering the two.

#include "platform/vst3/sdk/audioeffect.h"
#include "platform/vst3/sdk/editcontroller.h"
#include "platform/vst3/sdk/module.h"
#include "platform/vst3/sdk/pluginfactory.h"
#include "platform/vst3/sdk/ustring.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

int32 lastBlockLength = 0;  // unsynchronised on purpose

const FUID kRacyProcessorUID(0x52414359, 0x50524F43, 0x45535352, 0x00000001);
const FUID kRacyControllerUID(0x52414359, 0x434F4E54, 0x524F4C4C, 0x00000002);

class RacyProcessor final : public AudioEffect {
public:
    tresult process(ProcessData& data) override {
        lastBlockLength = data.numSamples;
        return kResultOk;
    }
    static FUnknown* createInstance(void*) {
        auto* processor = new RacyProcessor;
        processor->setControllerClass(kRacyControllerUID);
        return static_cast<IAudioProcessor*>(processor);
    }
};

class RacyController final : public EditController {
public:
    ParamValue getParamNormalized(ParamID) override { return lastBlockLength / 4096.0; }
    static FUnknown* createInstance(void*) { return static_cast<IEditController*>(new RacyController); }
};

PClassInfo2 racyClass(const FUID& uid, const char* category, const char* name) {
    PClassInfo2 info{};
    uid.toTUID(info.cid);
    info.cardinality = PClassInfo::kManyInstances;
    copyString8(info.category, PClassInfo2::kCategorySize, category);
    copyString8(info.name, PClassInfo2::kNameSize, name);
    return info;
}

}  // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* GetPluginFactory() {
    return sharePluginFactory([]() -> CPluginFactory* {
        static const PFactoryInfo vendor{"Zantrel tests", "", "", PFactoryInfo::kUnicode};
        static const PClassInfo2 processorClass = racyClass(kRacyProcessorUID, kVstAudioEffectClass, "Racy");
        static const PClassInfo2 controllerClass =
            racyClass(kRacyControllerUID, kVstComponentControllerClass, "Racy Controller");
        auto* factory = new CPluginFactory(vendor);
        factory->registerClass(&processorClass, RacyProcessor::createInstance);
        factory->registerClass(&controllerClass, RacyController::createInstance);
        return factory;
    });
}
