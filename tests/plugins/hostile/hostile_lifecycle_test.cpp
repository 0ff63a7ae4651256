// The battery's lifecycle cases: the calls of a plug-in's life out of their
// order, in fixed sequences and in seeded random ones, and a thousand lives
// in a row that must leave the heap where it was.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

#include "host/memory_stream.h"
#include "tests/plugins/hostile/hostile_support.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

enum class Op {
    initialize,
    terminate,
    activate,
    deactivate,
    processingOn,
    processingOff,
    setUp,
    setUpBadly,
    arrangeMono,
    arrangeStereo,
    arrangeBadly,
    toggleBus,
    process,
    setState,
    getState,
    controllerInitialize,
    controllerTerminate,
    controllerSetState,
    controllerSetParameter,
    controllerText,
};
// Counts the Ops as the last enumerator plus one, 20 here. RandomCallSequences casts random() %
// kOpCount back to Op, so this holds only while controllerText stays last and the values run from
// zero without gaps.
constexpr int kOpCount = static_cast<int>(Op::controllerText) + 1;

// A processor and its controller straight from the factory, initialised by
// nobody: the calls arrive only as a sequence orders them.
class RawPlugin {
public:
    // Takes the first factory class whose category is "Audio Module Class" as the processor, then
    // creates the controller that processor names. Nothing is initialised here. A missing part is
    // reported as a test failure, and operator bool then turns false.
    RawPlugin(const HostileRow& row, host::Module& module, uint64_t seed) : row_(row), random_(seed), module_(&module) {
        IPluginFactory* factory = module_->factory();
        for (int32 i = 0; i < factory->countClasses(); ++i) {
            PClassInfo info{};
            if (factory->getClassInfo(i, &info) != kResultOk) continue;
            if (std::strcmp(info.category, "Audio Module Class") != 0) continue;
            void* obj = nullptr;
            if (factory->createInstance(info.cid, IComponent::iid.bytes, &obj) == kResultOk) {
                component_ = host::Ref<IComponent>::adopt(static_cast<IComponent*>(obj));
            }
            // The loop stops at the first audio module even when creating it failed, so a later
            // class is never tried.
            break;
        }
        // The early return leaves all three references empty, which makes operator bool false.
        if (!component_) {
            ADD_FAILURE() << "no processor";
            return;
        }
        processor_ = host::queryAs<IAudioProcessor>(component_.get());
        TUID controllerId{};
        void* obj = nullptr;
        // A controller is created only when the component reports its class ID.
        if (component_->getControllerClassId(controllerId) == kResultOk &&
            factory->createInstance(controllerId, IEditController::iid.bytes, &obj) == kResultOk) {
            controller_ = host::Ref<IEditController>::adopt(static_cast<IEditController*>(obj));
        }
        EXPECT_TRUE(processor_ && controller_);
    }
    // The destructor runs after any sequence, including ones that already terminated or
    // deactivated. The plug-in must therefore take a repeated setActive(0) and terminate.
    ~RawPlugin() {
        // A host ends every life the same way, whatever came before.
        if (component_) {
            component_->setActive(0);
            component_->terminate();
        }
        if (controller_) controller_->terminate();
    }
    // run and expectUsable dereference all three references without checks, so callers ASSERT this
    // first. A processor exists only when the component does.
    explicit operator bool() const { return processor_ && controller_; }

