#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qcui
{
// The panel's framework controls: text buttons as physical keys, popup menus and
// tooltips as green phosphor screens, all text in the embedded typefaces.
// A button's component properties "lit" (lights while its toggle state is on even
// when a click does not toggle it) and "red" (red instead of amber) choose its key.
class CombLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CombLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    void drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
};

// What a text button's key shows, from its toggle behaviour, toggle state and properties.
struct ButtonKeyLook
{
    bool lit = false;
    bool red = false;
};
ButtonKeyLook buttonKeyLook (const juce::Button& button);

// The legend's font height for a key of the given size and text: 0.68 of the
// inner height held to 11..12.5, shrunk to fit the width but never below 9.5.
// An empty text keeps the unshrunk height.
float buttonTextHeight (float buttonWidth, float buttonHeight, const juce::String& text);
} // namespace qcui
