#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The host's view of the parameter set, as checked in under tests/data: one line per
// parameter in host order with its ID, name and the text of its default value.
struct HostParameterRow
{
    int index = 0;
    juce::String id, name, defaultText;
};

inline std::vector<HostParameterRow> readHostParameterTable (const juce::File& file)
{
    std::vector<HostParameterRow> rows;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());

    for (const auto& line : lines)
    {
        if (line.isEmpty())
            continue;
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() == 4)
            rows.push_back ({ fields[0].getIntValue(), fields[1], fields[2], fields[3] });
    }
    return rows;
}

inline juce::File hostParameterTableFile()
{
    return juce::File (QC_TEST_DATA_DIR).getChildFile ("host-parameters.tsv");
}
