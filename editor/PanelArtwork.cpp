/*
 * Draws the panel's printed labels and logo in design-space pixels. The static set goes into the
 * editor's cached panel image. The dynamic set (the disperser title, the DRAG label and the A D S
 * R letters) is drawn over that image on every content paint. Each label goes through the local
 * text helper, which skips any label that the current clip region cannot reach. Label x positions
 * and widths come from PanelLayout rows, while their y positions are fixed numbers, so moving a
 * row moves its label sideways only.
 */
#include "editor/PanelArtwork.h"
#include "editor/PanelLayout.h"
#include "widgets/Fonts.h"
#include "widgets/Logo.h"
#include "widgets/Palette.h"

namespace PanelArtwork
{
namespace
{
using qcui::Palette;
using PanelLayout::row;

void text (juce::Graphics& g, const juce::String& s, juce::Colour colour, float height, bool bold,
           juce::Rectangle<float> area, juce::Justification justification)
{
    // Most repaints are of a moving part elsewhere on the panel: no text to lay out there.
    if (! g.clipRegionIntersects (area.expanded (height).getSmallestIntegerContainer()))
        return;
    g.setColour (colour);
    g.setFont (qcui::getFont (height, bold));
    g.drawText (s, area, justification, false);
}

// This keeps the row's x and width but always sits at y 520 and is 14 tall, whatever the row's own
// top. For example, lcdRow {782, 557, 172, 67} gives {782, 520, 172, 14}.
juce::Rectangle<float> labelAbove (int rowIndex)
{
    const auto r = row (rowIndex);
    return { (float) r.getX(), 520.0f, (float) r.getWidth(), 14.0f };
}
} // namespace

void paintStatic (juce::Graphics& g)
{
    const auto cream = Palette::labelCream;
    const auto dim = Palette::dimCream;
    const auto left = juce::Justification::centredLeft;
    const auto centred = juce::Justification::centred;

    qcui::drawLogo (g, { 132.0f, 51.0f, 25.0f, 25.0f }, cream);
    text (g, "QUORVEL COMB", cream, 23.0f, true, { 166.0f, 48.0f, 200.0f, 30.0f }, left);
    text (g, "COMB GENERATOR  /  SPECIMEN CONTAINMENT UNIT", dim, 11.0f, false, { 330.0f, 52.0f, 420.0f, 24.0f }, left);
    text (g, "v" + juce::String (JucePlugin_VersionString), dim, 11.0f, false, { 590.0f, 52.0f, 100.0f, 24.0f },
          juce::Justification::centredRight);
    text (g, "HV", cream, 10.5f, true, { 799.0f, 118.0f, 40.0f, 14.0f }, centred);
    text (g, "ARMED", cream, 10.5f, true, { 840.0f, 118.0f, 50.0f, 14.0f }, centred);

    // The comb panel row {52, 158, 74, 138} puts COMB at x 52 (42 wide) and ON at x 101 (24 wide),
    // both on the y 140 line.
    const auto panel = row (PanelLayout::combPanelRow).toFloat();
    text (g, "COMB", cream, 11.5f, true, { panel.getX(), 140.0f, 42.0f, 14.0f }, centred);
    text (g, "ON", cream, 11.5f, true, { panel.getRight() - 25.0f, 140.0f, 24.0f, 14.0f }, centred);
    text (g, "WILDNESS", cream, 11.5f, true, labelAbove (PanelLayout::wildnessRow), centred);
    text (g, "PRESET", cream, 11.5f, true, labelAbove (PanelLayout::lcdRow), centred);
    text (g, "CLIP", cream, 11.5f, true, labelAbove (PanelLayout::clipRow), centred);
    text (g, "OUTPUT", cream, 11.5f, true, labelAbove (PanelLayout::outputRow), centred);
}

// Negative values clamp to 0 before one is added: 0 gives "DISPERSER 1" and 2 gives "DISPERSER 3".
juce::String disperserTitle (int shownComb) { return "DISPERSER " + juce::String (juce::jmax (shownComb, 0) + 1); }

void paintDynamic (juce::Graphics& g, int shownComb, bool envPage)
{
    const auto centred = juce::Justification::centred;
    // The title is drawn in the same rectangle that is repainted on a comb change, so that repaint
    // covers all of the old text.
    text (g, disperserTitle (shownComb), Palette::labelCream, 11.5f, true, PanelLayout::disperserTitleArea(), centred);

    const auto jack = row (PanelLayout::jackRow);
    // The label spans the jack row plus 10 px on each side. jackRow {221, 625, 22, 22} gives {211,
    // 609, 42, 14}. Its colour follows the page, so the label changes together with the jack.
    text (g, "DRAG", envPage ? Palette::envColour : Palette::lfoColour, 11.0f, true,
          { (float) jack.getX() - 10.0f, 609.0f, (float) juce::jmax (jack.getWidth() + 20, 0), 14.0f }, centred);

    if (envPage)
    {
        const char* letters[] { "A", "D", "S", "R" };
        // The 176 px envKnobRow is cut into four 44 px slices at x 246, 290, 334 and 378. Each
        // letter is centred over its slice on the y 605 line.
        const auto slices = PanelLayout::sliceRow (row (PanelLayout::envKnobRow), 4, 44);
        // The bound 4 matches both the letters array and the count passed to sliceRow, so
        // slices[k] exists for every k.
        for (size_t k = 0; k < 4; ++k)
            text (g, letters[k], Palette::labelCream, 11.5f, true,
                  { (float) slices[k].getX(), 605.0f, (float) slices[k].getWidth(), 14.0f }, centred);
    }
}
} // namespace PanelArtwork
