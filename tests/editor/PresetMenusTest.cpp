/*
 * Table-driven tests of the editor's preset and comb menus, of how a chosen item ID maps back to
 * an action, of preset stepping, of the undo key table and of the save failure texts. Each menu
 * test builds a real PopupMenu and flattens it with rowsOf, so it can check items by position:
 * their IDs, text, ticks, enabled state, headers and separators. The ID ranges the menus use are
 * pinned by these checks: factory presets from 1, the two actions at 900 and 901, user files from
 * 1000. presetChoice and combChoice must decode those same ranges.
 */
#include "editor/PresetMenus.h"
#include "editor/SaveMessages.h"
#include "editor/UndoKeys.h"

#include <gtest/gtest.h>

namespace
{
// One menu item reduced to the fields these tests compare, so whole menus can be checked by index.
struct Row
{
    int id;
    juce::String text;
    bool enabled, ticked, header, separator;
};

// Collects the items in the order MenuItemIterator yields them, so index 0 is the first header.
std::vector<Row> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSectionHeader, item.isSeparator });
    }
    return rows;
}

// Eighteen factory names "F0" to "F17"; name i should get item ID i + 1.
juce::StringArray factoryNames()
{
    juce::StringArray names;
    for (int i = 0; i < 18; ++i)
        names.add ("F" + juce::String (i));
    return names;
}

TEST (PresetMenu, SectionsItemsAndTicks)
{
    const auto emptyMenu = rowsOf (PresetMenus::buildPresetMenu (factoryNames(), {}, "F3"));
    // 24 rows: the FACTORY header, 18 factory items, the YOURS header, one placeholder, a
    // separator, SAVE AS and SHOW PRESET FOLDER.
    ASSERT_EQ (emptyMenu.size(), 1u + 18u + 1u + 1u + 1u + 2u);
    EXPECT_TRUE (emptyMenu[0].header);
    EXPECT_EQ (emptyMenu[0].text, "FACTORY");
    for (int i = 0; i < 18; ++i)
    {
        const auto& row = emptyMenu[(size_t) i + 1];
        EXPECT_EQ (row.id, i + 1);
        EXPECT_TRUE (row.enabled);
        // The current name "F3" is the fourth factory name, so only row 4 (ID 4) is ticked.
        EXPECT_EQ (row.ticked, i == 3);
    }
    EXPECT_TRUE (emptyMenu[19].header);
    EXPECT_EQ (emptyMenu[19].text, "YOURS");
    // With no user files, a disabled placeholder with ID -1 stands in their place.
    EXPECT_EQ (emptyMenu[20].id, -1);
    EXPECT_EQ (emptyMenu[20].text, "(nothing saved yet)");
    EXPECT_FALSE (emptyMenu[20].enabled);
    EXPECT_FALSE (emptyMenu[20].ticked);
    EXPECT_TRUE (emptyMenu[21].separator);
    // The actions keep fixed IDs 900 and 901, below the user files' range starting at 1000.
    EXPECT_EQ (emptyMenu[22].id, 900);
    EXPECT_EQ (emptyMenu[22].text, "SAVE AS...");
    EXPECT_EQ (emptyMenu[23].id, 901);
    EXPECT_EQ (emptyMenu[23].text, "SHOW PRESET FOLDER");

    // A loaded "Drone.qcomb" without a name attribute is called "DRONE": no tick on "Drone".
    const juce::Array<juce::File> files { juce::File ("/p/Alpha.qcomb"), juce::File ("/p/Drone.qcomb") };
    const auto withFiles = rowsOf (PresetMenus::buildPresetMenu (factoryNames(), files, "DRONE"));
    // 25 rows: the two files replace the single placeholder, taking rows 20 and 21 with IDs 1000
    // and 1001 in the array's order.
    ASSERT_EQ (withFiles.size(), 1u + 18u + 1u + 2u + 1u + 2u);
    EXPECT_EQ (withFiles[20].id, 1000);
    EXPECT_EQ (withFiles[20].text, "Alpha");
    EXPECT_EQ (withFiles[21].id, 1001);
    EXPECT_EQ (withFiles[21].text, "Drone");
    EXPECT_FALSE (withFiles[21].ticked);
    // No row at all is ticked, factory rows included, since "DRONE" matches no shown name exactly.
    for (const auto& row : withFiles)
        EXPECT_FALSE (row.ticked);

    // The current name matches the file name without extension, and the tick goes to that row
    // only.
    const auto ticked = rowsOf (PresetMenus::buildPresetMenu (factoryNames(), files, "Drone"));
    EXPECT_TRUE (ticked[21].ticked);
}

