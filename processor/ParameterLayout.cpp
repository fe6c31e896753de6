#include "processor/QuorvelCombProcessor.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterText.h"

#include <cmath>
#include <limits>
#include <map>

using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using Range = juce::NormalisableRange<float>;
using TextFunction = qcparam::ValueToText;
using ReadFunction = qcparam::TextToValue;

namespace
{
juce::ParameterID makeCombParameterId (int comb, int versionHint, const juce::String& baseId)
{
    return { perCombParameterId (comb, baseId), versionHint };
}

// Built on the first layout and kept: the three combs' parameters of a row share one list
// ("lfoDiv" among them).
const juce::StringArray& choiceTexts (const qcparam::Row& row)
{
    static const auto lists = []
    {
        std::map<const qcparam::Row*, juce::StringArray> built;
        auto add = [&built] (const qcparam::Row& r)
        {
            if (r.values.kind == qcparam::Kind::choice)
                built[&r] = juce::StringArray (r.values.choices.texts.data(), r.values.choices.size);
        };

        for (const auto& r : qcparam::globalParameters)
            add (r);
        qcparam::forEachCombRow (add);
        return built;
    }();

    return lists.at (&row);
}

Range makeRange (const qcparam::ValueRange& values)
{
    switch (values.mapping)
    {
        case qcparam::Mapping::skewed:
            return { values.start, values.end, 0.0f, values.shape };

        case qcparam::Mapping::centred:
        {
            Range range (values.start, values.end);
            range.setSkewForCentre (values.shape);
            return range;
        }

        // From end to end instead of a skew; no snapping.
        case qcparam::Mapping::logarithmic:
        {
            auto logRangeFrom0to1 = [] (float start, float end, float normalised)
            { return start * std::pow (end / start, normalised); };
            auto logRangeTo0to1 = [] (float start, float end, float value)
            { return std::log (value / start) / std::log (end / start); };
            return { values.start, values.end, logRangeFrom0to1, logRangeTo0to1 };
        }

        case qcparam::Mapping::linear:
            break;
    }

    return { values.start, values.end, 0.0f, 1.0f };
}

// A host keeps a normalised value: a plain value read from text lands back through the
// range, which may move it by a hair across one of the text's own thresholds (1 kHz,
// 10 ms, zero, the HARMONIC band). Step it by the smallest amount that shows the typed
// text itself, or failing that the text of the value read.
float settle (const Range& range, TextFunction toText, const juce::String& typed, float value)
{
    auto showsAfterTrip = [&] (float probe, const juce::String& wanted)
    { return toText (range.convertFrom0to1 (range.convertTo0to1 (probe)), 0).equalsIgnoreCase (wanted); };

    for (const auto& wanted : { typed.trim(), toText (value, 0) })
    {
        auto up = value;
        auto down = value;

        for (int step = 0; step < 64; ++step)
        {
            if (showsAfterTrip (up, wanted))
                return up;
            if (showsAfterTrip (down, wanted))
                return down;

            up = std::nextafter (up, std::numeric_limits<float>::infinity());
            down = std::nextafter (down, -std::numeric_limits<float>::infinity());
        }
    }

    return value;
}

struct Builder
{
    Layout& layout;

    void addFloat (juce::ParameterID id, const juce::String& name, Range range, float defaultValue,
                   TextFunction toText, ReadFunction fromText)
    {
        auto attributes = juce::AudioParameterFloatAttributes()
                              .withStringFromValueFunction (toText)
                              .withValueFromStringFunction ([range, toText, fromText] (const juce::String& text)
                                                            {
                                                                // A text the reader refuses reads as 0, as words did
                                                                // before: this interface cannot refuse.
                                                                const auto value = fromText (text);
                                                                return value ? settle (range, toText, text, *value) : 0.0f;
                                                            });

        // Hosts show a default through its normalised value, and on a skewed range that
        // trip can land a hair below it: 1 Hz would show "1.00 Hz". Keep the nearest value
        // that shows the default's own text (the default itself wherever it already does).
        const auto storedDefault = settle (range, toText, toText (defaultValue, 0), defaultValue);
        layout.add (std::make_unique<juce::AudioParameterFloat> (id, name, range, storedDefault, attributes));
    }

    void addChoice (juce::ParameterID id, const juce::String& name, const juce::StringArray& choices, int defaultIndex)
    {
        auto attributes = juce::AudioParameterChoiceAttributes()
                              .withValueFromStringFunction ([choices] (const juce::String& text)
                                                            { return choiceIndexFromText (choices, text); });
        layout.add (std::make_unique<juce::AudioParameterChoice> (id, name, choices, defaultIndex, attributes));
    }

    void addInt (juce::ParameterID id, const juce::String& name, int minimum, int maximum, int defaultValue,
                 const qcparam::Texts& texts)
    {
        auto attributes = juce::AudioParameterIntAttributes();
        if (texts.countToText != nullptr)
            attributes = attributes.withStringFromValueFunction (texts.countToText);
        const auto fromText = texts.countFromText != nullptr ? texts.countFromText : wholeNumberFromText;
        attributes = attributes.withValueFromStringFunction ([fromText] (const juce::String& text)
                                                             { return fromText (text).value_or (0); });
        layout.add (std::make_unique<juce::AudioParameterInt> (id, name, minimum, maximum, defaultValue, attributes));
    }

    void add (const qcparam::Row& row, juce::ParameterID id, const juce::String& name, float defaultValue)
    {
        const auto& values = row.values;
        switch (values.kind)
        {
            case qcparam::Kind::floating:
                addFloat (id, name, makeRange (values), defaultValue, row.texts.toText, row.texts.fromText);
                break;
            case qcparam::Kind::choice:
                addChoice (id, name, choiceTexts (row), (int) defaultValue);
                break;
            case qcparam::Kind::integer:
                addInt (id, name, (int) values.start, (int) values.end, (int) defaultValue, row.texts);
                break;
        }
    }
};

void addGlobals (Builder& b)
{
    for (const auto& row : qcparam::globalParameters)
        b.add (row, { row.id, row.version.firstComb }, row.name, row.defaultValue.firstComb);
}

// One comb's rows of a table; a depth row makes one parameter per modulation target.
template <std::size_t n>
void addCombRows (Builder& b, const std::array<qcparam::Row, n>& table, int comb)
{
    for (const auto& row : table)
    {
        auto add = [&] (const juce::String& baseId, const juce::String& name)
        {
            b.add (row, makeCombParameterId (comb, row.version.forComb (comb), baseId), perCombParameterName (comb, name),
                   row.defaultValue.forComb (comb));
        };

        if (row.group == qcparam::Group::lfoDepths || row.group == qcparam::Group::envDepths)
        {
            for (const auto* target : modTargetIds)
                add (row.id + juce::String (target), row.name + juce::String (target).toUpperCase());
        }
        else
        {
            add (row.id, row.name);
        }
    }
}
} // namespace

Layout QuorvelCombProcessor::createLayout()
{
    Layout layout;
    Builder builder { layout };

    addGlobals (builder);

    for (int comb = 0; comb < combCount; ++comb)
        addCombRows (builder, qcparam::disperserParameters, comb);

    for (int comb = 0; comb < combCount; ++comb)
        addCombRows (builder, qcparam::combParameters, comb);

    return layout;
}
