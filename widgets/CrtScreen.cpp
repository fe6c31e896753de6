/*
 * Paints the comb response display from cached layers and keeps what each tick repaints small. The
 * owner calls setSettings, which only marks the curve dirty, setInfo for the texts, beginSweep to
 * animate a new curve, and setTime once per tick. setTime recomputes the response when needed and
 * calls repaintMovingParts, which asks for the whole screen or only for curve bands, stale fill
 * cells, text ink and the scan bar. paint stacks the base, curve, overlays, text strips, plates,
 * scan bar and glass, rebuilding any layer whose scale, size or content changed. Through
 * noteFillPainted, fillCells carries what paint last showed back to the next repaintMovingParts.
 */
#include "widgets/CrtScreen.h"

#include "engine/VoicingCurve.h"
#include "widgets/CombResponse.h"
#include "widgets/Fonts.h"
#include "widgets/InkAreas.h"
#include "widgets/LayeredStroke.h"
#include "widgets/PixelAligned.h"
#include "widgets/RoundedInterior.h"
#include "widgets/Palette.h"
#include "widgets/ScreenPlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace qcui
{
namespace
{
constexpr float cornerSize = 16.0f;
constexpr int lastPoint = responsePointCount - 1;
const juce::Colour hazard { 0xffff4632 };
const juce::Colour plateFill { 0xff120604 };
const juce::Colour screenCentre { 0xff0d2412 };
// Sets how many columns the plot is split into for partial repaints. fillCells holds the cells
// band after band, each band with fillRows rows.
constexpr int curveBands = 24;
constexpr float fillCellHeight = 8.0f;
// How far (in levels of the brightest channel) the fill may stand from a whole paint's before
// its cell is repainted: a level and a half. The layer drawn at the flicker's opacity and the
// glass over it round once each, which keeps the shown pixel within two levels; at two it
// would reach three.
constexpr float fillTolerance = 1.5f;

float flickerAt (double time)
{
    // The product of two sines stays within −1..1, so the flicker runs from 0.86 to 1.0 and never
    // blanks the screen.
    return (float) (0.93 + 0.07 * std::sin (47.0 * time) * std::sin (13.0 * time));
}

// The curve's fill alone at a height of the plot (alpha in the curve layer): the most a cell
// below the curve's strokes holds.
float fillAlphaAt (const ScreenPlot& plot, float y)
{
    // Falls linearly from 0.16 at the plot top to 0.01 at its bottom, the ramp that strokeResponse
    // fills under the curve at full alpha. A zero-height plot gives the bottom value.
    const float t = plot.h > 0.0f ? std::clamp ((y - plot.y) / plot.h, 0.0f, 1.0f) : 1.0f;
    return 0.16f + (0.01f - 0.16f) * t;
}

// The first and last response point of a band.
std::pair<int, int> bandPoints (int band)
{
    // Neighbouring bands share an end point. Example: band 0 covers points 0..26, band 1 covers
    // 26..53 and band 23 covers 612..639.
    return { band * (responsePointCount - 1) / curveBands, (band + 1) * (responsePointCount - 1) / curveBands };
}

juce::Image makeLayer (float width, float height, float scale)
{
    // Each layer is in physical pixels, at least 1 × 1, and starts cleared, so strokes can be
    // drawn straight onto it.
    return juce::Image (juce::Image::ARGB, std::max (juce::roundToInt (width * scale), 1),
                        std::max (juce::roundToInt (height * scale), 1), true);
}

juce::Path roundedBounds (float width, float height)
{
    juce::Path p;
    p.addRoundedRectangle (0.0f, 0.0f, width, height, cornerSize);
    return p;
}

// Every text of the screen: bold, a faint copy one pixel below as the phosphor's
// bleed, and shrunk (down to 8.5 px) when it would overrun its box.
void crtText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
              juce::Justification justification, float size, float alpha)
{
    // Example: an 11 px text 80 px wide in a 50 px box would scale to 6.9 px and is held at 8.5,
    // so it may still overrun. A negative box width is first raised to 0.
    box.setWidth (std::max (box.getWidth(), 0.0f));
    auto font = getFont (size, true);
    const float textWidth = font.getStringWidthFloat (text);
    if (textWidth > 0.0f && textWidth > box.getWidth())
        font = getFont (std::max (size * box.getWidth() / textWidth, 8.5f), true);

    g.setFont (font);
    g.setColour (Palette::phosphorGreen.withAlpha (0.2f * alpha));
    g.drawText (text, box.translated (0.0f, 1.0f), justification, false);
    g.setColour (Palette::phosphorGreen.withAlpha (alpha));
    g.drawText (text, box, justification, false);
}

bool sameSize (const int (&size)[2], const juce::Component& c)
{
    // Layers remember the component size they were built for, and a different size forces a
    // rebuild.
    return size[0] == c.getWidth() && size[1] == c.getHeight();
}

void storeSize (int (&size)[2], const juce::Component& c)
{
    size[0] = c.getWidth();
    size[1] = c.getHeight();
}
} // namespace

