#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

// Small helpers for widget tests: a processor that only holds parameters, a recorder
// of the gestures and values a widget sends, synthetic mouse events and off-screen
// painting into PNGs under the artefact folder.
namespace qcwidgettest
{
class ParameterHost final : public juce::AudioProcessor
{
public:
    ParameterHost() = default;
    using juce::AudioProcessor::processBlock;

    template <typename Param>
    Param& add (std::unique_ptr<Param> p)
    {
        auto& ref = *p;
        addParameter (p.release());
        return ref;
    }

    const juce::String getName() const override { return "host"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Writes what reaches the parameters as words: "begin wildness", "wildness=2", "end wildness".
class GestureLog final : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureLog (std::vector<juce::RangedAudioParameter*> watched) : params (std::move (watched))
    {
        for (auto* p : params)
            p->addListener (this);
    }

    ~GestureLog() override
    {
        for (auto* p : params)
            p->removeListener (this);
    }

    void parameterValueChanged (int index, float normalised) override
    {
        auto* p = find (index);
        events.push_back (p->getParameterID().toStdString() + "="
                          + juce::String (p->convertFrom0to1 (normalised), 4).toStdString());
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ((starting ? "begin " : "end ") + find (index)->getParameterID().toStdString());
    }

    std::vector<std::string> events;

private:
    juce::RangedAudioParameter* find (int index) const
    {
        for (auto* p : params)
            if (p->getParameterIndex() == index)
                return p;
        return params.front();
    }

    std::vector<juce::RangedAudioParameter*> params;
};

inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos,
                                    juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, now, downPos, now, clicks, pos != downPos);
}

// A press at `from`, a drag through each point of `path`, and a release at the last point.
inline void pressDragRelease (juce::Component& c, juce::Point<float> from, std::vector<juce::Point<float>> path,
                              juce::ModifierKeys mods = {})
{
    c.mouseDown (mouseEvent (c, from, from, mods));
    auto last = from;
    for (auto p : path)
    {
        c.mouseDrag (mouseEvent (c, p, from, mods));
        last = p;
    }
    c.mouseUp (mouseEvent (c, last, from, mods));
}

inline void wheel (juce::Component& c, float deltaY)
{
    juce::MouseWheelDetails w {};
    w.deltaY = deltaY;
    c.mouseWheelMove (mouseEvent (c, {}, {}), w);
}

// Paints the component (and its children) at a pixel scale on a transparent image.
inline juce::Image paintAtScale (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

inline juce::File artefactFile (const juce::String& name)
{
    juce::File dir (QC_ARTEFACT_DIR);
    dir.createDirectory();
    return dir.getChildFile (name);
}

// Saved over an olive panel tone so that light labels can be judged by eye.
inline void savePng (const juce::Image& image, const juce::String& name,
                     juce::Colour backdrop = juce::Colour (0xff4a4c3c))
{
    juce::Image shown (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g (shown);
        g.fillAll (backdrop);
        g.drawImageAt (image, 0, 0);
    }
    auto file = artefactFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (shown, out);
}

// Pixel at a design-space point of an image painted at `scale`.
inline juce::Colour pixelAt (const juce::Image& image, float x, float y, float scale)
{
    return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale));
}
} // namespace qcwidgettest
