#include "EditorTestSupport.h"

#include "engine/VoicingCurve.h"

#include <cstdlib>

// Whole-panel pictures in fixed states, compared with pictures kept in tests/data/panel-pictures:
// faster painting must not change what a user sees. Every clock the pictures depend on is
// fixed (refresh times, the GENERATE time, the tube's random numbers), so they repeat exactly.
// With QC_WRITE_PANEL_PICTURES=<folder> the test writes the pictures there instead of comparing
// (how the kept pictures are made, from the code before a change to painting).
namespace qcui
{
struct TubeTestAccess
{
    // The tube as if it had just been made, with its random numbers from a fixed seed.
    static void restart (Tube& t, juce::int64 seed)
    {
        t.random.setSeed (seed);
        t.bubbles.clear();
        t.lastTickTime = -1.0;
        t.nextBurstTime = 3.0;
        t.breath = 0.0;
        t.frameInterval = 0.0;
        t.framePhase = 0.0;
        t.paintedFrame = -1;
    }
};
} // namespace qcui

using namespace qceditortest;

namespace
{
constexpr double start = 1.0e7; // seconds of the editor's clock, later than any real one
constexpr double generateAt = start + 1.0;

enum class Moment
{
    settled,   // 1.5 s of refreshes, nothing pressed
    drawMode,  // settled, DRAW on over a drawn voicing curve
    sweep,     // 0.6 s after GENERATE: the new curve half drawn, arcs in the tube
    generated, // 2.0 s after GENERATE: curve settled, cover still open
};

struct Scene
{
    const char* name;
    int width;
    int page;
    Moment moment;
    // Kept as its difference from this scene's picture (far smaller than a whole panel).
    const char* base = nullptr;
};

const Scene scenes[] {
    { "panel-1x-lfo", 1240, 0, Moment::settled },
    { "panel-1x-env", 1240, 1, Moment::settled, "panel-1x-lfo" },
    { "panel-1x-draw", 1240, 0, Moment::drawMode, "panel-1x-lfo" },
    { "panel-1x-sweep", 1240, 0, Moment::sweep, "panel-1x-lfo" },
    { "panel-1x-generated", 1240, 1, Moment::generated, "panel-1x-lfo" },
    { "panel-1.75x-lfo", 2170, 0, Moment::settled },
    { "panel-1.75x-env", 2170, 1, Moment::settled, "panel-1.75x-lfo" },
    { "panel-1.75x-sweep", 2170, 1, Moment::sweep, "panel-1.75x-lfo" },
    { "panel-1.75x-generated", 2170, 0, Moment::generated, "panel-1.75x-lfo" },
};

juce::File keptFolder() { return juce::File (QC_TEST_DATA_DIR).getChildFile ("panel-pictures"); }

juce::File writeFolder()
{
    const char* folder = std::getenv ("QC_WRITE_PANEL_PICTURES");
    return folder != nullptr && *folder != 0 ? juce::File (folder) : juce::File();
}

bool savePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// Per channel, modulo 256: a picture minus its base, and back.
juce::Image difference (const juce::Image& picture, const juce::Image& base, int sign)
{
    juce::Image out (juce::Image::RGB, picture.getWidth(), picture.getHeight(), false);
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto a = picture.getPixelAt (x, y), b = base.getPixelAt (x, y);
            const auto channel = [sign] (int u, int v) { return (juce::uint8) ((u + sign * v) & 255); };
            out.setPixelAt (x, y, juce::Colour (channel (a.getRed(), b.getRed()), channel (a.getGreen(), b.getGreen()),
                                                channel (a.getBlue(), b.getBlue())));
        }
    return out;
}

// Refreshes at 30 Hz (60 Hz around GENERATE) from `from` up to `to`, as the timer would.
void refreshUntil (QuorvelCombEditor& e, double from, double to, double step)
{
    for (double t = from; t < to - 1.0e-9; t += step)
        e.refresh (t);
    e.refresh (to);
}