CrtScreen::CrtScreen()
{
    // The screen takes no clicks for itself or its children.
    setInterceptsMouseClicks (false, false);
}

CrtScreen::Sweep CrtScreen::sweepAt (double elapsed) noexcept
{
    // Times outside 0..1.05 s after sweepStart return the default Sweep. Within that window, the
    // flash fades from 1 to 0 over the first 0.3 s, and the reveal waits 0.22 s, then runs from 0
    // to 1 by 1.05 s. Example: an elapsed time of 0.635 gives a reveal of 0.5 and no flash.
    Sweep sweep;
    if (elapsed >= 0.0 && elapsed < 1.05)
    {
        sweep.reveal = (float) std::clamp ((elapsed - 0.22) / 0.83, 0.0, 1.0);
        sweep.flash = (float) std::max (1.0 - elapsed / 0.3, 0.0);
    }
    return sweep;
}

void CrtScreen::setSettings (const CombSettings& newSettings, double newSampleRate)
{
    // The struct is compared byte for byte, and rate changes of half a hertz or less are ignored.
    // The new values are stored either way, but only setTime recomputes the curve.
    if (std::memcmp (&newSettings, &settings, sizeof (CombSettings)) != 0
        || std::abs (newSampleRate - sampleRate) > 0.5)
        dirty = true;

    settings = newSettings;
    sampleRate = newSampleRate;
}

void CrtScreen::beginSweep()
{
    // setSettings only marks the curve dirty, so a beginSweep called after it and before the next
    // setTime keeps the previous settings' curve as the old one. Clearing oldCurveImage makes
    // paint stroke that copy afresh.
    if (response.empty())
        computeResponse (time);

    oldResponse = response;
    oldCurveImage = {};
    sweepStart = time;
}

void CrtScreen::setInfo (const juce::String& frequencyText, const juce::String& combText,
                         const juce::String& mutationText)
{
    if (frequencyText == frequencyLine && combText == combLine && mutationText == mutationLine)
        return;
    frequencyLine = frequencyText;
    combLine = combText;
    mutationLine = mutationText;
    shownTextKey = {};
}

void CrtScreen::setTime (double seconds)
{
    time = seconds;
    // A new seed on each tick keeps the flash noise the same in every paint within one tick and
    // changes it from tick to tick.
    noiseSeed = random.nextInt64();
    // With drift on, the voices' delays move with time, so the curve is recomputed on every tick.
    if (dirty || settings.drift > 0.0f || response.empty())
    {
        computeResponse (time);
        dirty = false;
    }
    repaintMovingParts();
}

juce::String CrtScreen::textKey()
{
    // The cached join of the three lines and both insets is rebuilt only after setInfo cleared it
    // or an inset changed. Comparing it with headerKey shows whether the text strips are stale.
    if (shownTextKey.isEmpty() || keyInsets[0] != infoRightInset || keyInsets[1] != infoLeftInset)
    {
        keyInsets[0] = infoRightInset;
        keyInsets[1] = infoLeftInset;
        shownTextKey = frequencyLine + "|" + combLine + "|" + mutationLine + "|" + juce::String (infoRightInset) + "|"
                       + juce::String (infoLeftInset);
    }
    return shownTextKey;
}

juce::Rectangle<int> CrtScreen::scanBarArea() const
{
    // The bar's bottom edge moves down 40 px per second and wraps after the height plus the bar's
    // 60 px, so the bar enters wholly from above. Example: a 200 px screen repeats every 6.5 s.
    // The extra pixel above and below covers rounding.
    const float u = (float) std::fmod (40.0 * time, (double) getHeight() + 60.0);
    return juce::Rectangle<float> (0.0f, u - 60.0f, (float) getWidth(), 60.0f).getSmallestIntegerContainer().expanded (0, 1);
}

void CrtScreen::restripChangedTexts()
{
    // This runs only when the strips exist at this size; otherwise paint builds them.
    if (! headerStrip.image.isValid() || ! sameSize (headerSize, *this) || textKey() == headerKey)
        return;

    // Repaints happen both before and after the rebuild, since the old letters' ink and the new
    // letters' ink both need redrawing. The footer has no ink list, so its whole strip is
    // repainted.
    const auto repaintStrips = [this]
    {
        for (const auto* inks : { &headerInk, &mutationInk })
            for (const auto& ink : *inks)
                repaint (ink);
        repaint (footerStrip.area.getSmallestIntegerContainer().expanded (1));
    };
    repaintStrips();
    // Setting headerKey here lets paint find the strips current, so it does not rebuild them a
    // second time.
    headerKey = textKey();
    buildTextStrips (headerScale);
    repaintStrips();
}

