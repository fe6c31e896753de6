/*
 * Gives the framework's buttons, popup menus, corner resizer and tooltips the panel's look, with
 * fonts from the embedded typefaces. A button is drawn in two calls: drawButtonBackground reads
 * its key look through buttonKeyLook and draws the key, then drawButtonText sizes the legend with
 * buttonTextHeight inside the same keyAreaOf rectangle. getTooltipBounds and drawTooltip both lay
 * text out through tooltipLayout at 20 px under the tooltip's width, so the height measured is the
 * height drawn.
 */
#include "widgets/CombLookAndFeel.h"

#include "widgets/Fonts.h"
#include "widgets/KeyButton.h"
#include "widgets/KeyDrawing.h"
#include "widgets/Palette.h"

#include <algorithm>

namespace qcui
{
namespace
{
// drawButtonText only changes this colour's alpha: 0.92 on enabled keys, 0.55 on disabled ones.
const juce::Colour keyLegend { 0xff1d1e19 };

// Wraps the text to the width in the 13 px regular font, raising a negative width to 0.
// getTooltipBounds also measures with a 13 px font, so the two sizes must change together.
juce::TextLayout tooltipLayout (const juce::String& text, float width, juce::Colour colour)
{
    juce::AttributedString s;
    s.append (text, getFont (13.0f, false), colour);
    juce::TextLayout layout;
    layout.createLayout (s, std::max (width, 0.0f));
    return layout;
}
} // namespace

CombLookAndFeel::CombLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, Palette::screenBlack);
    setColour (juce::PopupMenu::textColourId, Palette::phosphorGreen);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::menuHighlight);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::TooltipWindow::textColourId, Palette::phosphorGreen);
}

// Asks by boldness alone, so every font name maps to the same regular or bold face. A null face
// leaves the lookup to the base look-and-feel.
juce::Typeface::Ptr CombLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (const auto& face = getTypeface (font.isBold()); face != nullptr)
        return face;
    return juce::LookAndFeel::getTypefaceForFont (font);
}

// Lit needs the toggle state on, and also either a click that toggles or the "lit" property.
// Example: a button that does not toggle on click, has no "lit" and is toggled on stays dark. An
// absent property reads as false.
ButtonKeyLook buttonKeyLook (const juce::Button& button)
{
    const auto& properties = button.getProperties();
    ButtonKeyLook look;
    look.lit = (button.getClickingTogglesState() || (bool) properties["lit"]) && button.getToggleState();
    look.red = (bool) properties["red"];
    return look;
}

// The base colour and hover flag are ignored. The key is drawn 1 px inside keyAreaOf.
void CombLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool, bool down)
{
    const auto look = buttonKeyLook (button);
    drawKey (g, keyAreaOf (button).toFloat().reduced (1.0f), look.lit, down, button.isEnabled(), look.red);
}

// Example: height 30 gives 0.68 × 24 = 16.32, held to 12.5. At width 58, a 60 px legend meets a
// fit width of 50 and scales to 12.5 × 50 / 60 ≈ 10.4. A 20 px high key gives 9.52, raised to 11.
float buttonTextHeight (float buttonWidth, float buttonHeight, const juce::String& text)
{
    const float height = juce::jlimit (11.0f, 12.5f, 0.68f * (buttonHeight - 6.0f));
    const float textWidth = getFont (height, true).getStringWidthFloat (text);
    // An empty legend has no width to fit.
    if (textWidth > 0.0f && textWidth > buttonWidth - 8.0f)
        return std::max (height * (buttonWidth - 8.0f) / textWidth, 9.5f);
    return height;
}

void CombLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    const auto key = keyAreaOf (button);
    const int w = key.getWidth(), h = key.getHeight();
    const int dy = down ? 0 : -1; // the legend sinks with the key
    // The 4 px side insets make the box width the fit width that buttonTextHeight assumes. Sizes
    // stay at 0 or more on tiny keys.
    const juce::Rectangle<int> textArea (key.getX() + 4, key.getY() + 3 + dy, std::max (w - 8, 0), std::max (h - 6, 0));

    g.setColour (keyLegend.withAlpha (button.isEnabled() ? 0.92f : 0.55f));
    g.setFont (getFont (buttonTextHeight ((float) w, (float) h, button.getButtonText()), true));
    g.drawText (button.getButtonText(), textArea, juce::Justification::centred, false);
}

void CombLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Palette::screenBlack);
    g.setColour (Palette::phosphorGreen.withAlpha (0.5f));
    g.drawRect (0, 0, width, height, 1);
}

// Shortcut text, icon and custom colour are ignored. Each row reserves a 12 px indent and a tick
// column of up to 14 px whether or not it is ticked, so labels line up. Example: at width 200 the
// label sits at x + 26 and is 162 wide; at width 30 the tick column takes all 6 px and the label
// gets 0.
void CombLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                         bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                         const juce::String& text, const juce::String&, const juce::Drawable*,
                                         const juce::Colour*)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (isSeparator)
    {
        g.setColour (Palette::phosphorGreen.withAlpha (0.25f));
        g.fillRect (x + 8, y + h / 2, std::max (w - 16, 0), 1);
        return;
    }

    const int rowW = std::max (w - 4, 0), rowH = std::max (h - 2, 0);
    if (isActive && isHighlighted)
    {
        g.setColour (Palette::menuHighlight);
        g.fillRect (x + 2, y + 1, rowW, rowH);
    }

    g.setColour ((isHighlighted ? juce::Colours::white : Palette::phosphorGreen).withAlpha (isActive ? 1.0f : 0.4f));
    g.setFont (getPopupMenuFont());

    const int avail = std::max (w - 24, 0);
    const int tick = std::min (avail, 14);
    if (isTicked)
        g.drawText (">", x + 12, y + 1, tick, rowH, juce::Justification::centredLeft, false);
    g.drawText (text, x + 12 + tick, y + 1, avail - tick, rowH, juce::Justification::centredLeft, true);

    if (hasSubMenu)
    {
        const int arrow = std::min (rowW, 16);
        g.drawText (">", x + 2 + rowW - arrow, y + 1, arrow, rowH, juce::Justification::centred, false);
    }
}

void CombLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                  const juce::String& sectionName)
{
    g.setColour (Palette::lfoColour);
    g.setFont (getFont (11.5f, true));
    g.drawText (sectionName, area.getX() + 12, area.getY(), std::max (area.getWidth() - 24, 0), area.getHeight(),
                juce::Justification::bottomLeft, true);
}

juce::Font CombLookAndFeel::getPopupMenuFont()
{
    return getFont (13.5f, false);
}

void CombLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    const float a = isMouseDragging ? 1.0f : (isMouseOver ? 0.85f : 0.45f);
    const float fw = (float) w, fh = (float) h;
    for (int k = 1; k <= 3; ++k)
    {
        const float d = (float) k * fw / 4.0f;
        const juce::Line<float> line (fw - d, fh, fw, fh - d);
        g.setColour (Palette::labelCream.withAlpha (0.18f * a));
        g.drawLine (line, 4.0f);
        g.setColour (Palette::labelCream.withAlpha (a));
        g.drawLine (line, 1.4f);
    }
}

// The width is the one-line text width plus 24, capped at 360 so long tips wrap. The height adds 7
// px above and below the wrapped text, the margins drawTooltip uses. The tip goes left of the
// pointer in the right half of the parent and above it in the lower half, where its bottom lands 6
// px over the pointer, mirroring the 6 px gap below. Example: a 100 px line gives w = 124 and a
// 104 px layout.
juce::Rectangle<int> CombLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                        juce::Rectangle<int> parentArea)
{
    const int w = std::min ((int) getFont (13.0f, false).getStringWidthFloat (tipText) + 24, 360);
    const int d = (int) tooltipLayout (tipText, (float) (w - 20), Palette::phosphorGreen).getHeight();
    const int h = d + 14;

    const int x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - 12 - w
                                                                              : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - 20 - d
                                                                               : screenPos.y + 6;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

// Lays the text out from (10, 7) at the width less 20, the same width getTooltipBounds measured.
void CombLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (Palette::screenBlack);
    g.setColour (Palette::phosphorGreen.withAlpha (0.5f));
    g.drawRect (0, 0, width, height, 1);

    const float textWidth = (float) std::max (width - 20, 0);
    tooltipLayout (text, textWidth, Palette::phosphorGreen)
        .draw (g, { 10.0f, 7.0f, textWidth, (float) std::max (height - 14, 0) });
}
} // namespace qcui
