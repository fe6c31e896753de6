/*
 * Tests the path from a shape to an audio-side read. sampleLfoShape turns a shape into
 * lfoTableSize values. LfoTable::publish writes them into a half of its storage and switches
 * currentHalf to that half, leaving the other half unchanged. lookupLfoTable reads the current
 * half with interpolation and with the phase wrapped into one cycle. A threaded test publishes
 * repeatedly while lookups run and expects only values of complete shapes. The fixture tests cover
 * the processor's three per-comb tables: each render raises lfoTableVersion by one, comb indices
 * are held to the valid range, and non-finite stored texts never reach the tables or the voicing
 * curve.
 */
#include "engine/LfoTable.h"
#include "tests/state/UndoFixture.h"

#include <cmath>
#include <thread>

TEST (LfoTable, SamplesTheShapeAtEveryTableEntry)
{
    const qc::LfoShape shape;
    const auto values = qc::sampleLfoShape (shape);
    // Entry i holds valueAt(i / 512). Entry 64 is x 0.125, entry 256 is the peak at 0.5, and entry
    // 512 is the end at x 1, so the table has at least 513 entries.
    EXPECT_EQ (values[0], 0.0f);
    EXPECT_FLOAT_EQ (values[256], 1.0f);
    EXPECT_EQ (values[512], 0.0f);
    EXPECT_FLOAT_EQ (values[64], shape.valueAt (0.125f));
}

TEST (LfoTable, LookupInterpolatesAndWraps)
{
    qc::LfoTable table;
    qc::LfoShape ramp;
    ramp.points = { { 0, 0, 0 }, { 1, 1, 0 } };
    // A straight ramp from 0 to 1 makes each correct lookup equal to the wrapped phase, so the
    // interpolation can be checked directly.
    table.publish (qc::sampleLfoShape (ramp));

    // Phases are wrapped into one cycle: 1.25 reads as 0.25 and -0.25 as 0.75.
    const std::pair<float, float> cases[] = {
        { 0.0f, 0.0f }, { 0.25f, 0.25f }, { 0.999f, 0.999f }, { 1.25f, 0.25f }, { -0.25f, 0.75f },
        { -1e-9f, 1.0f }, // wraps to the very end of the cycle, still inside the table
    };
    for (auto [phase, expected] : cases)
        EXPECT_NEAR (qc::lookupLfoTable (table, phase), expected, 1e-5f) << phase;

    // NaN and infinite phases read the same as phase 0.
    for (float bad : { std::nanf (""), INFINITY, -INFINITY })
        EXPECT_EQ (qc::lookupLfoTable (table, bad), qc::lookupLfoTable (table, 0.0f));
}

TEST (LfoTable, PublishFlipsHalvesAndKeepsTheOldOneIntact)
{
    qc::LfoTable table;
    // A new table starts on half 0 filled with zeros. One publish switches reads to half 1, and
    // half 0 still holds 0 at entry 100.
    EXPECT_EQ (table.currentHalf(), 0);
    std::array<float, qc::lfoTableSize> ones;
    ones.fill (1.0f);
    table.publish (ones);
    EXPECT_EQ (table.currentHalf(), 1);
    EXPECT_EQ (table.get (0, 100), 0.0f);
    EXPECT_EQ (table.get (1, 100), 1.0f);
}

TEST (LfoTable, ReaderDuringFastRendersOnlySeesValuesOfCompleteShapes)
{
    // Two flat shapes rendered as fast as possible: whatever half a lookup lands
    // on, it must read 0.25 or 0.75 (or a mix of the two), never anything else.
    qc::LfoTable table;
    qc::LfoShape low, high;
    low.points = { { 0, 0.25f, 0 }, { 1, 0.25f, 0 } };
    high.points = { { 0, 0.75f, 0 }, { 1, 0.75f, 0 } };
    const auto lowValues = qc::sampleLfoShape (low);
    const auto highValues = qc::sampleLfoShape (high);
    table.publish (lowValues);

    // The writer alternates the two flat tables for at most 20000 publishes. stop ends it early
    // once the 200000 lookups here are done.
    std::atomic<bool> stop { false };
    std::thread writer ([&] {
        for (int i = 0; i < 20000 && ! stop; ++i)
            table.publish ((i & 1) ? lowValues : highValues);
    });
    bool allInRange = true;
    for (int i = 0; i < 200000; ++i)
    {
        const float v = qc::lookupLfoTable (table, (float) (i % 1000) / 1000.0f);
        // Results are folded into one flag and checked only after the writer is joined, so a
        // failing check never leaves the thread running.
        allInRange = allInRange && v >= 0.25f && v <= 0.75f;
    }
    stop = true;
    writer.join();
    EXPECT_TRUE (allInRange);
}

