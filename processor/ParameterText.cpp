#include "processor/ParameterText.h"

#include "engine/LeadingNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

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

// A typed number: optional sign, digits with an optional decimal point (or comma) and an
// optional exponent ("1e3"), then what follows, lower-cased and without blanks, as its unit.
struct TypedNumber
{
    bool plus = false;
    bool minus = false;
    int decimals = 0;
    float magnitude = 0.0f;
    juce::String unit;

    float value() const noexcept { return minus ? -magnitude : magnitude; }
    bool unitIsOneOf (std::initializer_list<const char*> units) const
    {
        return std::any_of (units.begin(), units.end(), [this] (const char* u) { return unit == u; });
    }
};

bool isAsciiDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

// Nothing when the text does not start with a number.
std::optional<TypedNumber> readNumber (const juce::String& text)
{
    TypedNumber n;
    auto t = text.trim();

    if (t.startsWithChar ('+') || t.startsWithChar ('-'))
    {
        n.plus = t[0] == '+';
        n.minus = t[0] == '-';
        t = t.substring (1).trimStart();
    }

    std::string digits;
    int i = 0;
    bool seenPoint = false, seenDigit = false;

    for (; i < t.length(); ++i)
    {
        const auto c = t[i];
        if (isAsciiDigit (c))
        {
            digits += (char) c;
            seenDigit = true;
            n.decimals += seenPoint ? 1 : 0;
        }
        else if ((c == '.' || c == ',') && ! seenPoint)
        {
            digits += '.';
            seenPoint = true;
        }
        else
        {
            break;
        }
    }

    if (! seenDigit)
        return std::nullopt;

    // An exponent only where digits follow the "e" (and its sign).
    if (t[i] == 'e' || t[i] == 'E')
    {
        int j = i + 1;
        if (t[j] == '+' || t[j] == '-')
            ++j;
        if (isAsciiDigit (t[j]))
        {
            digits += 'e';
            if (t[i + 1] == '-')
                digits += '-';
            for (i = j; isAsciiDigit (t[i]); ++i)
                digits += (char) t[i];
        }
    }

    // Our reader saturates a long exponent; beyond the float range the parameter snaps it.
    constexpr double largest = std::numeric_limits<float>::max();
    const double magnitude = qc::readLeadingNumber (digits.data(), digits.data() + digits.size());
    n.magnitude = (float) juce::jlimit (-largest, largest, magnitude);
    n.unit = t.substring (i).toLowerCase().removeCharacters (" \t");
    return n;
}

// A number followed by one of the units given (the empty unit for a bare number).
std::optional<TypedNumber> readNumberIn (const juce::String& text, std::initializer_list<const char*> units)
{
    auto n = readNumber (text);
    if (n && ! n->unitIsOneOf (units))
        return std::nullopt;
    return n;
}

