// x42's fat1 pitch corrector (Debian's x42-plugins, an LV2 plug-in) in a
// minimal LV2 host made with lilv, fed exactly what BM_PitchCorrector feeds
// our corrector: the left channel of the voice, in 256-frame blocks, corrected
// to A minor, with subnormals flushed as for ours. Both figures are per
// channel, so they stand side by side.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/engine_bench.h"

namespace {

constexpr const char* kFat1Uri = "http://gareus.org/oss/lv2/fat1";
// Ports m00..m11 enable the pitch classes C..B as targets; A minor's notes.
constexpr int kFirstNotePort = 12;
constexpr float kAMinor[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};

// The one feature fat1 requires: URIs mapped to integers, 1 upwards.
class UridMap {
public:
    LV2_URID_Map* feature() { return &map_; }

private:
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri) {
        auto& uris = static_cast<UridMap*>(handle)->uris_;
        for (size_t i = 0; i < uris.size(); ++i) {
            if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        }
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    std::vector<std::string> uris_;
    LV2_URID_Map map_{this, &UridMap::map};
};

struct LilvWorldDeleter {
    void operator()(LilvWorld* w) const { lilv_world_free(w); }
};
struct LilvInstanceDeleter {
    void operator()(LilvInstance* i) const {
        lilv_instance_deactivate(i);
        lilv_instance_free(i);
    }
};

void BM_Fat1(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    std::unique_ptr<LilvWorld, LilvWorldDeleter> world(lilv_world_new());
    lilv_world_load_all(world.get());
    LilvNode* uri = lilv_new_uri(world.get(), kFat1Uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world.get()), uri);
    lilv_node_free(uri);
    if (plugin == nullptr) {
        state.SkipWithError("fat1 not found: install Debian's x42-plugins");
        return;
    }

    UridMap urids;
    const LV2_Feature mapFeature{LV2_URID__map, urids.feature()};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    std::unique_ptr<LilvInstance, LilvInstanceDeleter> instance(lilv_plugin_instantiate(plugin, rate, features));
    if (!instance) {
        state.SkipWithError("fat1 refused to instantiate");
        return;
    }

    // Every control at its default, then the A minor note set; control
    // outputs write into the same array.
    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> minimum(ports), maximum(ports), values(ports);
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), values.data());
    for (int i = 0; i < 12; ++i) values[static_cast<size_t>(kFirstNotePort + i)] = kAMinor[i];
    LilvNode* audioClass = lilv_new_uri(world.get(), LV2_CORE__AudioPort);
    LilvNode* inputClass = lilv_new_uri(world.get(), LV2_CORE__InputPort);
    LilvNode* atomClass = lilv_new_uri(world.get(), LV2_ATOM__AtomPort);
    LV2_Atom_Sequence midiIn{};  // fat1's one atom port: MIDI in, left empty
    midiIn.atom.size = sizeof(LV2_Atom_Sequence_Body);
    midiIn.atom.type = urids.feature()->map(urids.feature()->handle, LV2_ATOM__Sequence);
    int audioIn = -1;
    int audioOut = -1;
    for (uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const bool input = lilv_port_is_a(plugin, port, inputClass);
        if (lilv_port_is_a(plugin, port, audioClass)) {
            (input ? audioIn : audioOut) = static_cast<int>(i);
        } else if (lilv_port_is_a(plugin, port, atomClass)) {
            lilv_instance_connect_port(instance.get(), i, &midiIn);
        } else {
            lilv_instance_connect_port(instance.get(), i, &values[i]);
        }
    }
    lilv_node_free(audioClass);
    lilv_node_free(inputClass);
    lilv_node_free(atomClass);
    if (audioIn < 0 || audioOut < 0) {
        state.SkipWithError("fat1 has no audio ports");
        return;
    }
    lilv_instance_activate(instance.get());
    const zantrel::ScopedFlushToZero flushToZero;

    zantrel::bench::runBlocks(state, zantrel::bench::voiceLike(rate),
                              [&](const float* l, const float*, float* ol, float*, int n) {
                                  lilv_instance_connect_port(instance.get(), static_cast<uint32_t>(audioIn),
                                                             const_cast<float*>(l));
                                  lilv_instance_connect_port(instance.get(), static_cast<uint32_t>(audioOut), ol);
                                  lilv_instance_run(instance.get(), static_cast<uint32_t>(n));
                              });
}
BENCHMARK(BM_Fat1)->Arg(44100)->Arg(48000);

}  // namespace
