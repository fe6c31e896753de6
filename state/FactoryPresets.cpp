/*
 * Holds the built-in comb-1 sounds as a fixed table and turns one record into a flat array of
 * plain values. getFactoryPresetParameterIds and getFactoryPresetValues share one index order, so
 * value i belongs to ID i. The first nine values come from the named fields and the last ten from
 * mutations, in their stored order.
 */
#include "state/FactoryPresets.h"

namespace qc
{
const std::array<FactoryPreset, numFactoryPresets>& getFactoryPresets()
{
    // Each row follows FactoryPreset's field order: name, freq, feedback, damping, density,
    // spread, stereo, drift, mix, genome, then the ten mutation values. The table is a
    // function-local static, built once and returned by reference.
    static const std::array<FactoryPreset, numFactoryPresets> presets { {
        { "SILO 47", 55.0f, 0.93f, 0.35f, 8, 0.62f, 0.7f, 0.15f, 0.6f, 47, { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "METAL PIPE", 180.0f, 0.97f, 0.15f, 4, 0.5f, 0.4f, 0.05f, 0.55f, 3, { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "HOLLOW SQUARE", 98.0f, -0.92f, 0.25f, 6, 0.5f, 0.5f, 0.1f, 0.5f, 11, { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "FLANGER GHOST", 400.0f, 0.8f, 0.4f, 2, 0.02f, 0.9f, 0.6f, 0.5f, 7, { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "BELL SWARM", 330.0f, 0.96f, 0.1f, 12, 0.88f, 0.8f, 0.2f, 0.5f, 1234, { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "TENTACLE CHOIR", 65.0f, 0.95f, 0.55f, 16, 0.3f, 1.0f, 0.35f, 0.6f, 666, { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "FALLOUT DRONE", 36.0f, 0.985f, 0.6f, 10, 0.75f, 0.6f, 0.4f, 0.7f, 1945, { 1.0f, 0.45f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "DEAD RADIO", 900.0f, -0.85f, 0.05f, 5, 0.95f, 0.3f, 0.8f, 0.45f, 404, { 1.0f, 0.0f, 0.7f, 0.0f, 0.55f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "SILO ECHOES", 80.0f, 0.9f, 0.45f, 4, 0.62f, 0.9f, 0.12f, 0.45f, 1983, { 9.0f, 0.25f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "BIOHAZARD BELL", 260.0f, 0.95f, 0.15f, 9, 0.8f, 0.7f, 0.15f, 0.5f, 99, { 1.0f, 0.15f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "MUTANT SWOOP", 140.0f, 0.93f, 0.3f, 6, 0.5f, 0.8f, 0.2f, 0.55f, 8008, { 3.0f, 0.2f, 0.3f, -0.4f, 0.0f, 0.8f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "BARBER SILO", 110.0f, 0.96f, 0.25f, 6, 0.45f, 0.8f, 0.1f, 0.55f, 313, { 2.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 0.35f, 0.0f, 0.0f, 0.0f } },
        { "RUSTED BLOOM", 70.0f, 0.94f, 0.35f, 8, 0.7f, 0.9f, 0.15f, 0.6f, 2077, { 4.0f, 0.3f, 0.2f, 0.0f, 0.1f, 0.0f, 0.0f, 0.55f, 0.8f, 0.5f } },
        { "BUNKER HUM", 21.7047f, 0.84f, 0.5483f, 11, 0.0f, 0.4105f, 0.0337f, 0.593f, 13414, { 1.8328f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3029f } },
        { "SONAR WARP", 29.4179f, 0.6866f, 0.3364f, 1, 0.2289f, 0.0f, 0.1423f, 1.0f, 94631, { 15.7583f, 0.4287f, 0.0f, 0.0f, 0.8885f, -0.5571f, 0.0f, 0.0f, 0.6712f, 0.0f } },
        { "LASER LEECH", 22.7646f, 0.6549f, 0.2712f, 1, 0.8571f, 0.0f, 0.3057f, 1.0f, 61538, { 1.0f, 0.0f, 0.7102f, 0.7389f, 0.4261f, 0.3019f, 0.0f, 0.0f, 0.3769f, 0.3801f } },
        { "BROKEN BEACON", 22.7646f, 0.4139f, 0.2712f, 1, 0.4426f, 0.0f, 0.8808f, 0.7885f, 22175, { 4.8926f, 0.0f, 0.6302f, -0.4634f, 0.0f, 0.0f, 0.1411f, 0.1866f, 0.0f, 0.0f } },
        { "CHROME GULLET", 35.2966f, 0.6674f, 0.2712f, 1, 0.8877f, 0.0f, 0.0746f, 1.0f, 41268, { 1.0f, 0.5432f, 0.6275f, -0.838f, 0.0f, -0.613f, 0.0f, 0.0f, 0.0f, 0.9485f } },
    } };
    return presets;
}

const std::array<const char*, 19>& getFactoryPresetParameterIds()
{
    // Must stay in step with getFactoryPresetValues. Indices 0 to 8 name the record's fields, and
    // 9 to 18 name the mutations from stretch to tilt.
    static const std::array<const char*, 19> ids { {
        "freq", "feedback", "damping", "density", "spread", "stereo", "drift", "mix", "genome",
        "stretch", "coupling", "drive", "disperse", "loopHp", "bend", "shift", "crush", "duck", "tilt" } };
    return ids;
}

std::array<float, 19> getFactoryPresetValues (const FactoryPreset& p)
{
    // Zero-initialised, though every slot gets written: 0 to 8 below and 9 to 18 by the loop.
    std::array<float, 19> v {};
    v[0] = p.freq;
    v[1] = p.feedback;
    v[2] = p.damping;
    // density and genome are ints in the record and become floats here. A genome like 94631 stays
    // exact, because it is well under 2^24, the limit for exact integers in a float.
    v[3] = (float) p.density;
    v[4] = p.spread;
    v[5] = p.stereo;
    v[6] = p.drift;
    v[7] = p.mix;
    v[8] = (float) p.genome;
    // mutations has ten entries, so i runs from 0 to 9 and fills v[9] to v[18]. For SILO ECHOES,
    // v[9] (stretch) is 9.0 and v[10] (coupling) is 0.25.
    for (std::size_t i = 0; i < p.mutations.size(); ++i)
        v[9 + i] = p.mutations[i];
    return v;
}
} // namespace qc
