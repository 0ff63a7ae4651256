// The host's side of the conversation, checked against a plug-in that writes
// down every call it receives: order, arguments and what process() sees.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <sstream>

#include "host/plugin_instance.h"

namespace zantrel::host {
namespace {

// The fake bundle whose plug-in writes down every call it receives.
const std::string kRecorder = std::string(ZANTREL_FAKE_BUNDLE_DIR) + "/Recorder.vst3";

// Splits on newlines; a final newline adds no empty entry, because getline stops at the end of
// input.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Keeps the recorder's library loaded past the module, so its journal can be
// read after the module exit.
class Journal {
public:
    // RTLD_NOLOAD only finds a library the module already has loaded and adds a reference to it
    // rather than loading a second copy; a null handle leaves take_ null, so ok() is false.
    explicit Journal(const Module& module) {
        handle_ = ::dlopen(module.libraryPath().c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle_ != nullptr) take_ = reinterpret_cast<const char* (*)()>(::dlsym(handle_, "recorderTakeJournal"));
    }
    // Drops only this object's reference; the library stays mapped until then.
    ~Journal() {
        if (handle_ != nullptr) ::dlclose(handle_);
    }
    bool ok() const { return take_ != nullptr; }
    // The tests rely on each take returning only the lines written since the previous take, as the
    // discarding calls before processing show.
    std::vector<std::string> take() { return lines(take_()); }

private:
    void* handle_ = nullptr;
    const char* (*take_)() = nullptr;
};

TEST(PluginInstanceCalls, FollowTheHostOrderFromLoadToUnload) {
    std::string error;
    auto module = Module::load(kRecorder, error);
    ASSERT_NE(module, nullptr) << error;
    Journal journal(*module);
    ASSERT_TRUE(journal.ok());
    // Counted before the plug-in exists, so the check after its scope shows that every reference
    // it took on the shared host context was given back.
    const uint32 hostRefs = HostApplication::shared()->refCount();
    {
        auto plugin = PluginInstance::create(*module, error);
        ASSERT_NE(plugin, nullptr) << error;
        EXPECT_TRUE(plugin->connected());
        EXPECT_TRUE(plugin->setMainChannels(1));
        ASSERT_EQ(plugin->setupProcessing(48000.0, 256), kResultOk);
        ASSERT_TRUE(plugin->start());

        // The output is prefilled with 9 so the check below proves that process() wrote every
        // sample.
        std::vector<float> in(100, 1.0f), out(100, 9.0f);
        const float* ins[] = {in.data()};
        float* outs[] = {out.data()};
        // One change for parameter 7 at offset 5 with value 0.25, and note 60 at offset 5; the
        // journal records them as p7@5=0.25 and note60@5.
        EXPECT_EQ(plugin->processBlock(ins, outs, 100, {{7u, 5, 0.25}}, {{5, 60}}), kResultOk);
        EXPECT_EQ(out, std::vector<float>(100, 0.5f));
        ASSERT_EQ(plugin->outputChanges().size(), 1u);
        EXPECT_EQ(plugin->outputChanges()[0].id, 100u);
        EXPECT_DOUBLE_EQ(plugin->outputChanges()[0].value, 0.1);
        // An empty block with no buffers still reaches process(); the journal shows project time
        // at 100 after the first block, and the block leaves no output changes.
        EXPECT_EQ(plugin->processBlock(nullptr, nullptr, 0), kResultOk);
        EXPECT_TRUE(plugin->outputChanges().empty());
    }
    EXPECT_EQ(HostApplication::shared()->refCount(), hostRefs) << "plug-in still holds the host context";
    // Unloading the module runs ModuleExit; Journal's own handle keeps the library mapped so the
    // journal can still be read below.
    module.reset();

    // Setup initializes the processor and then the controller, and copies the processor's 8-byte
    // state to the controller before the two are connected. Teardown runs the steps in reverse:
    // stop processing, deactivate, disconnect, then terminate the controller before the processor.
    const std::vector<std::string> expected = {
        "ModuleEntry",
        "P.initialize Zantrel Host",
        "P.getControllerClassId",
        "C.initialize Zantrel Host",
        "C.setComponentHandler",
        "P.getState",
        "C.setComponentState 8",
        "P.connect proxy",
        "C.connect proxy",
        "P.setBusArrangements 1 1 524288 524288",
        "P.setupProcessing 48000 256 0",
        "P.activateBus 0 0 0 1",
        "P.activateBus 0 1 0 1",
        "P.activateBus 1 0 0 1",
        "P.setActive 1",
        "P.setProcessing 1",
        "P.process n=100 buses=1/1 ch=1 p7@5=0.25 note60@5 t=0",
        "P.process n=0 buses=1/1 ch=0 t=100",
        "P.setProcessing 0",
        "P.setActive 0",
        "P.disconnect",
        "C.disconnect",
        "C.terminate",
        "P.terminate",
        "C.destroyed",
        "P.destroyed",
        "ModuleExit",
    };
    EXPECT_EQ(journal.take(), expected);
}

TEST(PluginInstanceCalls, SplitsLongInputIntoBlocksWithChangesInTheFirst) {
    std::string error;
    auto module = Module::load(kRecorder, error);
    ASSERT_NE(module, nullptr) << error;
    Journal journal(*module);
    auto plugin = PluginInstance::create(*module, error);
    ASSERT_NE(plugin, nullptr) << error;
    // A maximum block of 100 makes processAll split the 250 samples into blocks of 100, 100 and
    // 50.
    ASSERT_EQ(plugin->setupProcessing(44100.0, 100), kResultOk);
    ASSERT_TRUE(plugin->start());
    // Throws away the lines from creation and start, so only process calls are compared.
    journal.take();

    std::vector<std::vector<float>> out;
    ASSERT_EQ(plugin->processAll({std::vector<float>(250, 0.5f)}, out, 100, {{3u, 0, 1.0}}), kResultOk);
    // The change for id 3 goes into the first block only, and project time runs 0, 100, 200.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"P.process n=100 buses=1/1 ch=2 p3@0=1.00 t=0",
                                                        "P.process n=100 buses=1/1 ch=2 t=100",
                                                        "P.process n=50 buses=1/1 ch=2 t=200"}));
    ASSERT_EQ(out.size(), 2u);  // the recorder starts in stereo; a mono input feeds both channels
    EXPECT_EQ(out[1], std::vector<float>(250, 0.25f));
    // Collects the output points of all three blocks; the last one is 0.05.
    ASSERT_EQ(plugin->allOutputChanges().size(), 3u);
    EXPECT_DOUBLE_EQ(plugin->allOutputChanges()[2].value, 0.05);
    EXPECT_EQ(plugin->processAll({}, out, 101), kInvalidArgument);  // larger than the set-up allows
}

