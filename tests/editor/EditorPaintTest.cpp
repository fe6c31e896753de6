#include "EditorTestSupport.h"

#include <algorithm>

using namespace qceditortest;

namespace
{
void saveArtefact (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (QC_ARTEFACT_DIR).getChildFile ("editor");
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (image, out);
}

struct EditorPaint : EditorFixture
{
};

// The whole panel painted as a window would show it, for a person to look at: both
// modulation pages after GENERATE, at scale 1 and at the largest scale.
TEST_F (EditorPaint, WholePanelAtBothScalesAndPages)
{
    processor->setGeneratorSeed (3);
    setPlain (*processor, "keytrack", 1.0f);
    setPlain (*processor, "stretch", 9.0f);
    setPlain (*processor, "coupling", 0.4f);
    setPlain (*processor, "wildness", 2.0f);
    open();
    auto& e = *editor;
    Access::launchButton (e).onLaunch();
    const double t = QuorvelCombEditor::clockNow();
    for (int i = 0; i < 12; ++i)
        e.refresh (t + 0.05 * i);
    processor->setCombOn (1, true);

    struct Case
    {
        int width;
        int page;
        const char* name;
    };
    const Case cases[] { { 1240, 0, "editor-1x-lfo.png" }, { 1240, 1, "editor-1x-env.png" },
                         { 2170, 0, "editor-1.75x-lfo.png" }, { 2170, 1, "editor-1.75x-env.png" } };
    for (const auto& c : cases)
    {
        e.setSize (c.width, juce::roundToInt (c.width * 723.0 / 1240.0));
        e.setModPage (c.page);
        e.refresh (t + 1.0);
        const auto image = e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), c.width);
        saveArtefact (image, c.name);

        // Not a blank frame: the panel artwork and the controls are there.
        const auto corner = image.getPixelAt (5, 5);
        int differing = 0;
        for (int y = 0; y < image.getHeight(); y += 37)
            for (int x = 0; x < image.getWidth(); x += 41)
                differing += image.getPixelAt (x, y) != corner ? 1 : 0;
        EXPECT_GT (differing, 500) << c.name;
    }

    // DRAW mode over a drawn voicing: the pad's overlay, FLAT and the DRAW key lit.
    auto curve = makeFlatVoicingCurve();
    for (size_t k = 18; k < 30; ++k)
        curve[k] = 0.35f;
    processor->setVoicing (0, curve);
    e.setSize (1240, 723);
    Access::drawButton (e).onClick();
    e.refresh (t + 1.1);
    saveArtefact (e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f), "editor-1x-draw.png");
    Access::drawButton (e).onClick();
    e.refresh (t + 1.2);
    EXPECT_EQ (Access::drawButton (e).text, "DRAWN");
}
} // namespace

namespace
{
// The largest difference of one channel between two images inside an area.
int worstDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int worst = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            worst = std::max ({ worst, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return worst;
}
} // namespace

// A repaint of a few small regions (as the refresh asks for) paints there exactly what a whole
// paint does: the panel is not skipped where a screen leaves it showing (the rounded corners),
// its tiles meet without a gap, and the editor's own fill fills what the content leaves.
TEST_F (EditorPaint, ARegionRepaintPaintsWhatAWholePaintDoes)
{
    open();
    auto& e = *editor;
    const double t = QuorvelCombEditor::clockNow();
    // Design-space areas: screen corners and insides, the tube, knobs, the panel's edges.
    const juce::Rectangle<int> regions[] { { 160, 92, 40, 40 },  { 735, 295, 35, 35 }, { 400, 180, 60, 20 },
                                           { 210, 528, 30, 30 }, { 300, 560, 40, 20 }, { 950, 200, 50, 50 },
                                           { 0, 690, 70, 33 },   { 1190, 0, 50, 30 },  { 100, 380, 100, 60 } };
    for (const int width : { 1240, 2170, 1000 })
    {
        SCOPED_TRACE (width);
        e.setSize (width, juce::roundToInt (width * 723.0 / 1240.0));
        e.refresh (t + 1.0);
        const auto whole = e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);

        const float s = (float) width / 1240.0f;
        juce::RectangleList<int> clip;
        for (const auto& r : regions)
            clip.add ((r.toFloat() * s).getSmallestIntegerContainer().getIntersection (e.getLocalBounds()));
        juce::Image part (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        {
            juce::Graphics g (part);
            g.fillAll (juce::Colours::magenta);
            g.reduceClipRegion (clip);
            e.paintEntireComponent (g, true);
        }
        for (const auto& r : clip)
            EXPECT_LE (worstDifference (whole, part, r), 3) << r.toString(); // clipped strokes may round a level apart
    }
}
