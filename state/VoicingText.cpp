#include "state/VoicingText.h"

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
        text << juce::String (curve[i], 3);
    }
    return text;
}

VoicingCurve voicingFromString (const juce::String& text)
{
    auto curve = makeFlatVoicingCurve();
    const auto items = juce::StringArray::fromTokens (text, ",", "");
    if (items.size() != (int) curve.size())
        return curve;

    for (size_t i = 0; i < curve.size(); ++i)
    {
        const float v = items[(int) i].getFloatValue();
        curve[i] = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    }
    return curve;
}

} // namespace qc