TEST(PluginInstanceCalls, StateGoesToProcessorThenController) {
    std::string error;
    auto module = Module::load(kRecorder, error);
    ASSERT_NE(module, nullptr) << error;
    Journal journal(*module);
    auto plugin = PluginInstance::create(*module, error);
    ASSERT_NE(plugin, nullptr) << error;
    journal.take();

    // The recorder's processor state is the 8 bytes of one double.
    const auto saved = plugin->saveState();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), sizeof(double));
    double quarter = 0.25;
    std::vector<uint8_t> bytes(sizeof quarter);
    std::memcpy(bytes.data(), &quarter, sizeof quarter);
    // Restored bytes go to the processor first and then to the controller, as P.setState 8
    // followed by C.setComponentState 8 shows.
    EXPECT_TRUE(plugin->restoreState(bytes));
    EXPECT_DOUBLE_EQ(plugin->controller()->getParamNormalized(7), 0.25);
    // The processor refuses 3 bytes, and the journal shows the controller is then not given them.
    EXPECT_FALSE(plugin->restoreState({1, 2, 3}));
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"P.getState", "P.setState 8", "C.setComponentState 8",
                                                        "P.setState 3"}));
    const auto params = plugin->parameters();
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].title, "Gain");
    EXPECT_EQ(plugin->valueToString(7, 0.75), "0.75");
    // Text the plug-in cannot parse gives nullopt rather than a value.
    EXPECT_EQ(plugin->stringToValue(7, "x"), std::nullopt);
    EXPECT_EQ(plugin->latency(), 3u);
}