    // Runs one call and checks what can be checked of any answer.
    void run(Op op) {
        // The same 512-sample voice at 48 kHz, seed 23, is built on every call. Only process uses
        // it.
        const Channels voice = hostileVoice(48000.0, 512, 23);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        switch (op) {
            case Op::initialize: component_->initialize(module_->hostContext()); break;
            case Op::terminate: component_->terminate(); break;
            case Op::activate: component_->setActive(1); break;
            case Op::deactivate: component_->setActive(0); break;
            case Op::processingOn: processor_->setProcessing(1); break;
            case Op::processingOff: processor_->setProcessing(0); break;
            case Op::setUp: {
                ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
                processor_->setupProcessing(setup);
                break;
            }
            case Op::setUpBadly: {
                const double rates[] = {0.0, -1.0, 1e9, std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::infinity(), 1.0};
                // Each field is drawn from a small range around its valid values. processMode is
                // random() % 4 - 1, giving -1..2, and symbolicSampleSize is 0..2.
                // maxSamplesPerBlock is -1..1, and the rate comes from the list above. A draw of 0
                // for the mode gives -1.
                ProcessSetup setup{static_cast<int32>(random_() % 4) - 1, static_cast<int32>(random_() % 3),
                                   static_cast<int32>(random_() % 3) - 1, rates[random_() % std::size(rates)]};
                processor_->setupProcessing(setup);
                break;
            }
            case Op::arrangeMono:
            case Op::arrangeStereo: {
                // One bus each way, both given the same arrangement.
                SpeakerArrangement in = op == Op::arrangeMono ? SpeakerArr::kMono : SpeakerArr::kStereo;
                SpeakerArrangement out = in;
                processor_->setBusArrangements(&in, 1, &out, 1);
                break;
            }
            case Op::arrangeBadly: {
                SpeakerArrangement in = SpeakerArr::kMono;
                SpeakerArrangement out[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
                // The output count is 0, 1 or 2, so the call may claim no output bus or two stereo
                // ones.
                processor_->setBusArrangements(&in, 1, out, static_cast<int32>(random_() % 3));
                break;
            }
            case Op::toggleBus:
                // The arguments are, in order: bus type (audio or event), direction 0 or 1, index
                // -1..1, and state on or off.
                component_->activateBus(random_() % 2 == 0 ? kAudio : kEvent, static_cast<int32>(random_() % 2),
                                        static_cast<int32>(random_() % 3) - 1, static_cast<TBool>(random_() % 2));
                break;
            case Op::process: {
                Channels in = voice;
                Channels out(2, std::vector<float>(512, 0.0f));
                // random() % 513 gives 0..512 frames, so an empty block and a full one are both
                // possible.
                const auto frames = static_cast<int32_t>(random_() % 513);
                RawBlock block = rawBlock({in[0].data(), in[1].data()}, {out[0].data(), out[1].data()}, frames);
                // Each change is {ID, offset, value}: the bypass and ID 0, each set to a value in
                // [0, 1) at offset 0.
                block.changes = {{row_.bypassId, 0, unit(random_)}, {0, 0, unit(random_)}};
                // Either answer is accepted, because a plug-in called in the wrong state may
                // refuse. The output and any meters it sends must still be sane.
                const tresult answer = processRaw(processor_.get(), block);
                EXPECT_TRUE(answer == kResultOk || answer == kResultFalse) << answer;
                EXPECT_TRUE(saneAudio(out));
                EXPECT_TRUE(saneMeters(row_, block.outputChanges));
                break;
            }
            case Op::setState: {
                std::vector<double> values;
                // One random value per stored slot, in the order of row_.stateIds, encoded by
                // rowState.
                for (size_t i = 0; i < row_.stateIds.size(); ++i) values.push_back(unit(random_));
                auto stream = host::make<host::MemoryStream>(rowState(row_, values));
                component_->setState(stream.get());
                break;
            }
            case Op::getState: {
                auto stream = host::make<host::MemoryStream>();
                // A refused getState is accepted; only a state that was actually written is
                // checked.
                if (component_->getState(stream.get()) == kResultOk) {
                    EXPECT_TRUE(wellFormedState(row_, stream->bytes()));
                }
                break;
            }
            case Op::controllerInitialize: controller_->initialize(module_->hostContext()); break;
            case Op::controllerTerminate: controller_->terminate(); break;
            case Op::controllerSetState: {
                auto stream = host::make<host::MemoryStream>();
                if (component_->getState(stream.get()) == kResultOk) {
                    // getState leaves the stream at its end, so it is rewound before the
                    // controller reads it.
                    stream->seek(0, IBStream::kIBSeekSet, nullptr);
                    controller_->setComponentState(stream.get());
                }
                break;
            }
            case Op::controllerSetParameter:
                // IDs 0..39 include unlisted ones. The value lies in [-1, 2), so it can fall
                // outside the range on either side, and the range check below catches a controller
                // that stores it.
                controller_->setParamNormalized(static_cast<ParamID>(random_() % 40), unit(random_) * 3.0 - 1.0);
                break;
            case Op::controllerText: {
                String128 text{};
                // The text is discarded; only the call itself and the checks below matter.
                controller_->getParamStringByValue(static_cast<ParamID>(random_() % 40), unit(random_), text);
                break;
            }
        }
        // Whatever happened: at most one main bus each way, values in range.
        EXPECT_LE(component_->getBusCount(kAudio, kInput), 1);
        EXPECT_LE(component_->getBusCount(kAudio, kOutput), 1);
        // After every op, each parameter the controller lists must hold a normalized value in
        // 0..1.
        for (int32 i = 0; i < controller_->getParameterCount(); ++i) {
            ParameterInfo info{};
            if (controller_->getParameterInfo(i, info) != kResultOk) continue;
            const double v = controller_->getParamNormalized(info.id);
            EXPECT_TRUE(v >= 0.0 && v <= 1.0) << "ID " << info.id << " holds " << v;
        }
    }

    // A regular life from here on must work.
    void expectUsable() {
        // Deactivation and termination come first, whatever state the sequence left. A full life
        // must then succeed step by step, including a stereo arrangement answered with
        // kResultTrue.
        component_->setActive(0);
        component_->terminate();
        ASSERT_EQ(component_->initialize(module_->hostContext()), kResultOk);
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        SpeakerArrangement out = stereo;
        ASSERT_EQ(processor_->setBusArrangements(&stereo, 1, &out, 1), kResultTrue);
        ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
        ASSERT_EQ(processor_->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component_->setActive(1), kResultOk);
        // Its answer is not checked; the full block below must still return kResultOk.
        processor_->setProcessing(1);
        Channels in = hostileVoice(48000.0, 512, 29);
        // The output starts at 9.0, not silence, so a buffer the processor leaves unwritten cannot
        // pass as silence.
        Channels out2(2, std::vector<float>(512, 9.0f));
        RawBlock block = rawBlock({in[0].data(), in[1].data()}, {out2[0].data(), out2[1].data()}, 512);
        ASSERT_EQ(processRaw(processor_.get(), block), kResultOk);
        EXPECT_TRUE(saneAudio(out2));
    }

private:
    // A reference: the row must outlive the plug-in, which kHostileRows does.
    const HostileRow& row_;
    // Seeded per plug-in, this drives every random choice in run. The same seed and op sequence
    // therefore replay the same calls.
    std::mt19937_64 random_;
    // Not owned: the loaded module must outlive every RawPlugin built on it.
    host::Module* module_;
    host::Ref<IComponent> component_;
    host::Ref<IAudioProcessor> processor_;
    host::Ref<IEditController> controller_;
};

struct Sequence {
    const char* name;
    std::vector<Op> ops;
};

// Fixed orderings, each named after the misuse it makes. Each one runs on a fresh RawPlugin.
const Sequence kSequences[] = {
    {"ProcessBeforeAnything", {Op::process, Op::getState, Op::setState, Op::process}},
    {"SetUpAndStartBeforeInitialize",
     {Op::setUp, Op::activate, Op::processingOn, Op::process, Op::initialize, Op::process}},
    {"InitializeTwice", {Op::initialize, Op::initialize, Op::arrangeStereo, Op::setUp, Op::process}},
    {"TerminateFirstAndTwice", {Op::terminate, Op::terminate, Op::initialize, Op::terminate, Op::terminate}},
    {"ProcessAfterTerminate",
     {Op::initialize, Op::setUp, Op::activate, Op::processingOn, Op::terminate, Op::process, Op::getState}},
    {"StopBeforeStart",
     {Op::processingOff, Op::deactivate, Op::initialize, Op::deactivate, Op::processingOff, Op::process}},
    {"StartTwice",
     {Op::initialize, Op::setUp, Op::activate, Op::activate, Op::processingOn, Op::processingOn, Op::process}},
    {"ArrangeWhileProcessing",
     {Op::initialize, Op::setUp, Op::activate, Op::processingOn, Op::arrangeMono, Op::process, Op::arrangeBadly,
      Op::process, Op::arrangeStereo, Op::process}},
    {"SetUpBadlyWhileProcessing",
     {Op::initialize, Op::setUp, Op::activate, Op::processingOn, Op::setUpBadly, Op::process, Op::setUpBadly,
      Op::processingOn, Op::process}},
    {"BusesToggledAtRandom", {Op::initialize, Op::toggleBus, Op::toggleBus, Op::activate, Op::toggleBus, Op::process}},
    {"ControllerBeforeInitialize",
     {Op::controllerSetState, Op::controllerSetParameter, Op::controllerText, Op::controllerTerminate,
      Op::controllerInitialize, Op::controllerInitialize, Op::controllerSetState, Op::controllerText}},
    {"ControllerAfterTerminate",
     {Op::controllerInitialize, Op::controllerTerminate, Op::controllerSetParameter, Op::controllerText,
      Op::controllerSetState, Op::controllerTerminate}},
};

class HostileLifecycle : public testing::TestWithParam<HostileRow> {};

// Each sequence runs on a new processor/controller pair; after it, a regular
// life must still work.
TEST_P(HostileLifecycle, CallsOutOfOrderDoNoHarm) {
    const HostileRow& row = GetParam();
    std::string error;
    // One module per row serves every sequence, so state left in the module by one sequence meets
    // the next.
    auto module = host::Module::load(builtBundlePath(row.bundle), error);
    ASSERT_TRUE(module) << error;
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.name);
        // Each sequence gets its own seed for the random parts of setUpBadly, arrangeBadly,
        // toggleBus and process.
        RawPlugin plugin(row, *module, hostileSeed());
        ASSERT_TRUE(plugin);
        for (size_t i = 0; i < sequence.ops.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "call " << i);
            plugin.run(sequence.ops[i]);
        }
        plugin.expectUsable();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileLifecycle, testing::ValuesIn(kHostileRows), rowName);