using ProcessorLfoTables = UndoFixture;

TEST_F (ProcessorLfoTables, ConstructionRendersThreeTablesFromStoredShapes)
{
    // Construction renders each of the three combs once, so the version starts at 3. Each table
    // holds the default shape: 1 at 0.5 and about 0.610 at 0.125.
    EXPECT_EQ (processor.lfoTableVersion.load(), 3);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR (processor.readLfoTable (c, 0.5f), 1.0f, 1e-6f);
        EXPECT_NEAR (processor.readLfoTable (c, 0.125f), 0.610f, 0.001f);
    }
}

TEST_F (ProcessorLfoTables, EachRenderRaisesTheVersionByOne)
{
    qc::LfoShape flat;
    flat.points = { { 0, 0.3f, 0 }, { 1, 0.3f, 0 } };
    // renderLfoTable returns the new version, 4 after the three construction renders.
    EXPECT_EQ (processor.renderLfoTable (1, flat), 4);
    EXPECT_EQ (processor.lfoTableVersion.load(), 4);
    EXPECT_NEAR (processor.readLfoTable (1, 0.7f), 0.3f, 1e-6f);
    EXPECT_NEAR (processor.readLfoTable (0, 0.5f), 1.0f, 1e-6f); // other combs untouched

    // Out-of-range comb indices land on the nearest comb instead of outside the tables.
    EXPECT_EQ (processor.renderLfoTable (7, flat), 5);
    // The render for comb 7 landed on comb 2, which now reads 0.3. Reading comb 99 also lands on
    // comb 2, and reading comb -4 lands on comb 0, which still has the default shape.
    EXPECT_NEAR (processor.readLfoTable (2, 0.0f), 0.3f, 1e-6f);
    EXPECT_NEAR (processor.readLfoTable (99, 0.0f), 0.3f, 1e-6f);
    EXPECT_NEAR (processor.readLfoTable (-4, 0.5f), 1.0f, 1e-6f);

    const int before = processor.lfoTableVersion.load();
    processor.undo(); // nothing to undo: no render
    EXPECT_EQ (processor.lfoTableVersion.load(), before);
}

TEST_F (ProcessorLfoTables, NotANumberInStoredTextsNeverReachesTablesOrCurves)
{
    auto ui = processor.getUiState();
    // Only 0.7,0.6,0 and 0.9,0.6,0 survive from this text. Moved to x 0 and 1, they make a flat
    // 0.6 shape for comb index 0.
    ui.setProperty ("lfoShape", "0,nan,0;0.5,0.4,nan;0.7,0.6,0;0.9,0.6,0;1,inf,0", nullptr);
    ui.setProperty ("lfoShape_2", "nan,nan,nan;inf,-inf,0", nullptr);
    juce::StringArray voicing;
    // The 48 voicing entries cycle through NaN, -inf and 0.5. The published curve must hold only
    // finite values in 0..1, with the NaN at entry 0 read as 0 and entry 2 kept at 0.5.
    for (int i = 0; i < 48; ++i)
        voicing.add (i % 3 == 0 ? "nan" : (i % 3 == 1 ? "-inf" : "0.5"));
    ui.setProperty ("voicing", voicing.joinIntoString (","), nullptr);

    for (int c = 0; c < 3; ++c)
    {
        // Each comb's table is rendered from its stored text, and its voicing published, before
        // any value is read.
        processor.renderLfoTable (c, processor.getLfoShape (c));
        processor.publishVoicing (c);
    }

    for (int c = 0; c < 3; ++c)
        for (int i = 0; i <= 1024; ++i)
            ASSERT_TRUE (std::isfinite (processor.readLfoTable (c, (float) i / 1024.0f))) << c << " " << i;

    VoicingCurve curve {};
    processor.copyPublishedVoicing (0, curve);
    for (float v : curve)
        ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f);
    EXPECT_EQ (curve[0], 0.0f);
    EXPECT_FLOAT_EQ (curve[2], 0.5f);

    // Comb 1 keeps its two finite points; comb 2 has none and falls back to the default.
    EXPECT_NEAR (processor.readLfoTable (0, 0.0f), 0.6f, 1e-6f);
    EXPECT_NEAR (processor.readLfoTable (1, 0.5f), 1.0f, 1e-6f);
}
