/*
 * Tests LfoScreen, an editor for LfoShape on a 200 x 66 screen whose plot spans (9, 16, 182, 42).
 * ScreenFixture counts shape changes and gesture starts and ends, and keeps the last shape sent.
 * Its cases cover geometry, hit radii, hover and drag state, the cursor, point and handle drags,
 * deletion, double-clicks and sizes too small for the plot. ScreenOnProcessor wires the screen to
 * a QuorvelCombProcessor's LFO 1 and checks undo steps, edits closed when a drag is interrupted
 * and painting of the curve, playhead and caption. A last test covers LfoJack's drag description,
 * colours and drag image.
 */
#include "widgets/LfoJack.h"
#include "widgets/LfoScreen.h"

#include "processor/QuorvelCombProcessor.h"
#include "widgets/SyntheticMouse.h"
#include "widgets/WidgetPainting.h"

#include <gtest/gtest.h>

using qctest::doubleClick;
using qctest::dragThrough;
using qctest::leftButton;
using qctest::mouseAt;
using qctest::rightButton;
using P = juce::Point<float>;

namespace
{
// Alt with the left button deletes a point or bends a handle without a gesture; Ctrl with the left
// button snaps a point drag.
const juce::ModifierKeys altLeft = leftButton.withFlags (juce::ModifierKeys::altModifier);
const juce::ModifierKeys ctrlLeft = leftButton.withFlags (juce::ModifierKeys::ctrlModifier);

qc::LfoShape makeShape (std::initializer_list<qc::LfoPoint> points)
{
    qc::LfoShape s;
    s.points = points;
    return s;
}

// The editor's 200 x 66 screen, with every callback counted.
struct ScreenFixture : ::testing::Test
{
    // Every callback only counts, and lastSent keeps a copy of the shape passed with the latest
    // change.
    ScreenFixture()
    {
        screen.setBounds (0, 0, 200, 66);
        screen.onShapeChanged = [this] (const qc::LfoShape& s) { ++changes; lastSent = s; };
        screen.onGestureStart = [this] { ++starts; };
        screen.onGestureEnd = [this] { ++ends; };
    }

    // Plot (9, 16, 182, 42): shape coordinates to pixels.
    static P at (float u, float v) { return { 9.0f + 182.0f * u, 16.0f + 42.0f * (1.0f - v) }; }

    qcui::LfoScreen screen;
    qc::LfoShape lastSent;
    int changes = 0, starts = 0, ends = 0;
};
} // namespace

TEST_F (ScreenFixture, DefaultShapeSitsOnThePlotWithHandlesOnTheCurve)
{
    EXPECT_EQ (screen.plotArea(), juce::Rectangle<float> (9.0f, 16.0f, 182.0f, 42.0f));

    // In the default shape a handle sits at its segment's midpoint and on the curve. Handle 1 sits
    // at u 0.25, x = 9 + 182 x 0.25 = 54.5, and y 21.96 is v = 1 - 5.96 / 42 = 0.858, the value
    // checked below.
    const struct { P actual, expected; } cases[] = {
        { screen.toScreen (0.0f, 0.0f), { 9.0f, 58.0f } },
        { screen.toScreen (0.5f, 1.0f), { 100.0f, 16.0f } },
        { screen.toScreen (1.0f, 0.0f), { 191.0f, 58.0f } },
        { screen.handlePosition (1), { 54.5f, 21.96f } },
        { screen.handlePosition (2), { 145.5f, 21.96f } },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (c.actual.x, c.expected.x, 0.01f);
        EXPECT_NEAR (c.actual.y, c.expected.y, 0.01f);
    }
    // The handle lies on the drawn curve.
    EXPECT_NEAR (screen.shape.valueAt (0.25f), 0.858f, 0.001f);
}

