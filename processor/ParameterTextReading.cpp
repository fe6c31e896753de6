/*
 * Turns a host's typed text into a plain value for one parameter. A map from every parameter ID to
 * its row's texts is built once. Per-comb rows are expanded for each comb, and depth rows for each
 * modulation target. readParameterText sends choices to text matching and every other parameter to
 * its row's reader.
 */
#include "processor/ParameterTextReading.h"

#include "processor/ParameterIds.h"

#include <map>

namespace
{
// Every parameter ID with the texts of its row, named as the layout names them.
const std::map<juce::String, qcparam::Texts>& textsById()
{
    // Built on the first call only; a function-local static's initialisation is thread-safe in
    // C++.
    static const auto texts = []
    {
        std::map<juce::String, qcparam::Texts> byId;
        for (const auto& row : qcparam::globalParameters)
            byId[row.id] = row.texts;

        for (int comb = 0; comb < combCount; ++comb)
        {
            qcparam::forEachCombRow ([&] (const qcparam::Row& row)
            {
                // Depth rows stand for one parameter per modulation target, named row ID plus
                // target, all sharing the row's texts.
                if (row.group != qcparam::Group::lfoDepths && row.group != qcparam::Group::envDepths)
                    byId[perCombParameterId (comb, row.id)] = row.texts;
                else
                    for (const auto* target : modTargetIds)
                        byId[perCombParameterId (comb, row.id + juce::String (target))] = row.texts;
            });
        }
        return byId;
    }();
    return texts;
}
} // namespace

std::optional<float> readParameterText (const juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    // Choices are matched by their own texts before any ID lookup.
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        const auto index = choiceIndexFromText (choice->choices, text);
        return index < 0 ? std::nullopt : std::optional<float> ((float) index);
    }

    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter);
    if (withId == nullptr)
        return std::nullopt;

    const auto& all = textsById();
    const auto found = all.find (withId->paramID);
    if (found == all.end())
        return std::nullopt;

    const auto& texts = found->second;
    if (texts.fromText != nullptr)
        return texts.fromText (text);

    // A row without a float reader holds a count: its own count reader, else a bare whole number.
    const auto count = texts.countFromText != nullptr ? texts.countFromText (text) : wholeNumberFromText (text);
    return count ? std::optional<float> ((float) *count) : std::nullopt;
}