void CrtScreen::repaintMovingParts()
{
    // A changed text is drawn into its strip now, at the last paint's scale, so that only its
    // old and new letters are repainted instead of the whole screen.
    restripChangedTexts();
    const auto sweep = sweepAt (time - sweepStart);
    const auto scanBar = scanBarArea();
    const bool sweeping = sweep.reveal < 1.0f || sweep.flash > 0.0f;
    // If any of these fails, a part that the band repaints below do not track would show wrongly,
    // so the whole screen is repainted.
    const bool settled = ! sweeping && ! bypassed && ! showVoicing && curveImage.isValid() && headerStrip.image.isValid()
                         && textKey() == headerKey && ! curveValues.empty() && curveValues.size() == response.size();
    // The first tick after a plate, an overlay or a sweep went away still repaints it all: the
    // parts left alone below would otherwise keep showing what is no longer there.
    const int look = (bypassed ? 1 : 0) | (showVoicing ? 2 : 0) | (sweeping ? 4 : 0);
    const bool lookChanged = look != shownLook;
    shownLook = look;
    if (! settled || lookChanged)
    {
        shownScanBar = scanBar;
        // Tells the next paint to count every fill cell as freshly painted.
        wholeAsked = true;
        repaint();
        return;
    }

    // The curve flickers as a whole and drifts; it is repainted band by band where it was
    // shown and where it is now (the strokes' glow and the brightest part of the fill below
    // them), and the faint rest of the fill only where its flicker has moved enough to show.
    const ScreenPlot plot ((float) getWidth(), (float) getHeight());
    const float flicker = flickerAt (time);
    const int count = (int) curveValues.size();
    for (int b = 0; b < curveBands; ++b)
    {
        const auto [first, last] = bandPoints (b);
        // Both the shown curve and the new one widen the band's extent, so the repaint covers
        // where the curve was and where it is now. The 5 px pad holds the widest stroke's glow,
        // and 16 px below holds the brightest fill, never reaching more than 5 px under the plot.
        float top = plot.bottom, lowest = plot.y;
        for (int i = first; i <= std::min (last, count - 1); ++i)
            for (const auto* values : { &curveValues, &response })
            {
                const float y = plot.levelToY ((*values)[(size_t) i]);
                top = std::min (top, y);
                lowest = std::max (lowest, y);
            }
        const float left = plot.pointX (first, responsePointCount), right = plot.pointX (last, responsePointCount);
        const auto strokes = juce::Rectangle<float>::leftTopRightBottom (left - 5.0f, top - 5.0f, right + 5.0f,
                                                                         std::min (lowest + 16.0f, plot.bottom + 5.0f))
                                 .getSmallestIntegerContainer();
        repaint (strokes);
        repaintStaleFill (plot, b, strokes, flicker);
    }

    // Only the strips' letters flicker; the keys lying between them are left alone.
    for (const auto& ink : headerInk)
        repaint (ink);
    for (const auto& ink : mutationInk) // none while the line is empty
        repaint (ink);
    repaint (shownScanBar);
    repaint (scanBar);
    shownScanBar = scanBar;
}

// Row r spans 8 px from plot.y + 8r across the band's points, and the last row is cut one pixel
// below the plot.
juce::Rectangle<int> CrtScreen::fillCellArea (const ScreenPlot& plot, int band, int row) const
{
    const auto [first, last] = bandPoints (band);
    const float top = plot.y + fillCellHeight * (float) row;
    return juce::Rectangle<float>::leftTopRightBottom (plot.pointX (first, responsePointCount), top,
                                                      plot.pointX (last, responsePointCount),
                                                      std::min (top + fillCellHeight, plot.bottom + 1.0f))
        .getSmallestIntegerContainer();
}