TEST (PresetMenu, CombMenuStructure)
{
    // The comb index is zero-based and the header shows it plus one, so index 1 reads "COMB 2".
    const auto empty = rowsOf (PresetMenus::buildCombMenu ({}, 1));
    ASSERT_EQ (empty.size(), 4u);
    EXPECT_TRUE (empty[0].header);
    EXPECT_EQ (empty[0].text, "LOAD INTO COMB 2");
    EXPECT_EQ (empty[1].id, -1);
    EXPECT_EQ (empty[1].text, "(no comb saved yet: SAVE COMB)");
    EXPECT_FALSE (empty[1].enabled);
    EXPECT_TRUE (empty[2].separator);
    EXPECT_EQ (empty[3].id, 901);
    EXPECT_EQ (empty[3].text, "SHOW COMB FOLDER");

    const juce::Array<juce::File> files { juce::File ("/c/Bell.comb"), juce::File ("/c/Gong.comb") };
    const auto full = rowsOf (PresetMenus::buildCombMenu (files, 2));
    // Five rows: the header, two files, a separator and SHOW COMB FOLDER, so the second file sits
    // at row 2 with ID 1001.
    ASSERT_EQ (full.size(), 5u);
    EXPECT_EQ (full[0].text, "LOAD INTO COMB 3");
    EXPECT_EQ (full[2].id, 1001);
    EXPECT_EQ (full[2].text, "Gong");
    EXPECT_TRUE (full[2].enabled);
    EXPECT_FALSE (full[2].ticked);
}

TEST (PresetMenu, OpensAtItsControlAtLeast220Wide)
{
    juce::Component lcd;
    // The options anchor the menu to the given control and keep it at least 220 pixels wide.
    const auto options = PresetMenus::menuOptions (lcd);
    EXPECT_EQ (options.getTargetComponent(), &lcd);
    EXPECT_EQ (options.getMinimumWidth(), 220);
}

TEST (PresetMenu, ChoicesMapToActions)
{
    const juce::Array<juce::File> files { juce::File ("/p/Alpha.qcomb") };
    using C = PresetMenus::PresetChoice;
    struct Case
    {
        int id;
        C::Kind kind;
        int factory;
        juce::File file;
    };
    // ID 0 and the placeholder's -1 both mean nothing. A factory ID minus one gives the index, so
    // 18 gives 17. ID 1000 plus n picks file n of the list the menu was built from.
    const Case cases[] {
        { 0, C::nothing, -1, {} },      { -1, C::nothing, -1, {} },
        { 1, C::factory, 0, {} },       { 18, C::factory, 17, {} },
        { 900, C::saveAs, -1, {} },     { 901, C::showFolder, -1, {} },
        { 1000, C::userFile, -1, files[0] },
        { 1001, C::userFile, -1, {} },  // beyond the captured list: an empty file, whose load fails
    };
    for (const auto& c : cases)
    {
        const auto choice = PresetMenus::presetChoice (c.id, files);
        EXPECT_EQ (choice.kind, c.kind) << c.id;
        EXPECT_EQ (choice.factoryIndex, c.factory) << c.id;
        EXPECT_EQ (choice.file, c.file) << c.id;
    }

    EXPECT_EQ (PresetMenus::combChoice (901, files).kind, PresetMenus::CombChoice::showFolder);
    EXPECT_EQ (PresetMenus::combChoice (1000, files).file, files[0]);
    // The comb menu has no SAVE AS, so 900 decodes to nothing there, as does 5, which is in no
    // comb range.
    EXPECT_EQ (PresetMenus::combChoice (900, files).kind, PresetMenus::CombChoice::nothing);
    EXPECT_EQ (PresetMenus::combChoice (5, files).kind, PresetMenus::CombChoice::nothing);
}

