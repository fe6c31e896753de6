/*
 * Checks that every route that writes the per-comb side state (LFO shape, voicing curve and
 * bipolar modulation flags) leaves the copies the engine reads equal to that state. Each
 * WriterCase pairs a label with a function that writes into a processor by one route:
 * construction, direct setters, state restore, undo, redo, comb file load, factory preset or
 * preset file load. The single test runs each case on its own new processor. It then compares,
 * comb by comb, what the audio side reads against what the message-side getters return.
 */
#include "state/UndoTransaction.h"
#include "state/VoicingText.h"
#include "tests/processor/ProcessorTestAccess.h"
#include "tests/state/StateTestHelpers.h"

#include <functional>

namespace
{
// Each comb gets its own LFO shape, voicing dip and bipolar target, so a copy that the audio
// thread kept from before a write, or took from the wrong comb, shows.
void writeDistinctSideState (QuorvelCombProcessor& p)
{
    for (int comb = 0; comb < combCount; ++comb)
    {
        qc::LfoShape shape;
        // The first point's y rises by 0.1 per comb and the middle point's y falls by 0.2, so comb
        // 0 gets 0 and 0.9 and comb 1 gets 0.1 and 0.7, giving each comb its own table.
        shape.points = { { 0, 0.1f * (float) comb, 0 }, { 0.5f, 0.9f - 0.2f * (float) comb, 0.3f }, { 1, 0.5f, 0 } };
        p.setLfoShape (comb, shape);

        auto curve = makeFlatVoicingCurve();
        // Bin 3 + comb is set to 0.25 + 0.1 * comb, so each comb departs from the flat curve at a
        // different bin and with a different value.
        curve[(size_t) (3 + comb)] = 0.25f + 0.1f * (float) comb;
        p.setVoicing (comb, curve);

        // Comb n flags the target at index 3n of modTargetIds, so no two combs set the same
        // target.
        p.setModBipolar (comb, modTargetIds[(size_t) comb * 3], true);
    }
}

// Matches on the file name without its extension and returns the first match; with no match it
// records a non-fatal failure and returns a default-constructed File.
juce::File savedFile (const juce::Array<juce::File>& files, const juce::String& name)
{
    for (const auto& file : files)
        if (file.getFileNameWithoutExtension() == name)
            return file;
    ADD_FAILURE() << "no saved file " << name;
    return {};
}

// What the engine reads of the side state equals what the side state holds: the LFO table
// at its sample points, the published voicing curve and every bipolar flag.
void expectEngineFollowsSideState (const QuorvelCombProcessor& p, const std::string& writer)
{
    for (int comb = 0; comb < combCount; ++comb)
    {
        SCOPED_TRACE (writer + ", comb " + std::to_string (comb + 1));
        const auto shape = p.getLfoShape (comb);
        // Dividing i by 512 and multiplying it by 1/512 give the same phase, so the table and the
        // shape are compared at the same point; a step of 32 checks 16 phases.
        for (int i = 0; i < 512; i += 32) // phase 1 wraps to 0
            EXPECT_FLOAT_EQ (p.readLfoTable (comb, (float) i / 512.0f), shape.valueAt ((float) i * 0.001953125f)) << i;

        VoicingCurve published {};
        p.copyPublishedVoicing (comb, published);
        EXPECT_EQ (published, p.getVoicing (comb));

        // These are the atomic flags the audio side reads, compared target by target with the
        // message-side getter.
        const auto& access = QuorvelCombProcessorTestAccess::combAccess (p)[(size_t) comb];
        for (size_t t = 0; t < modTargetIds.size(); ++t)
            EXPECT_EQ (access.modBipolar[t].load(), p.isModBipolar (comb, modTargetIds[t])) << modTargetIds[t];
    }
}

struct WriterCase
{
    const char* writer;
    std::function<void (QuorvelCombProcessor&)> write;
};

const std::vector<WriterCase>& writerCases()
{
    static const std::vector<WriterCase> cases {
        { "construction", [] (QuorvelCombProcessor&) {} },
        { "setters", writeDistinctSideState },
        { "state restore", [] (QuorvelCombProcessor& p)
          {
              QuorvelCombProcessor source;
              writeDistinctSideState (source);
              juce::MemoryBlock block;
              source.getStateInformation (block);
              p.setStateInformation (block.getData(), (int) block.getSize());
          } },
        { "undo", [] (QuorvelCombProcessor& p)
          {
              {
                  UndoTransaction transaction (p);
                  writeDistinctSideState (p);
              }
              // Undoing the transaction returns every written value to its default, so the engine
              // must follow the side state back as well.
              ASSERT_TRUE (p.undo());
          } },
        { "redo", [] (QuorvelCombProcessor& p)
          {
              {
                  UndoTransaction transaction (p);
                  writeDistinctSideState (p);
              }
              ASSERT_TRUE (p.undo());
              // Redo reapplies the whole transaction, so the distinct values must reach the engine
              // again.
              ASSERT_TRUE (p.redo());
          } },
        { "comb file load", [] (QuorvelCombProcessor& p)
          {
              QuorvelCombProcessor source;
              writeDistinctSideState (source);
              ASSERT_TRUE (source.saveCombFile (2, "published"));
              // The file is saved from comb 2 of another instance and loaded into comb 1 of p. The
              // lookup uses the upper-case name because saving upper-cases it, and p lists the
              // file that source saved.
              ASSERT_TRUE (p.loadCombFile (1, savedFile (p.getCombFiles(), "PUBLISHED")));
          } },
        { "factory preset", [] (QuorvelCombProcessor& p)
          {
              writeDistinctSideState (p);
              // The preset load runs after the distinct writes, so any part it fails to republish
              // would still read the written values.
              p.loadFactoryPreset (3);
          } },
        { "preset file load", [] (QuorvelCombProcessor& p)
          {
              QuorvelCombProcessor source;
              writeDistinctSideState (source);
              ASSERT_TRUE (source.savePreset ("published"));
              // p starts from factory preset 0 before the user file replaces its state.
              p.loadFactoryPreset (0);
              ASSERT_TRUE (p.loadPresetFile (savedFile (p.getUserPresetFiles(), "PUBLISHED")));
          } },
    };
    return cases;
}
} // namespace

TEST (SideStateWrite, EveryWriterLeavesTheEngineReadingWhatTheSideStateHolds)
{
    for (const auto& c : writerCases())
    {
        // A fresh processor for each case keeps one writer's state out of the next case.
        QuorvelCombProcessor p;
        c.write (p);
        expectEngineFollowsSideState (p, c.writer);
    }
}