void CrtScreen::repaintStaleFill (const ScreenPlot& plot, int band, juce::Rectangle<int> strokes, float flicker)
{
    // The rows reach one pixel past the plot's height. When their count changes, every cell is
    // reset.
    const int rows = std::max ((int) std::ceil ((plot.h + 1.0f) / fillCellHeight), 0);
    if (fillRows != rows || fillCells.size() != (size_t) (rows * curveBands))
    {
        fillRows = rows;
        fillCells.assign ((size_t) (rows * curveBands), FillCell {});
    }

    // Multiplying by the phosphor colour's brightest channel turns an alpha change into colour
    // levels, the unit fillTolerance uses.
    const float brightest = (float) std::max ({ Palette::phosphorGreen.getRed(), Palette::phosphorGreen.getGreen(),
                                                Palette::phosphorGreen.getBlue() });
    for (int row = 0; row < rows; ++row)
    {
        auto& cell = fillCells[(size_t) (band * rows + row)];
        const auto area = fillCellArea (plot, band, row);
        // A cell wholly inside the stroke repaint needs no test and is only marked as asked.
        if (strokes.contains (area))
        {
            cell.asked = true;
            continue;
        }
        // Cells above the strokes hold no curve; those cut by their area are counted below.
        if (area.getBottom() <= strokes.getY())
            continue;
        // Takes the largest gap between this tick's flicker and any flicker the cell has shown
        // since it was last wholly repainted, so the cell's oldest pixels still count. Example:
        // with a brightest channel of 255, a cell at the plot top repaints once this passes 1.5 /
        // (0.16 × 255) ≈ 0.037; lower, fainter cells wait longer.
        const float drift = std::max (std::abs (flicker - cell.low), std::abs (flicker - cell.high));
        if (fillAlphaAt (plot, (float) area.getY()) * drift * brightest > fillTolerance)
        {
            repaint (area);
            cell.asked = true;
        }
    }
}

// Called by paint: what the fill's cells now show.
void CrtScreen::noteFillPainted (juce::Graphics& g, bool whole, float flicker)
{
    // There are no cells until repaintStaleFill has run. After a whole paint, and in any cell that
    // was asked for, the cell shows this flicker throughout. A cell that the clip only touches
    // holds a mix, so its range widens, and cells outside the clip keep their range.
    if (fillRows <= 0)
        return;
    const ScreenPlot plot ((float) getWidth(), (float) getHeight());
    for (int band = 0; band < curveBands; ++band)
        for (int row = 0; row < fillRows; ++row)
        {
            auto& cell = fillCells[(size_t) (band * fillRows + row)];
            if (whole || cell.asked)
                cell = { flicker, flicker, false };
            else if (g.clipRegionIntersects (fillCellArea (plot, band, row)))
                cell = { std::min (cell.low, flicker), std::max (cell.high, flicker), false };
        }
}

void CrtScreen::computeResponse (double seconds)
{
    // The vector is resized and filled in place, so its storage is reused from tick to tick.
    computeCombResponse (settings, sampleRate, seconds, response);
}

//==============================================================================
void CrtScreen::buildBackground (float scale)
{
    // Both layers are drawn in logical units under a scale transform and clipped to the rounded
    // screen. The base holds the radial background and the grid. The glass goes over everything:
    // scan lines every 3 px, a vignette clear out to 62% of its radius, a faint top-left sheen and
    // a dark rim.
    imageScale = scale;
    storeSize (imageSize, *this);

    const auto W = (float) getWidth(), H = (float) getHeight();
    const ScreenPlot plot (W, H);
    const auto clip = roundedBounds (W, H);
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, W, H);

    baseImage = makeLayer (W, H, scale);
    {
        juce::Graphics g (baseImage);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (clip);

        g.setGradientFill (juce::ColourGradient (screenCentre, W * 0.5f, H * 0.5f, Palette::screenBlack, 0.0f, 0.0f, true));
        g.fillRect (bounds);

        const auto verticalLine = [&] (double hz, float alpha)
        {
            g.setColour (Palette::phosphorGreen.withAlpha (alpha));
            // Each line is snapped to a whole logical pixel so it stays 1 px sharp.
            g.fillRect ((float) (int) plot.frequencyToX (hz), plot.y, 1.0f, plot.h);
        };
        for (double decade : { 10.0, 100.0, 1000.0 })
            for (int step = decade < 50.0 ? 3 : 2; step <= 9; ++step)
                verticalLine (decade * step, 0.1f);
        for (double hz : { 100.0, 1000.0, 10000.0 })
            verticalLine (hz, 0.22f);

        for (float db : { -36.0f, -24.0f, -12.0f, 0.0f })
        {
            g.setColour (Palette::phosphorGreen.withAlpha (db == 0.0f ? 0.32f : 0.22f));
            g.fillRect (plot.x, (float) (int) plot.levelToY (db), plot.w, 1.0f);
        }
    }

    glassImage = makeLayer (W, H, scale);
    {
        juce::Graphics g (glassImage);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (clip);

        g.setColour (juce::Colours::black.withAlpha (0.28f));
        for (int y = 0; (float) y < H; y += 3)
            g.fillRect (0.0f, (float) y, W, 1.0f);

        juce::ColourGradient vignette (juce::Colours::transparentBlack, W * 0.5f, H * 0.5f,
                                       juce::Colours::black.withAlpha (0.7f), 0.0f, 0.0f, true);
        vignette.addColour (0.62, juce::Colours::transparentBlack);
        g.setGradientFill (vignette);
        g.fillRect (bounds);

        juce::Path sheen;
        sheen.startNewSubPath (0.0f, 0.0f);
        sheen.lineTo (0.5f * W, 0.0f);
        sheen.lineTo (0.3f * W, 0.35f * H);
        sheen.lineTo (0.0f, 0.42f * H);
        sheen.closeSubPath();
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), 0.0f, 0.0f,
                                                 juce::Colours::white.withAlpha (0.0f), 0.3f * W, 0.4f * H, false));
        g.fillPath (sheen);

        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (1.0f, 1.0f, std::max (W - 2.0f, 0.0f), std::max (H - 2.0f, 0.0f), cornerSize, 3.0f);
    }
}

