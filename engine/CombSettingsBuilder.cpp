/*
 * Builds the per-comb and whole-engine parameter snapshots from the processor's stored parameters,
 * and holds the plain arithmetic for combining a knob with its LFO and envelope. buildCombSettings
 * copies each comb row that names a snapshot field, overwrites the main knobs with their modulated
 * values, then applies keytracking. buildBlockParameters calls it for each comb and sums the
 * global output modulation from the combs that are on. A negative lfo or env argument switches
 * that source off, which is how getCombSettings gives the unmodulated view.
 * getModulatedNormalisedValue repeats the same sum for one named target, for display.
 */
#include "engine/CombSettingsBuilder.h"

#include "processor/ParameterIds.h"
#include "processor/QuorvelCombProcessor.h"

#include <algorithm>
#include <cmath>

namespace qc
{
namespace
{
// Nearest whole number (halves away from zero), held to the row's bounds.
int32_t heldWholeNumber (float value, const qcparam::ValueRange& bounds) noexcept
{
    // std::round takes halves away from zero (2.5 gives 3, -2.5 gives -3). The clamp happens in
    // float, before the cast to an integer.
    return (int32_t) std::clamp (std::round (value), bounds.start, bounds.end);
}
} // namespace

int32_t roundedDensity (float value) noexcept
{
    return heldWholeNumber (value, qcparam::combRow ("density").values);
}

float lfoTerm (float lfoValue, bool bipolar) noexcept
{
    // Bipolar maps 0..1 onto -1..1, so an LFO value of 0.25 gives -0.5, while unipolar passes 0.25
    // through.
    return bipolar ? 2.0f * lfoValue - 1.0f : lfoValue;
}

float modulatedNormalisedValue (float normalised, float lfoDepth, float lfoValue, bool bipolar,
                                float envDepth, float envValue) noexcept
{
    // Example: normalised 0.5, bipolar LFO at 1 with depth 0.2, envelope 0.5 with depth 0.4 gives
    // 0.5 + 0.2 + 0.2 = 0.9. Sums outside the range are held to 0..1.
    const float x = (lfoDepth * lfoTerm (lfoValue, bipolar) + normalised) + envDepth * envValue;
    return std::clamp (x, 0.0f, 1.0f);
}

float keytrackedFrequency (float freq, float keytrackRatio) noexcept
{
    return std::clamp (freq * keytrackRatio, 20.0f, 20000.0f);
}

float tailSeconds (float tailChoice) noexcept
{
    const auto t = std::lround (tailChoice);
    // The choice is rounded first, so 1.4 gives 1 (4 s), any value rounding to 2 or more gives 1
    // s, and 0 or below gives 0 (off).
    return t == 1 ? 4.0f : (t >= 2 ? 1.0f : 0.0f);
}
} // namespace qc

namespace
{
// Out-of-range comb indexes go to the nearest comb rather than past the per-comb arrays.
int clampComb (int comb) noexcept { return std::clamp (comb, 0, combCount - 1); }

// Index of the global output among each comb's modulation targets.
constexpr int outputTarget = globalModTargetIndex;

// The main-block rows of the main knobs, in modulation-target order.
constexpr auto mainKnobRows = qcparam::rowsOf<qcparam::Group::mainKnob>();

// A comb parameter's plain value into the snapshot field its row names.
void landInComb (CombSettings& s, const qcparam::Row& row, float value) noexcept
{
    // A row names either a float field or an integer field. Integer fields get the value rounded
    // and held to the row's bounds. A row naming neither leaves the snapshot as it is.
    if (row.landsIn.combValue != nullptr)
        s.*row.landsIn.combValue = value;
    else if (row.landsIn.combCount != nullptr)
        s.*row.landsIn.combCount = qc::heldWholeNumber (value, row.values);
}
} // namespace

//==============================================================================
CombSettings QuorvelCombProcessor::buildCombSettings (int comb, float lfo, float env) const noexcept
{
    // comb is used unclamped here; callers either clamp it or loop within 0..combCount-1.
    const auto& access = combAccess[(size_t) comb];
    CombSettings s;

    for (const auto& row : qcparam::combParameters)
        if (row.landsIn.isSet())
            landInComb (s, row, (access.*row.rawValue)->load());

    copyPublishedVoicing (comb, s.voicing);

    // Both sources negative skips modulation entirely. One negative source reads its depth as 0,
    // so only the other acts.
    if (lfo >= 0.0f || env >= 0.0f)
    {
        for (size_t t = 0; t < mainKnobRows.size(); ++t)
        {
            const auto& target = access.modTargets[t];
            const float lfoDepth = lfo >= 0.0f ? target.depth->load() : 0.0f;
            const float envDepth = env >= 0.0f ? access.envDepths[t]->load() : 0.0f;

            // The comb bank smooths faster wherever an envelope reaches, moving or not.
            if (envDepth != 0.0f)
                (t == 0 ? s.fastDelay : s.fastParams) = true;

            if (lfoDepth == 0.0f && envDepth == 0.0f)
                continue;

            // The result overwrites the plain value written by the first pass: it is converted
            // back through the knob's own range and lands in the same field.
            const float x = qc::modulatedNormalisedValue (target.parameter->getValue(), lfoDepth, lfo,
                                                          access.modBipolar[t].load(), envDepth, env);
            landInComb (s, qcparam::combParameters[mainKnobRows[t]], target.parameter->convertFrom0to1 (x));
        }
    }

    // Keytracking applies to every snapshot, so the editor's plain view follows the notes too.
    s.freq = qc::keytrackedFrequency (s.freq, getKeytrackRatio (comb));
    return s;
}

