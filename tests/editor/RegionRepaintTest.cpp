#include "EditorTestSupport.h"

#include <algorithm>
#include <functional>

using namespace qceditortest;

namespace
{
// Collects the areas the editor asks to repaint, as a window's peer collects them.
struct RepaintRecorder final : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::RectangleList<int>& list) : asked (list) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        asked.add ({ 0, 0, 1 << 16, 1 << 16 });
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        asked.add (area);
        return false;
    }
    void releaseResources() override {}
    juce::RectangleList<int>& asked;
};

juce::Image paintWhole (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

// The largest difference of one channel between two images, and where it is.
std::pair<int, juce::Point<int>> worstDifference (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    int worst = 0;
    juce::Point<int> at;
    for (int y = 0; y < da.height; ++y)
    {
        const auto* p = da.getLinePointer (y);
        const auto* q = db.getLinePointer (y);
        for (int i = 0; i < da.width * da.pixelStride; ++i)
            if (const int d = std::abs ((int) p[i] - (int) q[i]); d > worst)
            {
                worst = d;
                at = { i / da.pixelStride, y };
            }
    }
    return { worst, at };
}

// What a window shows of the editor when, after the first whole paint, only the areas asked
// for are painted: each time one image over all of them, its origin at their top left and
// clipped to them, as the window's peer paints.
struct RegionWindow
{
    explicit RegionWindow (QuorvelCombEditor& e) : editor (e)
    {
        shown = paintWhole (editor);
        record();
    }

    ~RegionWindow() { editor.setCachedComponentImage (nullptr); }

    void record()
    {
        editor.setCachedComponentImage (new RepaintRecorder (asked));
        asked.clear(); // setting the recorder asks for a whole repaint
    }

    void paintAsked()
    {
        editor.setCachedComponentImage (nullptr);
        juce::RectangleList<int> clip (asked);
        clip.clipTo (editor.getLocalBounds());
        if (! clip.isEmpty())
        {
            const auto total = clip.getBounds();
            juce::Image part (juce::Image::ARGB, total.getWidth(), total.getHeight(), true);
            {
                auto relative = clip;
                relative.offsetAll (-total.getX(), -total.getY());
                juce::LowLevelGraphicsSoftwareRenderer context (part, -total.getPosition(), relative);
                juce::Graphics g (context);
                editor.paintEntireComponent (g, true);
            }
            juce::Graphics g (shown);
            g.reduceClipRegion (clip);
            g.drawImageAt (part, total.getX(), total.getY(), false);
        }
        record();
    }

    QuorvelCombEditor& editor;
    juce::RectangleList<int> asked;
    juce::Image shown;
};

void saveArtefact (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (QC_ARTEFACT_DIR).getChildFile ("region-repaint");
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// Silence through the processor at an audio device's pace: a block size, and MIDI notes when
// asked, so the LFO and the envelope move between a tick and the paint after it.
struct Audio
{
    explicit Audio (QuorvelCombProcessor& p) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (48000.0, 1024);
        processor.prepareToPlay (48000.0, 1024);
    }

    void run (double seconds)
    {
        owed += seconds * 48000.0;
        juce::AudioBuffer<float> buffer (2, blockSize);
        while (owed >= (double) blockSize)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            midi.clear();
            owed -= (double) blockSize;
        }
    }

    QuorvelCombProcessor& processor;
    int blockSize = 1024;
    double owed = 0.0;
    juce::MidiBuffer midi;
};

struct Step
{
    const char* name;
    std::function<void (QuorvelCombEditor&, QuorvelCombProcessor&, Audio&, double now)> act;
    int ticks;
};

struct RegionRepaint : EditorFixture
{
};

