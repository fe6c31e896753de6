#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset menu under the LCD and the LOAD COMB menu, and the LCD arrows' choice of
// the next preset. Plain functions of the lists, so the menus can be checked without a window.
namespace PresetMenus
{
enum ItemId
{
    noChoice = 0,
    emptyPlaceholder = -1,
    firstFactoryItem = 1,
    saveAsItem = 900,
    showFolderItem = 901,
    firstUserItem = 1000
};

constexpr int minimumWidth = 220;

// Both menus open at the control that was clicked, at least 220 px wide.
juce::PopupMenu::Options menuOptions (juce::Component& target);

juce::PopupMenu buildPresetMenu (const juce::StringArray& factoryNames, const juce::Array<juce::File>& userFiles,
                                 const juce::String& currentPresetName);

juce::PopupMenu buildCombMenu (const juce::Array<juce::File>& combFiles, int comb);

// What a preset menu choice does.
struct PresetChoice
{
    enum Kind { nothing, saveAs, showFolder, factory, userFile } kind = nothing;
    int factoryIndex = -1;
    juce::File file;
};
PresetChoice presetChoice (int itemId, const juce::Array<juce::File>& userFiles);

// What a comb menu choice does.
struct CombChoice
{
    enum Kind { nothing, showFolder, load } kind = nothing;
    juce::File file;
};
CombChoice combChoice (int itemId, const juce::Array<juce::File>& combFiles);

// The preset the LCD's arrows go to: the factory names followed by the user presets, stepping
// from the current name with wrap-around; from a name not in the list, the first entry going
// forward and the last going back. -1 when the list is empty.
int stepTarget (const juce::StringArray& names, const juce::String& currentPresetName, int direction);
} // namespace PresetMenus
