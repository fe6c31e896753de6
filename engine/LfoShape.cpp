#include "engine/LfoShape.h"

#include "engine/LeadingNumber.h"

#include <cmath>
#include <cstring>

namespace qc
{

namespace
{
    // JUCE's number parsing accepts "nan" and "inf"; such a field makes the whole
    // item unusable rather than poisoning the table.
    bool parsePoint (const char* begin, const char* end, LfoPoint& point)
    {
        // Exactly three fields: two commas.
        const char* commas[2];
        int found = 0;
        for (const char* p = begin; p < end; ++p)
        {
            if (*p != ',')
                continue;
            if (found == 2)
                return false;
            commas[found++] = p;
        }
        if (found != 2)
            return false;

        const float x = (float) readLeadingNumber (begin, commas[0]);
        const float y = (float) readLeadingNumber (commas[0] + 1, commas[1]);
        const float curve = (float) readLeadingNumber (commas[1] + 1, end);
        if (! (std::isfinite (x) && std::isfinite (y) && std::isfinite (curve)))
            return false;

        point = { juce::jlimit (0.0f, 1.0f, x), juce::jlimit (0.0f, 1.0f, y), juce::jlimit (-1.0f, 1.0f, curve) };
        return true;
    }
} // namespace

LfoShape LfoShape::fromString (const juce::String& text)
{
    LfoShape result;
    std::vector<LfoPoint> collected;

    // One pass over the bytes: items end at ";" (empty text has none, a trailing ";"
    // adds an empty one). Reading stops after maxPoints items, kept or not, so a long
    // run of unusable items cannot cost more than the text's length once.
    const char* p = text.toRawUTF8();
    const char* const end = p + text.getNumBytesAsUTF8();
    for (int items = 0; p < end && items < maxPoints; ++items)
    {
        const auto* semicolon = static_cast<const char*> (std::memchr (p, ';', (size_t) (end - p)));
        const char* itemEnd = semicolon != nullptr ? semicolon : end;

        LfoPoint point;
        if (parsePoint (p, itemEnd, point))
            collected.push_back (point);

        if (semicolon == nullptr)
            break;
        p = semicolon + 1;
    }

    if (collected.size() >= 2)
    {
        collected.front().x = 0.0f;
        collected.back().x = 1.0f;
        result.points = std::move (collected);
    }
    return result;
}

juce::String LfoShape::toString() const
{
    juce::String text;
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i > 0)
            text << ';';
        const auto& p = points[i];
        text << juce::String (p.x, 4) << ',' << juce::String (p.y, 4) << ',' << juce::String (p.curve, 4);
    }
    return text;
}

float LfoShape::valueAt (float x) const
{
    const auto n = points.size();
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return std::isfinite (points[0].y) ? points[0].y : 0.0f;

    x = std::isfinite (x) ? juce::jlimit (0.0f, 1.0f, x) : 0.0f;

    size_t seg = n - 2;
    for (size_t i = 0; i + 1 < n; ++i)
    {
        if (x <= points[i + 1].x)
        {
            seg = i;
            break;
        }
    }

    const auto& a = points[seg];
    const auto& b = points[seg + 1];

    float t = 1.0f;
    if (b.x > a.x)
        t = juce::jlimit (0.0f, 1.0f, (x - a.x) / (b.x - a.x));

    const float k = -8.0f * b.curve;
    float value;
    if (std::abs (k) < 0.001f)
        value = a.y + (b.y - a.y) * t;
    else
        value = a.y + (b.y - a.y) * (std::exp (k * t) - 1.0f) / (std::exp (k) - 1.0f);

    // Shapes handed in directly (not parsed) may carry anything; the table and
    // the screen must only ever see numbers.
    return std::isfinite (value) ? value : 0.0f;
}

} // namespace qc
