#pragma once

#include "StateTestHelpers.h"

namespace qctest
{
// A processor and one of its user folders, emptied before each test; the folder must lie
// below the temporary HOME that the test main set up.
template <juce::File (QuorvelCombProcessor::*folderOf)() const>
struct ProcessorFolderTest : ::testing::Test
{
    void SetUp() override
    {
        folder = (p.*folderOf)();
        expectInsideTemporaryHome (folder);
        folder.deleteRecursively();
    }

    juce::File writeFile (const juce::String& fileName, const juce::String& text)
    {
        folder.createDirectory();
        auto file = folder.getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    QuorvelCombProcessor p;
    juce::File folder;
};
} // namespace qctest
