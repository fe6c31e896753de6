/*
 * Builds the preset menu and the comb menu from lists of names and files, and maps a chosen item
 * ID back to what it asks for. Each entry's ID is its position plus a base: factory entries start
 * at 1, files start at 1000, and the two fixed actions use 900 and 901. Decoding subtracts the
 * base and looks the result up in the list that is passed in, so that list has to be the one the
 * menu was built from. stepTarget computes where the LCD arrows land.
 */
#include "editor/PresetMenus.h"

namespace PresetMenus
{
namespace
{
// The placeholder gets ID -1 and is disabled. Even if -1 came back, it falls below every range, so
// both choice functions would return nothing for it.
juce::PopupMenu::Item disabledItem (const juce::String& text)
{
    juce::PopupMenu::Item item (text);
    item.itemID = emptyPlaceholder;
    item.isEnabled = false;
    return item;
}

// An index outside the list, for example from a list that shrank after the menu was built, yields
// a default-constructed File.
juce::File fileAt (const juce::Array<juce::File>& files, int index)
{
    return juce::isPositiveAndBelow (index, files.size()) ? files.getReference (index) : juce::File();
}
} // namespace

juce::PopupMenu::Options menuOptions (juce::Component& target)
{
    return juce::PopupMenu::Options().withTargetComponent (&target).withMinimumWidth (minimumWidth);
}

juce::PopupMenu buildPresetMenu (const juce::StringArray& factoryNames, const juce::Array<juce::File>& userFiles,
                                 const juce::String& currentPresetName)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("FACTORY");
    for (int i = 0; i < factoryNames.size(); ++i)
        menu.addItem (firstFactoryItem + i, factoryNames[i], true, factoryNames[i] == currentPresetName);

    menu.addSectionHeader ("YOURS");
    if (userFiles.isEmpty())
        menu.addItem (disabledItem ("(nothing saved yet)"));
    for (int k = 0; k < userFiles.size(); ++k)
    {
        const auto name = userFiles.getReference (k).getFileNameWithoutExtension();
        menu.addItem (firstUserItem + k, name, true, name == currentPresetName);
    }

    menu.addSeparator();
    menu.addItem (saveAsItem, "SAVE AS...");
    menu.addItem (showFolderItem, "SHOW PRESET FOLDER");
    return menu;
}

juce::PopupMenu buildCombMenu (const juce::Array<juce::File>& combFiles, int comb)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("LOAD INTO COMB " + juce::String (juce::jmax (comb, 0) + 1));
    if (combFiles.isEmpty())
        menu.addItem (disabledItem ("(no comb saved yet: SAVE COMB)"));
    for (int k = 0; k < combFiles.size(); ++k)
        menu.addItem (firstUserItem + k, combFiles.getReference (k).getFileNameWithoutExtension());

    menu.addSeparator();
    menu.addItem (showFolderItem, "SHOW COMB FOLDER");
    return menu;
}

PresetChoice presetChoice (int itemId, const juce::Array<juce::File>& userFiles)
{
    PresetChoice choice;
    if (itemId == saveAsItem)
        choice.kind = PresetChoice::saveAs;
    else if (itemId == showFolderItem)
        choice.kind = PresetChoice::showFolder;
    else if (itemId >= firstUserItem)
    {
        choice.kind = PresetChoice::userFile;
        choice.file = fileAt (userFiles, itemId - firstUserItem);
    }
    else if (itemId >= firstFactoryItem)
    {
        choice.kind = PresetChoice::factory;
        choice.factoryIndex = itemId - firstFactoryItem;
    }
    return choice;
}

CombChoice combChoice (int itemId, const juce::Array<juce::File>& combFiles)
{
    CombChoice choice;
    // The comb menu has no factory range: 0 and every ID from 1 to 899 leave the kind at nothing.
    if (itemId == showFolderItem)
        choice.kind = CombChoice::showFolder;
    else if (itemId >= firstUserItem)
    {
        choice.kind = CombChoice::load;
        choice.file = fileAt (combFiles, itemId - firstUserItem);
    }
    return choice;
}

int stepTarget (const juce::StringArray& names, const juce::String& currentPresetName, int direction)
{
    const int size = names.size();
    if (size == 0)
        return -1;

    const int i = names.indexOf (currentPresetName); // exact, case-sensitive
    // For a name not in the list, any direction above zero goes to the first entry, and zero or
    // below goes to the last.
    if (i < 0)
        return direction > 0 ? 0 : size - 1;
    // Adding size before the second modulo keeps the result non-negative. For example, i 0,
    // direction -1 and size 5 give (-1 + 5) % 5 = 4, while i 3, direction 7 and size 5 give 0.
    return ((i + direction) % size + size) % size;
}
} // namespace PresetMenus
