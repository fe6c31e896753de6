#include "processor/ParameterText.h"

#include <cmath>

namespace
{
juce::String fixed (float value, int decimals)
{
    return juce::String (value, decimals);
}

juce::String signedPercent (float value)
{
    return (value > 0.0f ? "+" : "") + juce::String (juce::roundToInt (100.0f * value)) + " %";
}

// A typed number: optional sign, digits with an optional decimal point (or comma), then
// whatever follows, lower-cased and without blanks, as its unit.
struct TypedNumber
{
    bool hasNumber = false;
    bool plus = false;
    bool minus = false;
    int decimals = 0;
    float magnitude = 0.0f;
    juce::String unit;

    float value() const noexcept { return minus ? -magnitude : magnitude; }
    bool unitStartsWith (const char* prefix) const { return unit.startsWith (prefix); }
};

TypedNumber readNumber (const juce::String& text)
{
    TypedNumber n;
    auto t = text.trim();

    if (t.startsWithChar ('+') || t.startsWithChar ('-'))
    {
        n.plus = t[0] == '+';
        n.minus = t[0] == '-';
        t = t.substring (1).trimStart();
    }

    juce::String digits;
    int i = 0;
    bool seenPoint = false;

    for (; i < t.length(); ++i)
    {
        const auto c = t[i];

        if (juce::CharacterFunctions::isDigit (c))
        {
            digits << juce::String::charToString (c);
            n.hasNumber = true;
            if (seenPoint)
                ++n.decimals;
        }
        else if ((c == '.' || c == ',') && ! seenPoint)
        {
            digits << ".";
            seenPoint = true;
        }
        else
        {
            break;
        }
    }

    if (n.hasNumber)
        n.magnitude = (float) digits.getDoubleValue();

    n.unit = t.substring (i).toLowerCase().removeCharacters (" \t");
    return n;
}

// A text that shows a sign in front of a value that rounds to zero came from a value
// just beside zero: give one back, so the sign survives.
float keepSignOfZero (const TypedNumber& n, float value, bool roundsToZero, float nearZero)
{
    if (roundsToZero && n.plus)
        return nearZero;
    if (roundsToZero && n.minus)
        return -nearZero;
    return value;
}
} // namespace

//==============================================================================
juce::String percentText (float value, int)
{
    return juce::String (juce::roundToInt (100.0f * value)) + " %";
}

juce::String decibelText (float value, int)
{
    return (value > 0.05f ? "+" : "") + fixed (value, 1) + " dB";
}

juce::String disperserFreqText (float value, int)
{
    if (value < 1000.0f)
        return juce::String (juce::roundToInt (value)) + " Hz";
    return fixed (value / 1000.0f, 1) + " kHz";
}

juce::String combFreqText (float value, int)
{
    if (value < 100.0f)
        return fixed (value, 1) + " Hz";
    if (value < 1000.0f)
        return juce::String (juce::roundToInt (value)) + " Hz";
    return fixed (value / 1000.0f, value < 9995.0f ? 2 : 1) + " kHz";
}

juce::String feedbackText (float value, int) { return signedPercent (value); }
juce::String lfoDepthText (float value, int) { return signedPercent (value); }
juce::String envDepthText (float value, int) { return signedPercent (value); }

juce::String densityText (int value, int)
{
    return juce::String (value) + (value == 1 ? " comb" : " combs");
}

juce::String spreadText (float value, int)
{
    if (value < 0.08f)
        return "UNISON";
    if (std::abs (value - 0.5f) < 0.04f)
        return "HARMONIC";
    if (value < 0.5f)
        return "HARM " + juce::String (juce::roundToInt (200.0f * value)) + " %";
    return "INHARM " + juce::String (juce::roundToInt (200.0f * (value - 0.5f))) + " %";
}

juce::String lfoRateText (float value, int)
{
    return fixed (value, value < 1.0f ? 2 : 1) + " Hz";
}

juce::String envTimeText (float value, int)
{
    if (value < 1000.0f)
        return (value < 10.0f ? fixed (value, 1) : juce::String (juce::roundToInt (value))) + " ms";
    return fixed (value / 1000.0f, 2) + " s";
}