TEST (PresetStepping, TargetsAsTable)
{
    juce::StringArray withUser { "SILO 47", "B", "CHROME GULLET", "Mine", "Yours" };
    juce::StringArray factoryOnly { "SILO 47", "B", "CHROME GULLET" };
    struct Case
    {
        const juce::StringArray* names;
        const char* current;
        int direction, target;
    };
    // Factory and user names form one ring, searched case-sensitively. "Yours" is index 4, and 4 +
    // 1 wraps to 0 of 5. A name in no list steps to the first entry going forward and to the last
    // going back.
    const Case cases[] {
        { &withUser, "SILO 47", +1, 1 },
        { &withUser, "B", -1, 0 },
        { &withUser, "Yours", +1, 0 },          // last user preset wraps to the first factory one
        { &withUser, "SILO 47", -1, 4 },        // and back again to the last user preset
        { &factoryOnly, "SILO 47", -1, 2 },     // without user presets: the last factory one
        { &withUser, "GEN-0003", +1, 0 },       // a generated name is in no list
        { &withUser, "GEN-0003", -1, 4 },
        { &withUser, "silo 47", +1, 0 },        // names compare case-sensitively
        { &withUser, "CHROME GULLET", +1, 3 },  // factory runs on into the user presets
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetMenus::stepTarget (*c.names, c.current, c.direction), c.target) << c.current << c.direction;

    // With no names there is nothing to step to, and -1 is returned.
    EXPECT_EQ (PresetMenus::stepTarget ({}, "X", 1), -1);
}

TEST (UndoKeys, KeyTable)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    struct Case
    {
        KeyPress key;
        UndoKeyAction action;
    };
    // Command+Z undoes whatever the letter's case, and adding Shift makes it redo. Alt leaves it
    // as undo. Z without Command, Command+Y and Command+Return all stay with other handlers.
    const Case cases[] {
        { KeyPress ('z', ModifierKeys::commandModifier, 0), UndoKeyAction::undo },
        { KeyPress ('Z', ModifierKeys::commandModifier, 0), UndoKeyAction::undo },
        { KeyPress ('z', ModifierKeys::commandModifier | ModifierKeys::shiftModifier, 0), UndoKeyAction::redo },
        { KeyPress ('Z', ModifierKeys::commandModifier | ModifierKeys::shiftModifier, 0), UndoKeyAction::redo },
        { KeyPress ('z', ModifierKeys::commandModifier | ModifierKeys::altModifier, 0), UndoKeyAction::undo },
        { KeyPress ('z', 0, 0), UndoKeyAction::notOurs },
        { KeyPress ('z', ModifierKeys::shiftModifier, 0), UndoKeyAction::notOurs },
        { KeyPress ('y', ModifierKeys::commandModifier, 0), UndoKeyAction::notOurs },
        { KeyPress (KeyPress::returnKey, ModifierKeys::commandModifier, 0), UndoKeyAction::notOurs },
    };
    for (const auto& c : cases)
        EXPECT_EQ (undoKeyAction (c.key), c.action) << c.key.getTextDescription();
}
} // namespace

// Every failure has its own short reason, and neither a save nor the question is shown as one.
TEST (SaveMessages, EachFailureSaysWhy)
{
    using O = qc::SaveOutcome;
    using SaveMessages::Kind;
    struct Case { O outcome; Kind kind; const char* text; };
    // Each failure names the file from "PAD" with the extension of its kind, ".qcomb" for a preset
    // and ".comb" for a comb. A save and the replace question are not failures, so both give an
    // empty text.
    const Case cases[] = {
        { O::emptyName, Kind::preset, "The name is empty, or holds only characters a file name cannot hold." },
        { O::folderInTheWay, Kind::preset, "A folder named \"PAD.qcomb\" is where the file would go." },
        { O::folderInTheWay, Kind::comb, "A folder named \"PAD.comb\" is where the file would go." },
        { O::readOnlyFile, Kind::comb, "The file \"PAD.comb\" is read-only." },
        { O::readOnlyFolder, Kind::preset, "The folder is read-only." },
        { O::diskFull, Kind::preset, "The disk is full." },
        { O::nameTooLong, Kind::comb, "The name is too long for this folder." },
        { O::nameNotAllowed, Kind::preset, "The name is not allowed in this folder." },
        { O::writeFailed, Kind::preset, "The file could not be written." },
        { O::saved, Kind::preset, "" },
        { O::anotherNameInFile, Kind::preset, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (SaveMessages::failureText ({ c.outcome, "PAD", {} }, c.kind), c.text);
    }
    EXPECT_EQ (SaveMessages::failureTitle (Kind::preset), "PRESET NOT SAVED");
    EXPECT_EQ (SaveMessages::failureTitle (Kind::comb), "COMB NOT SAVED");
    // The question uses the name from the outcome and the kind's word, here "comb".
    EXPECT_EQ (SaveMessages::replaceQuestion ({ O::anotherNameInFile, "F DRONE", "F DRONE" }, Kind::comb),
               "A comb saved as F DRONE has the same file name. Replace it?");
}