void CrtScreen::buildTextStrips (float scale)
{
    // Each strip gets its own image covering only its area, and the transform moves the area's
    // corner to the origin, so a strip can be rebuilt and repainted without touching the plot. The
    // frequency line starts no further left than infoLeftInset, and the mutation strip stops
    // infoRightInset short of the plot's right edge. The ink areas kept at the end drive
    // repaintMovingParts.
    headerScale = scale;
    storeSize (headerSize, *this);

    const auto W = (float) getWidth(), H = (float) getHeight();
    const ScreenPlot plot (W, H);

    const auto drawStrip = [scale] (TextStrip& strip, juce::Rectangle<float> area, auto&& draw)
    {
        strip.area = area;
        strip.image = makeLayer (area.getWidth(), area.getHeight(), scale);
        juce::Graphics g (strip.image);
        g.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (scale));
        draw (g);
    };

    drawStrip (headerStrip, { 16.0f, 4.0f, std::max (W - 32.0f, 0.0f), 20.0f }, [&] (juce::Graphics& g)
    {
        const juce::Rectangle<float> box (16.0f, 6.0f, std::max (W - 32.0f, 0.0f), 16.0f);
        crtText (g, "COMB RESPONSE", box, juce::Justification::centredLeft, 11.5f, 0.85f);
        const float lineLeft = std::max (box.getX(), infoLeftInset);
        crtText (g, frequencyLine, box.withLeft (std::min (lineLeft, box.getRight())), juce::Justification::centredRight,
                 11.5f, 0.85f);
    });

    drawStrip (footerStrip, { 0.0f, plot.bottom + 1.0f, std::max (W, 0.0f), 17.0f }, [&] (juce::Graphics& g)
    {
        const float combLineEnd = plot.x + getFont (11.0f, true).getStringWidthFloat (combLine) + 8.0f;
        const std::pair<double, const char*> labels[] = { { 100.0, "100" }, { 1000.0, "1K" }, { 10000.0, "10K" } };
        for (const auto& [hz, text] : labels)
        {
            const float xf = plot.frequencyToX (hz);
            // A label is drawn only if the comb line plus 8 px ends 12 px before it. Example: a
            // 150 px comb line ends at plot.x + 158, so a label at plot.x + 165 is dropped and one
            // at plot.x + 175 is drawn.
            if (combLineEnd < xf - 12.0f)
                crtText (g, text, { xf - 20.0f, plot.bottom + 3.0f, 40.0f, 13.0f }, juce::Justification::centred, 11.0f, 0.7f);
        }
        crtText (g, combLine, { plot.x, plot.bottom + 3.0f, 320.0f, 13.0f }, juce::Justification::centredLeft, 11.0f, 0.7f);
    });

    drawStrip (mutationStrip, { plot.x, plot.y, std::max (plot.w - infoRightInset, 0.0f), 17.0f }, [&] (juce::Graphics& g)
    {
        if (mutationLine.isNotEmpty())
            crtText (g, mutationLine, { plot.x, plot.y + 2.0f, plot.w - infoRightInset, 13.0f },
                     juce::Justification::centredRight, 11.0f, 1.0f);
    });

    headerInk = inkAreas (headerStrip.image, headerStrip.area, scale);
    mutationInk = inkAreas (mutationStrip.image, mutationStrip.area, scale);
}

bool CrtScreen::curveImageFits (float scale) const
{
    // The image is reused while the scale and size match and no point, clamped to the 46 dB span
    // from −42 to 4, has moved more than a third of a pixel. Example: a plot 184 px high gives 4
    // px per dB, so points may move about 0.08 dB. The negated test makes a NaN level force a
    // rebuild.
    if (! curveImage.isValid() || curveValues.size() != response.size()
        || std::abs (scale - curveScale) > 0.01f || ! sameSize (curveSize, *this))
        return false;

    const float pixelsPerDb = ScreenPlot ((float) getWidth(), (float) getHeight()).h / 46.0f;
    for (size_t j = 0; j < response.size(); ++j)
    {
        const float now = std::clamp (response[j], -42.0f, 4.0f);
        const float then = std::clamp (curveValues[j], -42.0f, 4.0f);
        if (! (pixelsPerDb * std::abs (now - then) <= 0.33f))
            return false;
    }
    return true;
}

