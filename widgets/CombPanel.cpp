/*
 * Draws three rows, each a key on the left and a lamp on the right, and turns clicks on them into
 * onSelectComb and onToggleComb calls. All geometry comes from panelArea, which is the bounds less
 * the glow margin that setPanelArea sets, so drawing, hit tests, clicks and tooltips agree.
 * setState is how the owner shows the selected comb and the lamps. pressedKey only holds a key
 * down between mouseDown and mouseUp.
 */
#include "widgets/CombPanel.h"

#include "widgets/Fonts.h"
#include "widgets/KeyDrawing.h"
#include "widgets/LedDrawing.h"
#include "widgets/Palette.h"

namespace qcui
{
namespace
{
// Right and bottom edges exclusive, as for whole pixels.
bool inside (juce::Rectangle<float> r, juce::Point<float> p)
{
    return p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom();
}
} // namespace

void CombPanel::setState (int comb, bool on1, bool on2, bool on3)
{
    const std::array<bool, 3> on { on1, on2, on3 };
    if (comb == currentComb && on == combOn)
        return;
    currentComb = comb;
    combOn = on;
    repaint();
}

// Until this is called, margin is 0 and the panel area is the whole component. Example: an area of
// 60 × 120 at (10, 10) gives bounds (4, 4, 72, 132).
void CombPanel::setPanelArea (juce::Rectangle<int> area)
{
    margin = glowMargin;
    setBounds (area.expanded (margin));
}

juce::Rectangle<float> CombPanel::panelArea() const
{
    return getLocalBounds().reduced (margin).toFloat();
}

bool CombPanel::hitTest (int x, int y)
{
    return inside (panelArea(), { (float) x, (float) y });
}

float CombPanel::rowTop (int row) const
{
    const auto area = panelArea();
    // Each row takes a third of the panel height, with the 32 px key centred in it. Example: a
    // height of 120 gives rows 40 high, and row 1's key starts at y + 44.
    const float r = area.getHeight() / 3.0f;
    return area.getY() + (float) row * r + (r - 32.0f) / 2.0f;
}

juce::Rectangle<float> CombPanel::keyRect (int row) const
{
    return { panelArea().getX(), rowTop (row), 42.0f, 32.0f };
}

juce::Rectangle<float> CombPanel::ledRect (int row) const
{
    // The 24 px lamp sits 4 px below the row top, centred on the key's 32 px, and 1 px in from the
    // right edge.
    return { panelArea().getRight() - 25.0f, rowTop (row) + 4.0f, 24.0f, 24.0f };
}

int CombPanel::ledAt (juce::Point<float> p) const
{
    // Lamp hit areas reach 3 px past the drawn lamp and key areas 2 px past the key. The first row
    // matched wins.
    for (int i = 0; i < 3; ++i)
        if (inside (ledRect (i).expanded (3.0f), p))
            return i;
    return -1;
}

int CombPanel::keyAt (juce::Point<float> p) const
{
    for (int i = 0; i < 3; ++i)
        if (inside (keyRect (i).expanded (2.0f), p))
            return i;
    return -1;
}

void CombPanel::mouseDown (const juce::MouseEvent& e)
{
    // Lamps first: their hit areas reach over the keys' on a narrow panel.
    if (const int led = ledAt (e.position); led >= 0)
    {
        if (onToggleComb)
            onToggleComb (led);
        return;
    }
    if (const int key = keyAt (e.position); key >= 0)
    {
        // The key stays drawn down until mouseUp, wherever the button is released.
        pressedKey = key;
        repaint();
        if (onSelectComb)
            onSelectComb (key);
    }
}

void CombPanel::mouseUp (const juce::MouseEvent&)
{
    if (pressedKey >= 0)
    {
        pressedKey = -1;
        repaint();
    }
}

void CombPanel::paint (juce::Graphics& g)
{
    const auto legend = getFont (14.0f, true);
    for (int i = 0; i < 3; ++i)
    {
        const float top = rowTop (i);
        const bool pressed = i == pressedKey;
        // Only the current comb's key is lit, and its digit sinks 1 px while it is pressed.
        drawKey (g, keyRect (i), i == currentComb, pressed, true, false);

        g.setColour (juce::Colour (0xff1d1e19).withAlpha (0.92f));
        g.setFont (legend);
        const juce::Rectangle<float> digit (keyRect (i).getX() + 5.0f, top + (pressed ? 5.0f : 4.0f), 32.0f, 22.0f);
        g.drawText (juce::String (i + 1), digit, juce::Justification::centred, false);

        drawLed (g, ledRect (i).getCentre(), 11.0f, Palette::phosphorGreen, combOn[(size_t) i] ? 1.0f : 0.0f);
    }
}

juce::String CombPanel::tooltipAt (juce::Point<float> p) const
{
    if (const int led = ledAt (p); led >= 0)
        return "Comb " + juce::String (led + 1)
             + (combOn[(size_t) led] ? " is ON: click to switch it off (bypassed)." : " is OFF: click to switch it on.");
    if (const int key = keyAt (p); key >= 0)
        return "Show comb " + juce::String (key + 1)
             + " on the panel (knobs, LFO, GENERATE). The three combs run one after the other: 1 > 2 > 3.";
    return {};
}

juce::String CombPanel::getTooltip()
{
    return tooltipAt (getMouseXYRelative().toFloat());
}
} // namespace qcui
