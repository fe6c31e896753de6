#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qcui
{
// The GENERATE button: a red mushroom key under a hinged cover, drawn from the
// closed, open and pressed images blended by the two amounts the editor animates.
// Only the key (and a 6 px margin) takes the mouse; elsewhere clicks fall through.
class LaunchButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    std::function<void()> onLaunch;
    juce::Rectangle<float> keyArea;
    float openAmount = 0.0f;  // cover: 0 closed .. 1 open
    float pressAmount = 0.0f; // key: 0 up .. 1 pushed in

    void mouseDown (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    // The drawn form around the key, used when the images are missing.
    void paintVector (juce::Graphics& g) const;

private:
    // The three images resampled once to the screen's pixels: blending them
    // is then a plain copy instead of three high-quality resamplings per frame.
    struct ScaledLayers
    {
        float scale = 0.0f;
        int width = 0;
        juce::Image images[3];
    };
    ScaledLayers layers;

    const ScaledLayers& layersFor (float scale);
};
} // namespace qcui