void CrtScreen::buildCurveImage (float scale)
{
    // The curve is stroked at full reveal and alpha, and the flicker is applied as opacity when
    // the image is drawn, so the image survives flicker changes.
    curveValues = response;
    curveScale = scale;
    storeSize (curveSize, *this);

    curveImage = makeLayer ((float) getWidth(), (float) getHeight(), scale);
    strokeResponse (curveImage, scale, response, 1.0f, 1.0f);
}

std::vector<juce::Point<float>> CrtScreen::responsePoints (const std::vector<float>& values, float reveal) const
{
    std::vector<juce::Point<float>> points;
    if (values.empty())
        return points;

    const ScreenPlot plot ((float) getWidth(), (float) getHeight());
    // Reveal picks the last point, rounding up. Example: a reveal of 0.5 gives ceil(319.5) = 320,
    // so 321 points; a reveal of 0 gives one point, which strokeResponse skips.
    const int last = std::min (std::max ((int) std::ceil (reveal * (float) lastPoint), 0), lastPoint);
    const int count = std::min (last + 1, (int) values.size());
    points.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
        points.emplace_back (plot.pointX (i, responsePointCount), plot.levelToY (values[(size_t) i]));
    return points;
}

// Fills down to the plot bottom, fading from 0.16 × alpha at the top to 0.01, then lays the
// strokes from wide to narrow. The points are first scaled to the layer's pixels because
// paintLayeredStroke gets no transform.
void CrtScreen::strokeResponse (juce::Image& layer, float scale, const std::vector<float>& values, float reveal,
                                float alpha) const
{
    auto points = responsePoints (values, reveal);
    if (points.size() < 2)
        return;

    const ScreenPlot plot ((float) getWidth(), (float) getHeight());

    {
        juce::Path area;
        area.startNewSubPath (points.front());
        for (size_t i = 1; i < points.size(); ++i)
            area.lineTo (points[i]);
        area.lineTo (points.back().x, plot.bottom);
        area.lineTo (plot.x, plot.bottom);
        area.closeSubPath();

        juce::Graphics g (layer);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setGradientFill (juce::ColourGradient (Palette::phosphorGreen.withAlpha (0.16f * alpha), 0.0f, plot.y,
                                                 Palette::phosphorGreen.withAlpha (0.01f), 0.0f, plot.bottom, false));
        g.fillPath (area);
    }

    for (auto& p : points)
        p *= scale;
    const StrokeLayer layers[] = { { 7.0f * scale, Palette::phosphorGreen.withAlpha (0.1f * alpha) },
                                   { 3.6f * scale, Palette::phosphorGreen.withAlpha (0.28f * alpha) },
                                   { 1.6f * scale, Palette::phosphorGreen.brighter (0.4f).withAlpha (alpha) } };
    paintLayeredStroke (layer, points, layers, 3);
}

juce::RectangleList<int> CrtScreen::coveredArea() const
{
    // Returns the integer area, in parent coordinates, that the rounded screen covers, cut in by
    // the corner size.
    return roundedInterior (getBounds(), (int) cornerSize);
}

