/*
 * Checks that destroying the editor during a drag, a voicing stroke, an open dialog or a menu
 * leaves no host gesture open and no continuous edit running. It also checks that the processor's
 * next change after that becomes an undo step of its own. Each case runs on a fresh processor and
 * editor.
 */
#include "EditorTestSupport.h"

using namespace qceditortest;

namespace
{
struct EditorClosing : EditorFixture
{
};

TEST_F (EditorClosing, MidDragOrEditLeavesNothingOpen)
{
    struct Case
    {
        const char* name;
        std::function<void (QuorvelCombEditor&)> begin;
    };
    const Case cases[] {
        { "comb knob drag", [] (QuorvelCombEditor& e) { beginDrag (Access::combKnob (e, 2).slider); } },
        { "output knob drag", [] (QuorvelCombEditor& e) { beginDrag (Access::outputKnob (e).slider); } },
        { "LFO rate drag", [] (QuorvelCombEditor& e) { beginDrag (Access::lfoRateKnob (e).slider); } },
        { "disperser drag", [] (QuorvelCombEditor& e) { beginDrag (Access::disperserKnob (e, 0).slider); } },
        { "BEND drag", [] (QuorvelCombEditor& e) { beginDrag (Access::bendValue (e)); } },
        { "LFO shape drag", [] (QuorvelCombEditor& e) { beginDrag (Access::lfoScreen (e), Access::lfoScreen (e).toScreen (0.5f, 1.0f)); } },
        { "ENV drag", [] (QuorvelCombEditor& e) {
              // The page is switched to ENV first so that the envelope screen can take the drag at
              // its knee point.
              e.setModPage (1);
              beginDrag (Access::envScreen (e), Access::envScreen (e).envelopePoints().knee); } },
        { "voicing stroke", [] (QuorvelCombEditor& e) { Access::voicingPad (e).onGestureStart(); } },
        { "save dialog", [] (QuorvelCombEditor& e) { e.askSaveName(); } },
        { "comb dialog", [] (QuorvelCombEditor& e) { e.askSaveCombName(); } },
        { "comb menu", [] (QuorvelCombEditor& e) { e.showCombMenu(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh processor for each case keeps one case's open state from leaking into the next.
        // The counter's inner scope ends before the processor is replaced, so it unregisters from
        // live parameters.
        processor = std::make_unique<QuorvelCombProcessor>();
        {
            GestureCounter gestures (*processor);
            open();
            // Clearing the history means that canUndo below can only be true because of setCombOn.
            processor->clearUndoHistory();
            c.begin (*editor);
            editor.reset();
            // Messages run after the editor is destroyed, and again after the menus are dismissed,
            // so that callbacks queued by either step have run before anything is counted.
            runMessages();
            juce::PopupMenu::dismissAllActiveMenus();
            runMessages();
            EXPECT_EQ (gestures.openGestures(), 0);
            EXPECT_FALSE (processor->isInContinuousEdit());
        }
        // The processor takes the next change as a step of its own.
        processor->setCombOn (2, true);
        EXPECT_TRUE (processor->canUndo());
    }
}
} // namespace
