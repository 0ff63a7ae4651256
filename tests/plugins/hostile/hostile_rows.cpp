/*
 * Describes each bundle under test as one row: its parameter count, its state layout and version,
 * the IDs it stores and the meters it sends, its bypass and latency, and how it answers a missing
 * output. Most rows come from the effect helper; three are spelled out in full.
 */
#include "tests/plugins/hostile/hostile_rows.h"

namespace zantrel::test {

// Inclusive on both ends; first greater than last gives an empty list.
std::vector<ParamID> idRange(ParamID first, ParamID last) {
    std::vector<ParamID> ids;
    for (ParamID id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

namespace {
// Concatenates the ranges in order, keeping duplicates.
std::vector<ParamID> ids(std::initializer_list<std::vector<ParamID>> ranges) {
    std::vector<ParamID> all;
    for (const auto& r : ranges) all.insert(all.end(), r.begin(), r.end());
    return all;
}

// The effect family: version 1, the 13 slots of IDs 0..12, Bypass 12.
HostileRow effect(const char* bundle, int32_t parameters, std::vector<ParamID> meters, uint32_t latency = 0) {
    // A 108-byte state holding IDs 0..12, only version 1 accepted, and missing outputs refused by
    // default.
    return {bundle, parameters, 1, 108, idRange(0, 12), std::move(meters), 12, latency, {1}};
}
}  // namespace

const std::vector<HostileRow> kHostileRows = {
    effect("ZantrelHarmony", 13, {15, 16, 17}, 1024),
    effect("ZantrelVocalEQ", 11, {}),
    effect("ZantrelAutoKey", 22, idRange(13, 26)),
    effect("ZantrelVocoder", 22, idRange(13, 24)),
    effect("ZantrelVocalCompressor", 11, {15}),
    effect("ZantrelDeEsser", 11, {15}),
    effect("ZantrelRadioVoice", 7, {}),
    effect("ZantrelAutoWah", 7, {}),
    effect("ZantrelVocalReverb", 9, {}),
    effect("ZantrelRobotVox", 7, {}),
    effect("ZantrelPulseTremolo", 7, {}),
    {"ZantrelPitchCorrector", 63, 3, 460, ids({idRange(0, 6), idRange(12, 61)}), {7, 8, 9, 10, 11, 62}, 6, 1023,
     {1, 2, 3}, MissingOutput::refusedAfterChannel0},
    {"ZantrelDoubler", 15, 1, 92, idRange(0, 10), idRange(11, 14), 10, 0, {1}, MissingOutput::refused, true},
    {"ZantrelVoiceChain", 13, 1, 84, idRange(0, 9), idRange(10, 12), 9, 0, {1}, MissingOutput::skipped, true},
};

// Lets GoogleTest print a row as its bundle name.
void PrintTo(const HostileRow& row, std::ostream* os) { *os << row.bundle; }

}  // namespace zantrel::test
