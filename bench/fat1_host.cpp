/*
 * Hosts fat1 through lilv: the constructor loads every installed LV2 bundle, finds fat1 by URI,
 * instantiates it with a URID map, and connects each control port to a slot of one values vector
 * and the atom port to an empty sequence. Audio ports are left unconnected until run, which
 * activates the instance on its first call and points them at the caller's buffers. setControl and
 * setNotes write into the values vector, and latency reads back the slot the plug-in writes.
 */
#include "bench/fat1_host.h"

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <string>
#include <vector>

namespace zantrel::bench {

namespace {

constexpr const char* kFat1Uri = "http://gareus.org/oss/lv2/fat1";
// setNotes writes its 12 values to slots 12 to 23, so it needs values to hold at least 24 ports.
constexpr int kFirstNotePort = 12;

// The one feature fat1 requires: URIs mapped to integers, 1 upwards.
class UridMap {
public:
    LV2_URID_Map* feature() { return &map_; }

private:
    // A linear search keeps IDs stable: the first new URI gets 1, the second 2, a repeat gets its
    // earlier ID again, and 0 is never issued.
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri) {
        auto& uris = static_cast<UridMap*>(handle)->uris_;
        for (size_t i = 0; i < uris.size(); ++i) {
            if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        }
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    std::vector<std::string> uris_;
    // The handle is this, so the map must stay at one address once handed out; Parts lives behind
    // a unique_ptr, which keeps it there.
    LV2_URID_Map map_{this, &UridMap::map};
};

}  // namespace

struct Fat1::Parts {
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    UridMap urids;
    // Indexed by port index; the slots of audio and atom ports are never connected.
    std::vector<float> values;  // every control port, inputs and outputs
    // Its size covers only the sequence body, so fat1 reads zero events each run.
    LV2_Atom_Sequence midiIn{};  // fat1's one atom port: MIDI in, left empty
    int audioIn = -1;
    int audioOut = -1;
    int latencyPort = -1;
    bool active = false;
};

Fat1::Fat1(double sampleRate) : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    p.world = lilv_world_new();
    lilv_world_load_all(p.world);
    LilvNode* uri = lilv_new_uri(p.world, kFat1Uri);
    p.plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(p.world), uri);
    lilv_node_free(uri);
    if (p.plugin == nullptr) {
        error_ = "fat1 not found: install Debian's x42-plugins";
        return;
    }
    const LV2_Feature mapFeature{LV2_URID__map, p.urids.feature()};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    p.instance = lilv_plugin_instantiate(p.plugin, sampleRate, features);
    if (p.instance == nullptr) {
        error_ = "fat1 refused to instantiate";
        return;
    }
    const uint32_t ports = lilv_plugin_get_num_ports(p.plugin);
    std::vector<float> minimum(ports), maximum(ports);
    p.values.resize(ports);
    // Ports without a default come back NaN and are set to 0 below.
    lilv_plugin_get_port_ranges_float(p.plugin, minimum.data(), maximum.data(), p.values.data());
    for (float& v : p.values) {
        if (std::isnan(v)) v = 0.0f;
    }
    LilvNode* audioClass = lilv_new_uri(p.world, LV2_CORE__AudioPort);
    LilvNode* inputClass = lilv_new_uri(p.world, LV2_CORE__InputPort);
    LilvNode* atomClass = lilv_new_uri(p.world, LV2_ATOM__AtomPort);
    p.midiIn.atom.size = sizeof(LV2_Atom_Sequence_Body);
    p.midiIn.atom.type = p.urids.feature()->map(p.urids.feature()->handle, LV2_ATOM__Sequence);
    for (uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(p.plugin, i);
        const bool input = lilv_port_is_a(p.plugin, port, inputClass);
        if (lilv_port_is_a(p.plugin, port, audioClass)) {
            (input ? p.audioIn : p.audioOut) = static_cast<int>(i);
        } else if (lilv_port_is_a(p.plugin, port, atomClass)) {
            lilv_instance_connect_port(p.instance, i, &p.midiIn);
        } else {
            lilv_instance_connect_port(p.instance, i, &p.values[i]);
            // The latency port is found by its symbol, not by position.
            if (std::string(lilv_node_as_string(lilv_port_get_symbol(p.plugin, port))) == "latency") {
                p.latencyPort = static_cast<int>(i);
            }
        }
    }
    lilv_node_free(audioClass);
    lilv_node_free(inputClass);
    lilv_node_free(atomClass);
    // The instance is kept even here, so the destructor still frees it.
    if (p.audioIn < 0 || p.audioOut < 0) error_ = "fat1 has no audio ports";
}

Fat1::~Fat1() {
    if (parts_->instance != nullptr) {
        // Deactivates only when run activated it.
        if (parts_->active) lilv_instance_deactivate(parts_->instance);
        lilv_instance_free(parts_->instance);
    }
    if (parts_->world != nullptr) lilv_world_free(parts_->world);
}

bool Fat1::setControl(const char* symbol, float value) {
    Parts& p = *parts_;
    if (p.plugin == nullptr) return false;
    LilvNode* name = lilv_new_string(p.world, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(p.plugin, name);
    lilv_node_free(name);
    if (port == nullptr) return false;
    // The port stays connected to this slot, so the new value takes effect at the next run.
    p.values[lilv_port_get_index(p.plugin, port)] = value;
    return true;
}

void Fat1::setNotes(const float (&allowed)[12]) {
    for (int i = 0; i < 12; ++i) parts_->values[static_cast<size_t>(kFirstNotePort + i)] = allowed[i];
}

void Fat1::run(const float* in, float* out, int frames) {
    Parts& p = *parts_;
    if (!p.active) {
        lilv_instance_activate(p.instance);
        p.active = true;
    }
    // Reconnected every block because the caller's buffers can differ from call to call.
    lilv_instance_connect_port(p.instance, static_cast<uint32_t>(p.audioIn), const_cast<float*>(in));
    lilv_instance_connect_port(p.instance, static_cast<uint32_t>(p.audioOut), out);
    lilv_instance_run(p.instance, static_cast<uint32_t>(frames));
}

int Fat1::latency() const {
    return parts_->latencyPort < 0 ? 0 : static_cast<int>(std::lround(parts_->values[static_cast<size_t>(parts_->latencyPort)]));
}

}  // namespace zantrel::bench