struct PictureStage : EditorFixture
{
    juce::Image paint (const Scene& scene)
    {
        editor.reset();
        processor = std::make_unique<QuorvelCombProcessor>();
        processor->setGeneratorSeed (5);
        open();
        auto& e = *editor;
        e.setSize (scene.width, juce::roundToInt (scene.width * 723.0 / 1240.0));
        e.setModPage (scene.page);
        auto& tube = Access::tube (e);
        qcui::TubeTestAccess::restart (tube, 17);

        if (scene.moment == Moment::drawMode)
        {
            auto curve = makeFlatVoicingCurve();
            for (size_t k = 18; k < 30; ++k)
                curve[k] = 0.35f;
            processor->setVoicing (0, curve);
            Access::drawButton (e).onClick();
        }

        refreshUntil (e, start, generateAt, 1.0 / 30.0);
        double end = start + 1.5;
        if (scene.moment == Moment::sweep || scene.moment == Moment::generated)
        {
            e.generateShownComb();
            Access::setLastGenerateTime (e, generateAt);
            tube.kickTime = generateAt;
            end = generateAt + (scene.moment == Moment::sweep ? 0.6 : 2.0);
            refreshUntil (e, generateAt, end, 1.0 / 60.0);
        }
        else
        {
            refreshUntil (e, generateAt, end, 1.0 / 30.0);
        }
        return e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::RGB);
    }

    // The tube alone at a high-density scale, at three moments of its loop.
    juce::Image paintTubeFrames (float scale)
    {
        editor.reset();
        processor = std::make_unique<QuorvelCombProcessor>();
        open();
        auto& e = *editor;
        auto& tube = Access::tube (e);
        qcui::TubeTestAccess::restart (tube, 23);
        const int w = tube.getWidth(), h = tube.getHeight();
        juce::Image strip (juce::Image::RGB, juce::roundToInt ((float) (3 * w) * scale), juce::roundToInt ((float) h * scale),
                           true);
        juce::Graphics g (strip);
        g.fillAll (juce::Colours::black);
        double t = start;
        for (int i = 0; i < 3; ++i)
        {
            refreshUntil (e, t, start + 0.9 + 1.7 * i, 1.0 / 30.0);
            t = start + 0.9 + 1.7 * i;
            juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (juce::AffineTransform::translation ((float) (i * w), 0.0f).scaled (scale));
            g.reduceClipRegion (0, 0, w, h);
            tube.paintEntireComponent (g, false);
        }
        return strip;
    }

    // Within 2 levels per channel everywhere; a picture that differs is kept for a person.
    void expectSameAsKept (const juce::Image& painted, const juce::String& name, const char* base = nullptr)
    {
        const auto stored = name + (base != nullptr ? "-difference" : "");
        if (const auto folder = writeFolder(); folder != juce::File())
        {
            const auto picture = base != nullptr ? difference (painted, kept[base], -1) : painted;
            EXPECT_TRUE (savePng (picture, folder.getChildFile (stored + ".png"))) << name;
            kept[name] = painted;
            return;
        }
        const auto file = keptFolder().getChildFile (stored + ".png");
        auto reference = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (reference.isValid()) << file.getFullPathName();
        if (base != nullptr)
        {
            ASSERT_TRUE (kept[base].isValid()) << base;
            reference = difference (reference, kept[base], +1);
        }
        kept[name] = reference;
        ASSERT_EQ (reference.getBounds(), painted.getBounds()) << name;

        int worst = 0, beyond = 0;
        juce::Image marks (juce::Image::RGB, painted.getWidth(), painted.getHeight(), true);
        for (int y = 0; y < painted.getHeight(); ++y)
            for (int x = 0; x < painted.getWidth(); ++x)
            {
                const auto a = painted.getPixelAt (x, y), b = reference.getPixelAt (x, y);
                const int d = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                          std::abs (a.getBlue() - b.getBlue()));
                worst = juce::jmax (worst, d);
                beyond += d > 2 ? 1 : 0;
                if (d > 2)
                    marks.setPixelAt (x, y, juce::Colour::greyLevel (juce::jmin (1.0f, (float) d / 64.0f + 0.25f)));
            }
        EXPECT_EQ (beyond, 0) << name << ": " << beyond << " pixels differ by more than 2 levels, at most by " << worst;
        if (beyond > 0)
        {
            const auto artefacts = juce::File (QC_ARTEFACT_DIR).getChildFile ("panel-pictures");
            savePng (painted, artefacts.getChildFile (name + ".png"));
            savePng (reference, artefacts.getChildFile (name + "-kept.png"));
            savePng (marks, artefacts.getChildFile (name + "-marks.png"));
        }
    }

    std::map<juce::String, juce::Image> kept; // the reference of each scene compared so far
};

TEST_F (PictureStage, PanelLooksAsBefore)
{
    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.name);
        expectSameAsKept (paint (scene), scene.name, scene.base);
        editor.reset();
    }
}

TEST_F (PictureStage, TubeFramesLookAsBefore)
{
    for (const auto& [scale, name] : { std::pair { 1.0f, "tube-1x" }, std::pair { 1.75f, "tube-1.75x" } })
    {
        expectSameAsKept (paintTubeFrames (scale), name);
        editor.reset();
    }
}
} // namespace