//==============================================================================
void CrtScreen::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, W, H);
    // wholeAsked is read and cleared in one step, so only the first paint after a whole repaint
    // request counts as whole.
    const bool whole = std::exchange (wholeAsked, false);

    g.reduceClipRegion (roundedBounds (W, H));
    // Every layer is built at this physical scale and rebuilt when the scale moves by more than
    // 0.01.
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (! baseImage.isValid() || ! glassImage.isValid() || std::abs (s - imageScale) > 0.01f || ! sameSize (imageSize, *this))
        buildBackground (s);

    const auto sweep = sweepAt (time - sweepStart);
    const float flicker = flickerAt (time);
    // Runs with the flicker this paint uses, so the cell record matches what ends up on screen.
    noteFillPainted (g, whole, flicker);

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    drawLayer (g, baseImage, bounds, imageScale);

    // During a sweep, the old curve stays at 0.22 alpha, and the new curve is restroked on each
    // paint up to the reveal, with the flicker baked in.
    if (sweep.reveal < 1.0f)
    {
        const int layerWidth = std::max (juce::roundToInt (W * s), 1), layerHeight = std::max (juce::roundToInt (H * s), 1);
        const auto fits = [&] (const juce::Image& layer)
        {
            return layer.getWidth() == layerWidth && layer.getHeight() == layerHeight;
        };

        // The old curve stays put for the whole sweep: stroked once, then only
        // its flicker changes.
        if (! oldResponse.empty())
        {
            if (! fits (oldCurveImage))
            {
                oldCurveImage = makeLayer (W, H, s);
                strokeResponse (oldCurveImage, s, oldResponse, 1.0f, 0.22f);
            }
            g.setOpacity (flicker);
            drawLayer (g, oldCurveImage, bounds, s);
            g.setOpacity (1.0f);
        }

        if (! fits (sweepLayer))
            sweepLayer = makeLayer (W, H, s);
        else
            sweepLayer.clear (sweepLayer.getBounds());
        strokeResponse (sweepLayer, s, response, sweep.reveal, flicker);
        drawLayer (g, sweepLayer, bounds, s);
        // Clearing curveValues keeps the screen unsettled and makes curveImageFits fail, so the
        // first paint after the sweep builds a fresh curve image.
        curveValues.clear();
    }
    else
    {
        sweepLayer = {};
        oldCurveImage = {};
        if (! curveImageFits (s))
            buildCurveImage (s);
        g.setOpacity (flicker);
        drawLayer (g, curveImage, bounds, curveScale);
        g.setOpacity (1.0f);
    }

    if (showVoicing)
        paintVoicing (g, flicker);

    if (sweep.reveal < 1.0f)
        paintSweepBeam (g, sweep.reveal);

    const auto key = textKey();
    // The strips are rebuilt when the text, scale or size changed. The header flickers with the
    // curve and the footer stays steady.
    if (key != headerKey || ! headerStrip.image.isValid() || std::abs (s - headerScale) > 0.01f || ! sameSize (headerSize, *this))
    {
        headerKey = key;
        buildTextStrips (s);
    }
    g.setOpacity (flicker);
    drawLayer (g, headerStrip.image, headerStrip.area, headerScale);
    g.setOpacity (1.0f);
    drawLayer (g, footerStrip.image, footerStrip.area, headerScale);
    if (mutationLine.isNotEmpty())
    {
        // On top of the flicker, the mutation line pulses between 0.6 and 0.9.
        g.setOpacity (flicker * (float) (0.6 + 0.3 * std::sin (4.0 * time)));
        drawLayer (g, mutationStrip.image, mutationStrip.area, headerScale);
    }
    g.setOpacity (1.0f);

    if (sweep.flash > 0.0f)
        paintFlashNoise (g, sweep.flash);

    if (bypassed)
        paintBypassPlate (g);

    paintScanBar (g);
    // The glass goes last, so its scan lines and vignette lie over the plates and the text.
    drawLayer (g, glassImage, bounds, imageScale);
}

void CrtScreen::paintVoicing (juce::Graphics& g, float flicker) const
{
    const ScreenPlot plot ((float) getWidth(), (float) getHeight());

    juce::Path path;
    // Samples every fourth point and maps each voicing level linearly from the plot bottom (0) to
    // the 0 dB line (1).
    for (int j = 0; j < responsePointCount; j += 4)
    {
        const float t = (float) j / (float) lastPoint;
        const float level = voicingLevel (settings.voicing, (float) (20.0 * std::pow (1000.0, (double) t)));
        const juce::Point<float> p (plot.x + plot.w * t, plot.bottom + (plot.zeroDbY - plot.bottom) * level);
        if (j == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }

    juce::Path dashed;
    const float dashes[] = { 5.0f, 4.0f };
    juce::PathStrokeType (1.4f).createDashedStroke (dashed, path, dashes, 2);
    g.setColour (juce::Colours::white.interpolatedWith (Palette::phosphorGreen, 0.35f).withAlpha (0.9f * flicker));
    g.fillPath (dashed);

    g.setColour (Palette::phosphorGreen.withAlpha (0.1f));
    g.strokePath (path, juce::PathStrokeType (5.0f));
}

void CrtScreen::paintSweepBeam (juce::Graphics& g, float reveal) const
{
    if (response.empty())
        return;

    const ScreenPlot plot ((float) getWidth(), (float) getHeight());
    const float bx = plot.x + plot.w * reveal;
    // Picks the response point under the beam, clamped to the response's length.
    const int k = std::min (std::max ((int) (reveal * (float) lastPoint), 0), std::min (lastPoint, (int) response.size() - 1));
    const float by = plot.levelToY (response[(size_t) k]);

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.8f), bx, by,
                                             Palette::phosphorGreen.withAlpha (0.0f), bx + 14.0f, by, true));
    g.fillEllipse (bx - 14.0f, by - 14.0f, 28.0f, 28.0f);

    g.setColour (Palette::phosphorGreen.withAlpha (0.18f));
    g.fillRect ((float) (int) bx, plot.y, 1.0f, plot.h);
}