BlockParameters QuorvelCombProcessor::buildBlockParameters (const std::array<float, combCount>& lfo,
                                                            const std::array<float, combCount>& env) const noexcept
{
    BlockParameters p;
    float outputSum = 0.0f;
    bool outputTouched = false;

    for (size_t c = 0; c < (size_t) combCount; ++c)
    {
        const auto& access = combAccess[c];
        p.combs[c] = buildCombSettings ((int) c, lfo[c], env[c]);
        // Switch parameters count as on above 0.5.
        p.on[c] = access.on->load() > 0.5f;

        // Only combs that are on feed the global output, and their terms add. For example, two
        // combs with envelope depth 0.3 and envelope 1 raise the output by 0.6 normalised before
        // clamping.
        if (p.on[c])
        {
            const float lfoDepth = access.modTargets[outputTarget].depth->load();
            const float envDepth = access.envDepths[outputTarget]->load();

            if (lfoDepth != 0.0f)
            {
                outputSum += lfoDepth * qc::lfoTerm (lfo[c], access.modBipolar[outputTarget].load());
                outputTouched = true;
            }

            if (envDepth != 0.0f)
            {
                outputSum += envDepth * env[c];
                outputTouched = true;
            }
        }

        // Disperser settings are copied unmodulated. Switch rows become true above 0.5.
        auto& d = p.dispersers[c];
        for (const auto& row : qcparam::disperserParameters)
        {
            if (! row.landsIn.isSet())
                continue;

            const float value = (access.*row.rawValue)->load();
            if (row.landsIn.disperserValue != nullptr)
                d.*row.landsIn.disperserValue = value;
            else if (row.landsIn.disperserSwitch != nullptr)
                d.*row.landsIn.disperserSwitch = value > 0.5f;
        }
    }

    if (outputTouched)
    {
        // Comb 0's output target parameter stands for the single global output. The summed
        // modulation is added in normalised space and clamped before conversion.
        auto* output = combAccess[0].modTargets[outputTarget].parameter;
        p.output = output->convertFrom0to1 (std::clamp (outputSum + output->getValue(), 0.0f, 1.0f));
    }
    else
    {
        // With no comb touching the output, the stored plain value is used without any conversion.
        p.output = outputValue->load();
    }

    // lround, then held to the four clip modes 0..3.
    p.clip = (int32_t) std::clamp (std::lround (clipValue->load()), 0L, 3L);
    p.autogain = autogainValue->load() > 0.5f;
    p.tail = qc::tailSeconds (tailValue->load());
    return p;
}

CombSettings QuorvelCombProcessor::getCombSettings (int comb) const
{
    // Both sources off; keytracking still applies.
    return buildCombSettings (clampComb (comb), -1.0f, -1.0f);
}

CombSettings QuorvelCombProcessor::getLiveCombSettings (int comb) const
{
    comb = clampComb (comb);
    return buildCombSettings (comb, lfoValue[(size_t) comb].load(), envLevel[(size_t) comb].load());
}

float QuorvelCombProcessor::getModulatedNormalisedValue (const juce::String& target, int comb) const
{
    // Unknown target ids give 0.
    const auto found = std::find_if (modTargetIds.begin(), modTargetIds.end(),
                                     [&target] (const char* id) { return target == id; });
    if (found == modTargetIds.end())
        return 0.0f;

    const auto t = (size_t) std::distance (modTargetIds.begin(), found);
    comb = clampComb (comb);
    float v = combAccess[(size_t) comb].modTargets[t].parameter->getValue();

    for (int c = 0; c < combCount; ++c)
    {
        // The global output gathers every comb that is on; a main knob only its own comb.
        if (t == (size_t) outputTarget ? ! isCombOn (c) : c != comb)
            continue;

        const auto& access = combAccess[(size_t) c];
        const float lfoDepth = access.modTargets[t].depth->load();
        const float envDepth = access.envDepths[t]->load();
        // Zero depths add nothing here, so there is no skip test as in buildCombSettings.
        // Bipolarity is looked up by target name.
        v = v + (lfoDepth * qc::lfoTerm (lfoValue[(size_t) c].load(), isModBipolar (c, target))
                 + envLevel[(size_t) c].load() * envDepth);
    }

    return std::clamp (v, 0.0f, 1.0f);
}

bool QuorvelCombProcessor::isCombOn (int comb) const noexcept
{
    return combAccess[(size_t) clampComb (comb)].on->load() > 0.5f;
}

float QuorvelCombProcessor::getKeytrackRatio (int comb) const noexcept
{
    // Keytrack off gives ratio 1. Otherwise the offset counts semitones: an offset of 12 gives 2,
    // doubling the frequency. comb is not clamped here.
    if (combAccess[(size_t) comb].keytrack->load() <= 0.5f)
        return 1.0f;

    return std::exp2 (keytrackOffset.load() / 12.0f);
}
