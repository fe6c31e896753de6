/*
 * Turns a comb's voicing curve into the text stored for it and back. A flat curve writes as empty
 * text. Reading accepts only a full list of curve.size() comma-separated numbers and gives the
 * flat curve for anything else, including empty text.
 */
#include "state/VoicingText.h"

#include "engine/LeadingNumber.h"

#include <cmath>

namespace qc
{

juce::String voicingToString (const VoicingCurve& curve)
{
    bool flat = true;
    for (float v : curve)
        if (! (v >= 0.999f)) // a NaN is not flat
            flat = false;
    if (flat)
        return {};

    juce::String text;
    for (size_t i = 0; i < curve.size(); ++i)
    {
        if (i > 0)
            text << ',';
        // Three decimals, so a band of 0.9994 is written as 0.999.
        text << juce::String (curve[i], 3);
    }
    return text;
}

VoicingCurve voicingFromString (const juce::String& text)
{
    auto curve = makeFlatVoicingCurve();
    const char* p = text.toRawUTF8();
    const char* const end = p + text.getNumBytesAsUTF8();
    if (p == end)
        return curve;

    // Exactly 48 items: 47 commas. Counting stops at the first comma too many.
    std::array<const char*, 48> itemEnds {};
    size_t items = 0;
    for (const char* q = p; q < end; ++q)
    {
        if (*q != ',')
            continue;
        if (items + 1 == curve.size())
            return curve;
        itemEnds[items++] = q;
    }
    if (items + 1 != curve.size())
        return curve;
    // The last item has no comma after it, so it runs to the end of the text.
    itemEnds[items] = end;

    for (size_t i = 0; i < curve.size(); ++i)
    {
        const char* itemStart = i == 0 ? p : itemEnds[i - 1] + 1;
        const float v = (float) readLeadingNumber (itemStart, itemEnds[i]);
        // An item reading 1.4 gives 1 and -0.2 gives 0, while an infinite or NaN reading gives 0
        // rather than a clamped end.
        curve[i] = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    }
    return curve;
}

} // namespace qc