class HostileLives : public testing::TestWithParam<HostileRow> {};

// Seeded random sequences of every call; the plug-in must come out usable.
TEST_P(HostileLives, RandomCallSequences) {
    const HostileRow& row = GetParam();
    // One generator, seeded from the row and case name, yields both each plug-in's seed and its 25
    // ops. Changing the order of draws changes every later sequence.
    std::mt19937_64 random = caseRandom(row, "RandomCallSequences");
    // 40 sequences unless the environment variable gives another count.
    const int sequences = hostileCount("ZANTREL_HOSTILE_SEQUENCES", 40);
    std::string error;
    auto module = host::Module::load(builtBundlePath(row.bundle), error);
    ASSERT_TRUE(module) << error;
    for (int k = 0; k < sequences; ++k) {
        RawPlugin plugin(row, *module, random());
        ASSERT_TRUE(plugin);
        std::vector<int> ops;
        for (int i = 0; i < 25; ++i) ops.push_back(static_cast<int>(random() % kOpCount));
        for (size_t i = 0; i < ops.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "sequence " << k << ", call " << i << " (op " << ops[i] << "), "
                                            << replayHint());
            plugin.run(static_cast<Op>(ops[i]));
            // Returning at the first fatal failure keeps the trace pointing at the call that
            // caused it.
            if (HasFatalFailure()) return;
        }
        plugin.expectUsable();
        // Stops after the first sequence with any failure, so one broken plug-in does not flood
        // the log.
        if (HasFailure()) return;
    }
}