// The project time each block is given: from where the playhead was placed,
// also before zero, through a loop that no block crosses, or not at all.
TEST(PluginInstanceCalls, TransportStartsAnywhereLoopsOrGivesNoContext) {
    std::string error;
    auto module = Module::load(kRecorder, error);
    ASSERT_NE(module, nullptr) << error;
    Journal journal(*module);
    auto plugin = PluginInstance::create(*module, error);
    ASSERT_NE(plugin, nullptr) << error;
    ASSERT_EQ(plugin->setupProcessing(48000.0, 128), kResultOk);
    // Playing, placed at -500, looping between 100 and 300, as the block times below bear out.
    plugin->setTransport({true, -500, 100, 300});
    ASSERT_TRUE(plugin->start());
    // start() puts the playhead where the transport was placed.
    EXPECT_EQ(plugin->position(), -500);
    journal.take();

    std::vector<std::vector<float>> out;
    ASSERT_EQ(plugin->processAll({std::vector<float>(1000, 0.5f)}, out, 128), kResultOk);
    // Blocks of 128 run from -500 up to 268, where the block is cut to 32 so it ends exactly at
    // the loop end of 300. The next block restarts at 100, and the last 72 of the 1000 samples
    // start at 228 and end on 300, so the position wraps to 100.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{
                                  "P.process n=128 buses=1/1 ch=2 t=-500", "P.process n=128 buses=1/1 ch=2 t=-372",
                                  "P.process n=128 buses=1/1 ch=2 t=-244", "P.process n=128 buses=1/1 ch=2 t=-116",
                                  "P.process n=128 buses=1/1 ch=2 t=12",   "P.process n=128 buses=1/1 ch=2 t=140",
                                  "P.process n=32 buses=1/1 ch=2 t=268",   "P.process n=128 buses=1/1 ch=2 t=100",
                                  "P.process n=72 buses=1/1 ch=2 t=228"}));
    EXPECT_EQ(plugin->position(), 100);

    // A block handed over whole runs past the loop's end and carries on from its start.
    std::vector<float> in(100, 0.5f), outL(100), outR(100);
    const float* ins[] = {in.data(), in.data()};
    float* outs[] = {outL.data(), outR.data()};
    plugin->setTransport({true, 250, 100, 300});
    ASSERT_EQ(plugin->processBlock(ins, outs, 100), kResultOk);
    // 250 + 100 ends 50 past the loop end of 300, so the position wraps to 100 + 50 = 150, in one
    // process call.
    EXPECT_EQ(plugin->position(), 150);
    // Placed past the loop, the playhead plays on.
    plugin->setTransport({true, 400, 100, 300});
    ASSERT_EQ(plugin->processBlock(ins, outs, 100), kResultOk);
    // 400 + 100 = 500, with no wrap, because the start already lies past the loop.
    EXPECT_EQ(plugin->position(), 500);

    // With the transport off, process gets no time, so the journal lines carry no t= field.
    plugin->setTransport({false, 0, 0, 0});
    ASSERT_EQ(plugin->processBlock(ins, outs, 100), kResultOk);
    ASSERT_EQ(plugin->processBlock(ins, outs, 7), kResultOk);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"P.process n=100 buses=1/1 ch=2 t=250",
                                                        "P.process n=100 buses=1/1 ch=2 t=400",
                                                        "P.process n=100 buses=1/1 ch=2",
                                                        "P.process n=7 buses=1/1 ch=2"}));
}

}  // namespace
}  // namespace zantrel::host