// A whole number (a fraction rounds), held to the int range.
std::optional<int> wholeNumberFromText (const juce::String& text, std::initializer_list<const char*> units)
{
    const auto n = readNumberIn (text, units);
    if (! n)
        return std::nullopt;
    constexpr double lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    return (int) juce::jlimit (lowest, highest, std::round ((double) n->value()));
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
std::optional<float> percentFromText (const juce::String& text)
{
    const auto n = readNumberIn (text, { "", "%" });
    if (! n)
        return std::nullopt;
    return n->value() / 100.0f;
}

std::optional<float> decibelFromText (const juce::String& text)
{
    const auto n = readNumberIn (text, { "", "db" });
    if (! n)
        return std::nullopt;
    const auto value = n->value();

    // Only 0.05 dB itself is shown as an unsigned "0.1 dB"; anything above gets a "+".
    if (! n->plus && ! n->minus && std::abs (value - 0.1f) < 1.0e-4f)
        return 0.05f;

    return keepSignOfZero (*n, value, std::abs (value) < 0.05f, 0.01f);
}

std::optional<float> disperserFreqFromText (const juce::String& text)
{
    const auto n = readNumberIn (text, { "", "hz", "k", "khz" });
    if (! n)
        return std::nullopt;

    if (n->unit.startsWith ("k"))
        return n->value() * 1000.0f;

    // "1000 Hz" is what values just below 1 kHz show.
    if (juce::roundToInt (n->value()) == 1000)
        return 999.75f;

    return n->value();
}

std::optional<float> combFreqFromText (const juce::String& text)
{
    const auto n = readNumberIn (text, { "", "hz", "k", "khz" });
    if (! n)
        return std::nullopt;
    const auto value = n->value();

    if (n->unit.startsWith ("k"))
    {
        // "10.00 kHz" can only come from just below 9995 Hz.
        if (n->decimals >= 2 && value * 1000.0f >= 9995.0f && value * 1000.0f < 10005.0f)
            return 9994.9f;
        return value * 1000.0f;
    }

    // "100.0 Hz" (one decimal) is what values just below 100 Hz show; "1000 Hz" those just below 1 kHz.
    if (n->decimals > 0 && value >= 99.95f && value < 100.05f)
        return 99.97f;
    if (juce::roundToInt (value) == 1000)
        return 999.75f;

    return value;
}

std::optional<float> signedPercentFromText (const juce::String& text)
{
    const auto n = readNumberIn (text, { "", "%" });
    if (! n)
        return std::nullopt;
    const auto value = n->value() / 100.0f;
    return n->plus && juce::roundToInt (100.0f * value) == 0 ? 0.002f : value;
}

std::optional<int> densityFromText (const juce::String& text)
{
    return wholeNumberFromText (text, { "", "comb", "combs" });
}

std::optional<int> wholeNumberFromText (const juce::String& text)
{
    return wholeNumberFromText (text, { "" });
}

std::optional<float> spreadFromText (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();

    if (t == "unison")
        return 0.0f;
    if (t == "harmonic")
        return 0.5f;

    // "INHARM 10 %", "HARM 90 %", or a bare number: a share of the knob's travel.
    const bool inharmonic = t.startsWith ("inharm");
    const auto number = readNumberIn (t.substring (inharmonic ? 6 : (t.startsWith ("harm") ? 4 : 0)), { "", "%" });
    if (! number)
        return std::nullopt;
    if (inharmonic)
        return 0.5f + number->value() / 200.0f;
    if (t.startsWith ("harm"))
        return number->value() / 200.0f;
    return number->value() / 100.0f;
}

std::optional<float> lfoRateFromText (const juce::String& text)
{
    const auto n = readNumberIn (text, { "", "hz" });
    if (! n)
        return std::nullopt;
    const auto value = n->value();

    // Two decimals at 1 Hz: shown by rates just below 1 Hz.
    if (n->decimals >= 2 && value >= 0.995f && value < 1.005f)
        return 0.998f;

    return value;
}

std::optional<float> envTimeFromText (const juce::String& text)
{
    const auto n = readNumberIn (text, { "", "ms", "s", "sec" });
    if (! n)
        return std::nullopt;
    const auto value = n->value();

    if (n->unit.startsWith ("s"))
        return value * 1000.0f;

    if (n->decimals > 0 && value >= 9.95f && value < 10.05f)
        return 9.97f; // "10.0 ms" is shown just below 10 ms
    if (juce::roundToInt (value) == 1000)
        return 999.75f; // "1000 ms" is shown just below one second

    return value;
}

std::optional<float> echoFromText (const juce::String& text)
{
    auto t = text.trim();
    if (t.startsWithIgnoreCase ("x"))
        t = t.substring (1);
    const auto n = readNumberIn (t, { "", "x" });
    if (! n)
        return std::nullopt;
    return n->value();
}

std::optional<float> spiralFromText (const juce::String& text)
{
    const auto n = readNumberIn (text, { "", "hz" });
    if (! n)
        return std::nullopt;
    const auto hz = n->value();
    const auto value = std::copysign (std::sqrt (std::abs (hz) / 30.0f), hz);
    return keepSignOfZero (*n, value, std::abs (hz) < 0.005f, 0.005f);
}

int choiceIndexFromText (const juce::StringArray& choices, const juce::String& text)
{
    return choices.indexOf (text.trim(), true);
}