juce::String echoText (float value, int)
{
    return "x" + fixed (value, 1);
}

juce::String spiralText (float value, int)
{
    return (value > 0.0f ? "+" : "") + fixed (std::abs (value) * value * 30.0f, 2) + " Hz";
}

//==============================================================================
float percentFromText (const juce::String& text)
{
    return readNumber (text).value() / 100.0f;
}

float decibelFromText (const juce::String& text)
{
    const auto n = readNumber (text);
    const auto value = n.value();

    // Only 0.05 dB itself is shown as an unsigned "0.1 dB"; anything above gets a "+".
    if (! n.plus && ! n.minus && std::abs (value - 0.1f) < 1.0e-4f)
        return 0.05f;

    return keepSignOfZero (n, value, std::abs (value) < 0.05f, 0.01f);
}

float disperserFreqFromText (const juce::String& text)
{
    const auto n = readNumber (text);

    if (n.unitStartsWith ("k"))
        return n.value() * 1000.0f;

    // "1000 Hz" is what values just below 1 kHz show.
    if (juce::roundToInt (n.value()) == 1000)
        return 999.75f;

    return n.value();
}

float combFreqFromText (const juce::String& text)
{
    const auto n = readNumber (text);
    const auto value = n.value();

    if (n.unitStartsWith ("k"))
    {
        // "10.00 kHz" can only come from just below 9995 Hz.
        if (n.decimals >= 2 && value * 1000.0f >= 9995.0f && value * 1000.0f < 10005.0f)
            return 9994.9f;
        return value * 1000.0f;
    }

    // "100.0 Hz" (one decimal) is what values just below 100 Hz show; "1000 Hz" those just below 1 kHz.
    if (n.decimals > 0 && value >= 99.95f && value < 100.05f)
        return 99.97f;
    if (juce::roundToInt (value) == 1000)
        return 999.75f;

    return value;
}

float signedPercentFromText (const juce::String& text)
{
    const auto n = readNumber (text);
    const auto value = n.value() / 100.0f;
    return n.plus && juce::roundToInt (100.0f * value) == 0 ? 0.002f : value;
}

int densityFromText (const juce::String& text)
{
    return juce::roundToInt (readNumber (text).value());
}

float spreadFromText (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();

    if (t.startsWith ("unison"))
        return 0.0f;
    if (t.startsWith ("harmonic"))
        return 0.5f;
    if (t.startsWith ("inharm"))
        return 0.5f + readNumber (t.substring (6)).value() / 200.0f;
    if (t.startsWith ("harm"))
        return readNumber (t.substring (4)).value() / 200.0f;

    // A bare number is a share of the knob's travel.
    return readNumber (t).value() / 100.0f;
}

float lfoRateFromText (const juce::String& text)
{
    const auto n = readNumber (text);
    const auto value = n.value();

    // Two decimals at 1 Hz: shown by rates just below 1 Hz.
    if (n.decimals >= 2 && value >= 0.995f && value < 1.005f)
        return 0.998f;

    return value;
}

float envTimeFromText (const juce::String& text)
{
    const auto n = readNumber (text);
    const auto value = n.value();

    if (n.unitStartsWith ("s"))
        return value * 1000.0f;

    if (n.decimals > 0 && value >= 9.95f && value < 10.05f)
        return 9.97f; // "10.0 ms" is shown just below 10 ms
    if (juce::roundToInt (value) == 1000)
        return 999.75f; // "1000 ms" is shown just below one second

    return value;
}

float echoFromText (const juce::String& text)
{
    auto t = text.trim();
    if (t.startsWithIgnoreCase ("x"))
        t = t.substring (1);
    return readNumber (t).value();
}

float spiralFromText (const juce::String& text)
{
    const auto n = readNumber (text);
    const auto hz = n.value();
    const auto value = std::copysign (std::sqrt (std::abs (hz) / 30.0f), hz);
    return keepSignOfZero (n, value, std::abs (hz) < 0.005f, 0.005f);
}

int choiceIndexFromText (const juce::StringArray& choices, const juce::String& text)
{
    return choices.indexOf (text.trim(), true);
}