TEST_F (ScreenFixture, HitRadiiAndPointsBeforeHandles)
{
    // A point takes the mouse within less than 7 px and a handle within less than 8 px: 6.9 and
    // 7.9 hit, 7.0 and 8.0 miss.
    const struct { P position; int point, handle; } cases[] = {
        { { 9.0f + 6.9f, 58.0f }, 0, -1 },
        { { 9.0f + 7.0f, 58.0f }, -1, -1 },
        { { 100.0f, 16.0f + 6.9f }, 1, -1 },
        { { 54.5f, 21.96f + 7.9f }, -1, 1 },
        { { 54.5f, 21.96f + 8.0f }, -1, -1 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (screen.pointAt (c.position), c.point) << c.position.toString();
        EXPECT_EQ (screen.handleAt (c.position), c.handle) << c.position.toString();
        screen.mouseMove (mouseAt (screen, c.position, {}));
        EXPECT_EQ (screen.getHoverPoint(), c.point);
        EXPECT_EQ (screen.getHoverHandle(), c.handle);
    }

    // Handle 1 of this shape sits 4.55 px from point 0: both are in reach at (11, 58).
    screen.shape = makeShape ({ { 0.0f, 0.0f, 0.5f }, { 0.05f, 0.0f, 0.7f }, { 1.0f, 0.0f, 0.0f } });
    // Point 0 is 2 px away and handle 1 is 2.55 px away, so both are in reach. Hover, press and
    // double-click must all pick the point over the handle.
    const P both { 11.0f, 58.0f };
    ASSERT_EQ (screen.handleAt (both), 1);
    screen.mouseMove (mouseAt (screen, both, {}));
    EXPECT_EQ (screen.getHoverPoint(), 0);
    EXPECT_EQ (screen.getHoverHandle(), -1);
    screen.mouseDown (mouseAt (screen, both));
    EXPECT_EQ (screen.getDragPoint(), 0);
    EXPECT_EQ (screen.getDragHandle(), -1);
    screen.mouseUp (mouseAt (screen, both, {}));
    // Straightens point 0's own curve (0.5 to 0) and leaves point 1's 0.7 alone, showing the
    // handle was not the target.
    doubleClick (screen, both);
    EXPECT_EQ (screen.shape.points[0].curve, 0.0f);
    EXPECT_EQ (screen.shape.points[1].curve, 0.7f);

    screen.mouseExit (mouseAt (screen, both, {}));
    EXPECT_EQ (screen.getHoverPoint(), -1);
}

TEST_F (ScreenFixture, CursorFollowsTheMouseBackInAfterAnExit)
{
    using C = juce::MouseCursor;
    const P handle = screen.handlePosition (1);
    screen.mouseMove (mouseAt (screen, handle, {}));
    EXPECT_TRUE (screen.getMouseCursor() == C::UpDownResizeCursor);
    screen.mouseExit (mouseAt (screen, handle, {}));
    // Back in on the empty glass: no handle under the mouse, so no resize cursor.
    screen.mouseMove (mouseAt (screen, { 100.0f, 50.0f }, {}));
    EXPECT_TRUE (screen.getMouseCursor() == C::NormalCursor);
    screen.mouseMove (mouseAt (screen, at (0.5f, 1.0f), {}));
    EXPECT_TRUE (screen.getMouseCursor() == C::DraggingHandCursor);
}

TEST_F (ScreenFixture, PointDragsStayBetweenNeighboursAndSnapWithCtrl)
{
    // An inner point stays 0.001 inside its neighbours at 0 and 1. The end points keep their x,
    // and y is clamped to 0..1. With Ctrl, x 0.511 and y 0.63 land on 0.5 and 0.65.
    const struct { const char* name; int point; P to; juce::ModifierKeys mods; float x, y; } cases[] = {
        { "inner far left", 1, { -50.0f, 37.0f }, leftButton, 0.001f, 0.5f },
        { "inner far right", 1, { 400.0f, 37.0f }, leftButton, 0.999f, 0.5f },
        { "Ctrl to the middle", 1, { at (0.511f, 0.63f) }, ctrlLeft, 0.5f, 0.65f },
        { "first point sideways", 0, { at (0.4f, 0.5f) }, leftButton, 0.0f, 0.5f },
        { "last point below the plot", 2, { at (0.3f, -2.0f) }, leftButton, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Assigning an empty shape restores the default three points, so each case starts from the
        // same shape and counters.
        screen.shape = {};
        starts = ends = changes = 0;
        const auto& p = screen.shape.points[(size_t) c.point];
        // The drag passes a waypoint at (0.3, 0.3) before its end, so clamping and snapping are
        // judged at the last position only.
        dragThrough (screen, at (p.x, p.y), { at (0.3f, 0.3f), c.to }, c.mods);

        EXPECT_NEAR (screen.shape.points[(size_t) c.point].x, c.x, 1e-5f);
        EXPECT_NEAR (screen.shape.points[(size_t) c.point].y, c.y, 1e-5f);
        // One change is expected per waypoint (two here), all inside a single gesture, and the
        // drag state is cleared after mouse-up.
        EXPECT_EQ (changes, 2);
        EXPECT_EQ (lastSent.toString(), screen.shape.toString());
        EXPECT_EQ (starts, 1);
        EXPECT_EQ (ends, 1);
        EXPECT_EQ (screen.getDragPoint(), -1);
    }
}

TEST_F (ScreenFixture, HandleDragsBendTheSegment)
{
    const auto rising = makeShape ({ { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } });
    const auto flat = makeShape ({ { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.5f, 0.1f } });
    // For the flat segment at v 0.5 (y 37) the bend moves 0.01 per pixel, 60 px up giving 0.6, and
    // stops at -1. For the rising segment it stops at plus or minus 0.973. Alt bends the same way
    // but sends no gesture.
    const struct { const char* name; qc::LfoShape shape; P to; juce::ModifierKeys mods; float curve; int gestures; } cases[] = {
        { "to 75 % of the height", rising, at (0.5f, 0.75f), leftButton, 0.2747f, 1 },
        { "above the top end", rising, { 100.0f, -80.0f }, leftButton, 0.973f, 1 },
        { "below the bottom end", rising, { 100.0f, 200.0f }, leftButton, -0.973f, 1 },
        { "with Alt: no gesture", rising, at (0.5f, 0.75f), altLeft, 0.2747f, 0 },
        { "flat, 60 px up", flat, { 100.0f, 37.0f - 60.0f }, leftButton, 0.6f, 1 },
        { "flat, far down", flat, { 100.0f, 37.0f + 400.0f }, leftButton, -1.0f, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        screen.shape = c.shape;
        starts = ends = 0;
        const auto handle = screen.handlePosition (1);
        ASSERT_EQ (screen.handleAt (handle), 1);
        dragThrough (screen, handle, { c.to }, c.mods);
        EXPECT_NEAR (screen.shape.points[1].curve, c.curve, 1e-3f);
        EXPECT_EQ (starts, c.gestures);
        EXPECT_EQ (ends, c.gestures);
    }
    // A flat segment draws flat whatever its bend.
    EXPECT_FLOAT_EQ (screen.shape.valueAt (0.3f), 0.5f);
}

TEST_F (ScreenFixture, AltOrRightClickDeletesInnerPointsOnly)
{
    // Deleting sends one change and no gesture, and only an inner point can go. Pressing on an end
    // point changes nothing, so the shape always keeps x 0 and x 1 at its ends.
    const struct { const char* name; int point; juce::ModifierKeys mods; size_t remaining; int changesExpected; } cases[] = {
        { "Alt on the inner point", 1, altLeft, 2, 1 },
        { "right button on the inner point", 1, rightButton, 2, 1 },
        { "Alt on the first point", 0, altLeft, 3, 0 },
        { "right button on the last point", 2, rightButton, 3, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        screen.shape = {};
        changes = starts = ends = 0;
        const auto& p = screen.shape.points[(size_t) c.point];
        dragThrough (screen, at (p.x, p.y), { at (0.7f, 0.2f) }, c.mods);
        EXPECT_EQ (screen.shape.points.size(), c.remaining);
        EXPECT_EQ (changes, c.changesExpected);
        EXPECT_EQ (starts + ends, 0);
        EXPECT_EQ (screen.shape.points.front().x, 0.0f);
        EXPECT_EQ (screen.shape.points.back().x, 1.0f);
    }
}

TEST_F (ScreenFixture, DoubleClickInsertsOrStraightens)
{
    // At the edges the new point's x is held to 0.001 and 0.999, and y comes from the pixel: (199,
    // 50) gives v = 1 - 34 / 42 = 8 / 42, and (1, 30) gives 28 / 42. A double-click on handle 2
    // sets point 2's curve to 0, and one on point 1 leaves it where it is.
    const struct { const char* name; P position; size_t index; float x, y, curve; } cases[] = {
        { "empty space at u 0.3", at (0.3f, 0.2f), 1, 0.3f, 0.2f, 0.0f },
        { "far right edge", { 199.0f, 50.0f }, 2, 0.999f, 8.0f / 42.0f, 0.0f },
        { "far left edge", { 1.0f, 30.0f }, 1, 0.001f, 28.0f / 42.0f, 0.0f },
        { "handle 2", at (0.75f, 0.858f), 2, 1.0f, 0.0f, 0.0f },
        { "point 1", at (0.5f, 1.0f), 1, 0.5f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        screen.shape = {};
        changes = starts = ends = 0;
        int openWhenChanged = -1;
        // Records how many gestures are open at the moment of the change. Zero means the
        // double-click's change is sent outside any gesture, and matching starts and ends show
        // none is left open.
        screen.onShapeChanged = [&] (const qc::LfoShape&) { ++changes; openWhenChanged = starts - ends; };
        doubleClick (screen, c.position);
        EXPECT_EQ (changes, 1);
        EXPECT_EQ (openWhenChanged, 0);
        EXPECT_EQ (starts, ends);
        const auto& p = screen.shape.points[c.index];
        EXPECT_NEAR (p.x, c.x, 1e-4f);
        EXPECT_NEAR (p.y, c.y, 1e-4f);
        EXPECT_EQ (p.curve, c.curve);
    }
}

TEST (LfoScreen, TooSmallForItsPlotIgnoresTheMouseAndStillPaints)
{
    // Each size leaves no room for the plot in width, height or both, so no press, drag or
    // double-click may reach any callback.
    for (auto size : { juce::Point<int> (0, 0), { 18, 24 }, { 10, 60 }, { 200, 20 } })
    {
        qcui::LfoScreen screen;
        screen.setBounds (0, 0, size.x, size.y);
        int calls = 0;
        screen.onShapeChanged = [&] (const qc::LfoShape&) { ++calls; };
        screen.onGestureStart = [&] { ++calls; };
        screen.getPhase = [] { return 0.5f; };
        const auto before = screen.shape.toString();

        for (auto p : { P (9.0f, 16.0f), P (0.0f, 0.0f), P (5.0f, 5.0f) })
        {
            dragThrough (screen, p, { { 3.0f, 3.0f } });
            dragThrough (screen, p, { { 3.0f, 3.0f } }, altLeft);
            doubleClick (screen, p);
        }
        EXPECT_EQ (calls, 0);
        EXPECT_EQ (screen.shape.toString(), before);
        // Only non-empty sizes are painted, and painting them must not fail.
        if (size.x > 0 && size.y > 0)
            qctest::paintComponent (screen, 2.0f);
    }
}

// The screen wired to a real processor as the editor wires it.
struct ScreenOnProcessor : ::testing::Test
{
    // Routes every callback to LFO 1 of the processor, as the editor does. Each read of the undo
    // clock moves it 10 on, and reloadShape pulls the processor's shape into the screen.
    ScreenOnProcessor()
    {
        screen.setBounds (0, 0, 200, 66);
        screen.getShape = [this] { return processor.getLfoShape (1); };
        screen.onShapeChanged = [this] (const qc::LfoShape& s) { processor.setLfoShape (1, s); };
        screen.getPhase = [this] { return processor.lfoPhase[1].load(); };
        screen.onGestureStart = [this] { processor.beginContinuousEdit(); };
        screen.onGestureEnd = [this] { processor.endContinuousEdit(); };
        processor.setUndoClock ([this] { return now += 10.0; });
        screen.reloadShape();
    }

    double now = 0.0;
    QuorvelCombProcessor processor;
    qcui::LfoScreen screen;
};

TEST_F (ScreenOnProcessor, OneDragIsOneUndoStep)
{
    const auto original = processor.getLfoShape (1).toString();
    // Moves point 1 through three waypoints in one press. The whole drag must come back as one
    // undo step, after which nothing is left to undo.
    dragThrough (screen, ScreenFixture::at (0.5f, 1.0f),
                 { ScreenFixture::at (0.4f, 0.9f), ScreenFixture::at (0.3f, 0.8f), ScreenFixture::at (0.2f, 0.7f) });
    EXPECT_FALSE (processor.isInContinuousEdit());
    EXPECT_NEAR (processor.getLfoShape (1).points[1].x, 0.2f, 1e-4f);

    ASSERT_TRUE (processor.undo());
    EXPECT_EQ (processor.getLfoShape (1).toString(), original);
    EXPECT_FALSE (processor.canUndo());

    screen.reloadShape();
    EXPECT_EQ (screen.shape.toString(), original);
}

TEST_F (ScreenOnProcessor, DragCutShortByHidingOrRemovalClosesTheEdit)
{
    juce::Component panel;
    panel.addAndMakeVisible (screen);
    screen.setBounds (0, 0, 200, 66);

    // Hiding and removal are tried in turn. Each must close the open edit at once, leaving one
    // undo step per interrupted drag.
    const std::function<void()> interruptions[] = {
        [this] { screen.setVisible (false); },
        [&panel, this] { panel.removeChildComponent (&screen); },
    };
    int steps = 0;
    for (const auto& interrupt : interruptions)
    {
        // Shows and re-adds the screen before each round, since the previous round's interruption
        // hid or removed it.
        screen.setVisible (true);
        panel.addAndMakeVisible (screen);
        const auto from = screen.toScreen (screen.shape.points[1].x, screen.shape.points[1].y);
        screen.mouseDown (mouseAt (screen, from));
        screen.mouseDrag (mouseAt (screen, from + P (-20.0f, 10.0f), leftButton, from));
        ASSERT_TRUE (processor.isInContinuousEdit());

        interrupt();
        EXPECT_FALSE (processor.isInContinuousEdit());
        EXPECT_FALSE (screen.isGestureOpen());
        ++steps;

        // The rest of that drag edits nothing.
        const auto shapeNow = processor.getLfoShape (1).toString();
        screen.mouseDrag (mouseAt (screen, from + P (40.0f, 0.0f), leftButton, from));
        screen.mouseUp (mouseAt (screen, from, {}, from));
        // The drag and mouse-up after the interruption must not change the processor's shape.
        EXPECT_EQ (processor.getLfoShape (1).toString(), shapeNow);
    }
    int undone = 0;
    while (processor.undo())
        ++undone;
    EXPECT_EQ (undone, steps);
}

TEST_F (ScreenOnProcessor, PaintsTheCurveAndThePlayheadAtThePublishedPhase)
{
    screen.title = "1/4 D";
    processor.lfoPhase[1] = 0.3f;

    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = qctest::paintComponent (screen, scale);
        qctest::saveArtefact (image, "lfo_screen_x" + juce::String ((int) scale));
        // The painted image is the component's size times the scale, so logical coordinates map to
        // pixels by multiplying.
        ASSERT_EQ (image.getWidth(), (int) (200 * scale));
        const auto px = [&] (float x, float y) { return image.getPixelAt ((int) (x * scale), (int) (y * scale)); };

        // The curve's bright core at u = 0.125, against the dark sky above it.
        const auto onCurve = ScreenFixture::at (0.125f, screen.shape.valueAt (0.125f));
        EXPECT_GT (px (onCurve.x, onCurve.y).getRed(), 150) << scale;
        EXPECT_GT (px (onCurve.x, onCurve.y).getRed(), px (onCurve.x, onCurve.y - 12.0f).getRed() + 100);

        // Playhead line at x = 9 + 0.3 * 182 = 63 (a white veil over the fill), none at 67;
        // its dot sits on the curve.
        const auto line = px (63.5f, 50.5f), beside = px (67.5f, 50.5f);
        EXPECT_GT (line.getBlue(), beside.getBlue() + 25) << scale;
        const auto dot = ScreenFixture::at (0.3f, screen.shape.valueAt (0.3f));
        EXPECT_GT (px (dot.x, dot.y).getBlue(), 150) << scale;
    }

    // The caption follows the title written by the editor.
    const auto captionInk = [this]
    {
        const auto image = qctest::paintComponent (screen, 1.0f);
        int ink = 0;
        for (int y = 3; y < 15; ++y)
            for (int x = 9; x < 60; ++x)
                ink += image.getPixelAt (x, y).getRed() > 150 ? 1 : 0;
        return ink;
    };
    // Counts bright pixels in the caption band, x 9..60 and y 3..15. An empty title must leave
    // none.
    EXPECT_GT (captionInk(), 20);
    screen.title = {};
    EXPECT_EQ (captionInk(), 0);
}

TEST (LfoJack, DescriptionsColoursAndDragImage)
{
    // The LFO and envelope jacks differ in drag description and ring colour.
    const struct { bool env; const char* description; juce::Colour ring; } cases[] = {
        { false, "QUORVEL_COMB_LFO", qcui::lfoScreenOrange },
        { true, "QUORVEL_COMB_ENV", juce::Colour (0xff52e6ff) },
    };
    for (const auto& c : cases)
    {
        qcui::LfoJack jack (c.env);
        EXPECT_EQ (jack.dragDescription().toString(), c.description);
        EXPECT_EQ (jack.ringColour(), c.ring);

        const auto image = jack.createDragImage();
        qctest::saveArtefact (image, juce::String (c.env ? "env" : "lfo") + "_jack_drag_image");
        ASSERT_EQ (image.getFormat(), juce::Image::ARGB);
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (34, 34));
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (17, 22), c.ring);                    // plug
        // 77 is about 0.3 x 255, the glow's alpha at that spot.
        EXPECT_NEAR (image.getPixelAt (4, 17).getAlpha(), 77, 3);        // glow at 0.3
        EXPECT_GT (image.getPixelAt (16, 14).getBlue(), 200);            // highlight
        EXPECT_GT (image.getPixelAt (16, 14).getRed(), 200);

        // Outside a drag container a drag starts nothing (and asserts nothing).
        jack.setBounds (0, 0, 22, 22);
        // Without a drag container this drag must start nothing, and the lookup confirms there is
        // none.
        jack.mouseDrag (mouseAt (jack, { 15.0f, 11.0f }, leftButton, { 11.0f, 11.0f }));
        EXPECT_EQ (juce::DragAndDropContainer::findParentDragContainerFor (&jack), nullptr);

        for (float scale : { 1.0f, 2.0f })
        {
            const auto painted = qctest::paintComponent (jack, scale);
            qctest::saveArtefact (painted, juce::String (c.env ? "env" : "lfo") + "_jack_x" + juce::String ((int) scale));
            // Samples 1.2 x 9.24 x 0.5 = 5.544 logical px right of the centre at (11, 11): bright
            // on the ring, while the centre itself is the dark hole.
            const auto ring = painted.getPixelAt ((int) (11 * scale + 1.2f * 9.24f * 0.5f * scale), (int) (11 * scale));
            EXPECT_GT (ring.getRed() + ring.getGreen() + ring.getBlue(), 300);
            EXPECT_LT (painted.getPixelAt ((int) (11 * scale), (int) (11 * scale)).getBrightness(), 0.1f); // hole
        }
    }
}