void CrtScreen::paintFlashNoise (juce::Graphics& g, float flash) const
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // Seeded from noiseSeed, so every paint in one tick draws the same dashes. Up to 900 dashes,
    // scaled by the flash, are followed by four full-width bars.
    juce::Random noise (noiseSeed);
    const int dashes = (int) (900.0f * flash);
    for (int i = 0; i < dashes; ++i)
    {
        const float r1 = noise.nextFloat(), r2 = noise.nextFloat(), r3 = noise.nextFloat(), r4 = noise.nextFloat();
        g.setColour (Palette::phosphorGreen.withAlpha (0.6f * r1 * flash));
        g.fillRect (r4 * W, r3 * H, 1.0f + 2.0f * r2, 1.0f);
    }
    for (int i = 0; i < 4; ++i)
    {
        const float r5 = noise.nextFloat(), r6 = noise.nextFloat();
        g.setColour (Palette::phosphorGreen.withAlpha (0.25f * flash));
        g.fillRect (0.0f, r5 * H, W, 1.0f + 3.0f * r6);
    }
}

void CrtScreen::paintBypassPlate (juce::Graphics& g) const
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // The pulse runs from 0.56 to 1.0. The stripes, 14 px wide every 28 px, lean 104 px across the
    // band and are kept out of a rectangle 6 px around the 360 × 88 plate. The word gets its glow
    // from eight offset copies drawn before the bright one.
    const float pulse = (float) (0.78 + 0.22 * std::sin (5.0 * time));

    g.setColour (juce::Colours::black.withAlpha (0.62f));
    g.fillRect (0.0f, 0.0f, W, H);
    const float U = (H - 104.0f) / 2.0f;
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (0.0f, U, W, 104.0f);

    const float px = (W - 360.0f) / 2.0f, py = U + 8.0f;
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (juce::Rectangle<float> (0.0f, U, W, 104.0f).toNearestInt());
        g.excludeClipRegion ({ juce::roundToInt (px - 6.0f), juce::roundToInt (py - 6.0f), 372, 100 });
        g.setColour (hazard.withAlpha (0.3f * pulse));
        for (float z = -104.0f; z < W; z += 28.0f)
        {
            juce::Path stripe;
            stripe.startNewSubPath (z, U + 104.0f);
            stripe.lineTo (z + 14.0f, U + 104.0f);
            stripe.lineTo (z + 118.0f, U);
            stripe.lineTo (z + 104.0f, U);
            stripe.closeSubPath();
            g.fillPath (stripe);
        }
    }

    g.setColour (hazard.withAlpha (0.55f * pulse));
    g.drawLine (0.0f, U, W, U, 1.5f);
    g.drawLine (0.0f, U + 104.0f, W, U + 104.0f, 1.5f);

    g.setColour (plateFill.withAlpha (0.92f));
    g.fillRoundedRectangle (px, py, 360.0f, 88.0f, 4.0f);
    g.setColour (hazard.withAlpha (0.9f * pulse));
    g.drawRoundedRectangle (px, py, 360.0f, 88.0f, 4.0f, 2.0f);

    const juce::Rectangle<float> wordBox (px + 8.0f, py + 6.0f, 344.0f, 54.0f);
    g.setFont (getFont (50.0f, true));
    for (const auto& [offset, alpha] : { std::pair { 3.0f, 0.12f }, std::pair { 1.5f, 0.25f } })
    {
        g.setColour (hazard.withAlpha (alpha * pulse));
        for (const auto& shift : { juce::Point<float> (-offset, 0.0f), juce::Point<float> (offset, 0.0f),
                                   juce::Point<float> (0.0f, -offset), juce::Point<float> (0.0f, offset) })
            g.drawText ("BYPASS", wordBox + shift, juce::Justification::centred, false);
    }
    g.setColour (hazard.brighter (0.25f).withAlpha (pulse));
    g.drawText ("BYPASS", wordBox, juce::Justification::centred, false);

    g.setFont (getFont (12.0f, true));
    g.setColour (hazard.withAlpha (0.85f * pulse));
    g.drawText ("! DRY SIGNAL - COMBS OFF !", juce::Rectangle<float> (px + 8.0f, py + 60.0f, 344.0f, 22.0f),
                juce::Justification::centred, false);
}

void CrtScreen::paintScanBar (juce::Graphics& g) const
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // Uses the same position as scanBarArea. The gradient is clear at both ends and peaks at 0.035
    // alpha in the middle.
    const float u = (float) std::fmod (40.0 * time, (double) H + 60.0);
    juce::ColourGradient bar (Palette::phosphorGreen.withAlpha (0.0f), 0.0f, u - 60.0f,
                              Palette::phosphorGreen.withAlpha (0.0f), 0.0f, u, false);
    bar.addColour (0.5, Palette::phosphorGreen.withAlpha (0.035f));
    g.setGradientFill (bar);
    g.fillRect (0.0f, u - 60.0f, W, 60.0f);
}
} // namespace qcui