// A thousand lives of a plug-in inside one loaded module: created, set up,
// run, saved, restored and destroyed. The heap ends where it was after the
// first hundred, and the host context carries no reference left behind.
TEST_P(HostileLives, AThousandLivesKeepTheHeapFlat) {
    const HostileRow& row = GetParam();
    std::string error;
    auto module = host::Module::load(builtBundlePath(row.bundle), error);
    ASSERT_TRUE(module) << error;
    // This is the baseline count before any instance exists; every life must hand back what it
    // took.
    const uint32 contextRefs = module->hostContext()->refCount();
    const Channels voice = hostileVoice(48000.0, 256, 31);
    size_t warm = 0;
    for (int life = 1; life <= 1000; ++life) {
        {
            auto plugin = host::PluginInstance::create(*module, error);
            ASSERT_TRUE(plugin) << error;
            // Even lives run stereo and odd ones mono. Every third life runs at 96 kHz: life 6 is
            // stereo at 96 kHz, and life 3 is mono at 96 kHz.
            ASSERT_TRUE(plugin->setMainChannels(life % 2 == 0 ? 2 : 1));
            ASSERT_EQ(plugin->setupProcessing(life % 3 == 0 ? 96000.0 : 48000.0, 256), kResultOk);
            ASSERT_TRUE(plugin->start());
            // A mono life feeds only the voice's first channel.
            const Channels in = life % 2 == 0 ? voice : Channels{voice[0]};
            ASSERT_FALSE(render(*plugin, in, 256).empty());
            const auto state = plugin->saveState();
            ASSERT_TRUE(state);
            ASSERT_TRUE(plugin->restoreState(*state));
        }
        // Measured after life 100's instance is gone, so only the 900 later lives are weighed.
        if (life == 100) warm = liveHeapBytes();
    }
    const size_t end = liveHeapBytes();
    // 16 KiB of slack is allowed. The difference is cast to signed so that a shrinking heap prints
    // as negative.
    EXPECT_LE(end, warm + 16 * 1024) << "heap grew by " << static_cast<long>(end) - static_cast<long>(warm)
                                     << " bytes over 900 lives";
    EXPECT_EQ(module->hostContext()->refCount(), contextRefs);
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileLives, testing::ValuesIn(kHostileRows), rowName);

}  // namespace
}  // namespace zantrel::test
