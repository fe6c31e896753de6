#include "engine/LfoShape.h"

#include <cmath>

namespace qc
{

namespace
{
    // JUCE's number parsing accepts "nan" and "inf"; such a field makes the whole
    // item unusable rather than poisoning the table.
    bool parsePoint (const juce::String& item, LfoPoint& point)
    {
        const auto fields = juce::StringArray::fromTokens (item, ",", "");
        if (fields.size() != 3)
            return false;

        const float x = fields[0].getFloatValue();
        const float y = fields[1].getFloatValue();
        const float curve = fields[2].getFloatValue();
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

    // Walk the ";"-separated items by hand so that an enormous text stops being
    // read once the point limit is reached. Same items as StringArray::fromTokens:
    // empty text has none, a trailing ";" adds an empty one.
    if (text.isNotEmpty())
    {
        int start = 0;
        for (;;)
        {
            const int end = text.indexOfChar (start, ';');
            LfoPoint point;
            if (parsePoint (text.substring (start, end < 0 ? text.length() : end), point))
            {
                collected.push_back (point);
                if ((int) collected.size() >= maxPoints)
                    break;
            }
            if (end < 0)
                break;
            start = end + 1;
        }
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