// Sequences of what a user and the sound do, on a clock that moves only by the ticks: after
// every tick the window painted only where the editor asked shows what a whole paint of the
// same state shows, at every scale.
TEST_F (RegionRepaint, EveryTickShowsWhatAWholePaintShows)
{
    using P = QuorvelCombProcessor;
    using E = QuorvelCombEditor;
    const Step steps[] {
        { "idle, LFO synced to 1/4 at 1024-sample blocks", [] (E&, P&, Audio&, double) {}, 8 },
        { "bypass on", [] (E&, P& p, Audio&, double) { setPlain (p, "bypass", 1.0f); }, 3 },
        { "bypass off", [] (E&, P& p, Audio&, double) { setPlain (p, "bypass", 0.0f); }, 6 },
        { "LFO free at 5.48 Hz, 256-sample blocks",
          [] (E&, P& p, Audio& a, double)
          {
              setPlain (p, "lfoSync", 0.0f);
              setPlain (p, "lfoRate", 5.48f);
              a.blockSize = 256;
          },
          6 },
        { "envelope page, a note", [] (E& e, P&, Audio& a, double)
          {
              e.setModPage (1);
              a.midi.addEvent (juce::MidiMessage::noteOn (1, 57, 0.8f), 0);
          },
          5 },
        { "note released", [] (E&, P&, Audio& a, double) { a.midi.addEvent (juce::MidiMessage::noteOff (1, 57), 0); }, 4 },
        { "LFO page, 512-sample blocks", [] (E& e, P&, Audio& a, double)
          {
              e.setModPage (0);
              a.blockSize = 512;
          },
          4 },
        { "GENERATE", [] (E& e, P&, Audio&, double now)
          {
              Access::launchButton (e).onLaunch();
              Access::setLastGenerateTime (e, now);
              Access::tube (e).kickTime = now;
          },
          10 },
        { "knob drag", [] (E& e, P&, Audio&, double) { beginDrag (Access::combKnob (e, 0)); }, 2 },
        { "knob released, feedback changed", [] (E& e, P& p, Audio&, double)
          {
              endDrag (Access::combKnob (e, 0));
              setPlain (p, "feedback", -0.4f);
          },
          3 },
        { "DRAW on", [] (E& e, P&, Audio&, double) { Access::drawButton (e).onClick(); }, 3 },
        { "DRAW off", [] (E& e, P&, Audio&, double) { Access::drawButton (e).onClick(); }, 4 },
        { "bypass on for one tick", [] (E&, P& p, Audio&, double) { setPlain (p, "bypass", 1.0f); }, 1 },
        { "bypass off again", [] (E&, P& p, Audio&, double) { setPlain (p, "bypass", 0.0f); }, 4 },
    };

    for (const float scale : { 1.0f, 1.3f, 1.75f })
    {
        SCOPED_TRACE (scale);
        processor = std::make_unique<QuorvelCombProcessor>();
        processor->setGeneratorSeed (5);
        Audio audio (*processor);
        open();
        auto& e = *editor;
        e.setVisible (true);
        e.setSize (juce::roundToInt (1240.0f * scale), juce::roundToInt (723.0f * scale));
        double now = QuorvelCombEditor::clockNow();
        e.refresh (now);
        audio.run (0.5);

        auto window = std::make_unique<RegionWindow> (e);
        int worst = 0;
        for (const auto& step : steps)
        {
            step.act (e, *processor, audio, now);
            for (int tick = 0; tick < step.ticks; ++tick)
            {
                now += 1.0 / 30.0;
                e.refresh (now);
                audio.run (1.0 / 30.0); // the audio goes on between the tick and the paint
                window->paintAsked();
                const auto whole = paintWhole (e);
                const auto [difference, at] = worstDifference (window->shown, whole);
                if (difference > 2 && worst <= 2)
                {
                    const auto name = juce::String (scale) + "x-step" + juce::String (&step - steps);
                    saveArtefact (window->shown, name + "-regions.png");
                    saveArtefact (whole, name + "-whole.png");
                }
                worst = std::max (worst, difference);
                EXPECT_LE (difference, 2) << step.name << ", tick " << tick << ", at " << at.toString();
            }
        }
        window.reset();
        editor.reset();
    }
}
} // namespace
