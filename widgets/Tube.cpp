/*
 * Draws a glass tube holding an animated specimen among rising bubbles, with electric arcs during
 * a kick. Each tick, whether from a vertical-blank attachment or a direct call, advances the
 * clock, picks the specimen frame and spawns, moves and retires bubbles. Only when something
 * visible changed does it store a picture of time, frame, bubbles and random seed and ask for a
 * repaint. paint draws from that picture alone: specimen, bubbles, a cached glass layer and a tint
 * clipped to the glass, then arcs and glows beyond it. Frames arrive through two function members
 * set in the constructor.
 */
#include "widgets/Tube.h"

#include "widgets/ImageResources.h"
#include "widgets/Palette.h"
#include "widgets/PixelAligned.h"

#include <algorithm>
#include <cmath>

namespace qcui
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double breathCycle = 4.6; // seconds per breath

// Gives the fractional part, which stays in 0 to 1 for negative values too: frac (-0.25) is 0.75.
double frac (double x) { return x - std::floor (x); }

// Returns width over height of the still image, or a fixed ratio when that image is not loaded.
float specimenAspect()
{
    const auto& still = specimenImage();
    return still.isValid() && still.getHeight() > 0 ? (float) still.getWidth() / (float) still.getHeight() : 0.545f;
}

// Rows per band of a frame's visible region: fewer bands clip less closely, more make the
// clip region longer to walk.
constexpr int bandRows = 12;

// The visible (not fully transparent) span of each band of rows, widened by two pixels on
// every side: the bilinear resampler reads one pixel beyond the one it lands on.
juce::RectangleList<int> findVisibleBands (const juce::Image& frame)
{
    juce::RectangleList<int> bands;
    // An image without alpha cannot be scanned for transparency, so its whole area counts as
    // visible.
    if (frame.getFormat() != juce::Image::ARGB)
    {
        bands.add (frame.getBounds());
        return bands;
    }
    const int w = frame.getWidth(), h = frame.getHeight();
    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readOnly);
    // Each twelve-row band records its leftmost and rightmost columns with non-zero alpha; a band
    // with none adds nothing. For example, opaque columns 10 to 50 in rows 0 to 11 give left 8,
    // right edge 53 and rows -2 to 14, cut to the image so the top becomes 0. Bands stay unmerged
    // so each one fits tightly.
    for (int top = 0; top < h; top += bandRows)
    {
        int left = w, right = -1;
        for (int y = top; y < juce::jmin (top + bandRows, h); ++y)
        {
            const auto* row = pixels.getLinePointer (y);
            for (int x = 0; x < w; ++x)
                if (row[x * pixels.pixelStride + juce::PixelARGB::indexA] != 0)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
        }
        if (right >= 0)
            bands.addWithoutMerging (juce::Rectangle<int>::leftTopRightBottom (left - 2, top - 2, right + 3,
                                                                               juce::jmin (top + bandRows, h) + 2)
                                         .getIntersection (frame.getBounds()));
    }
    return bands;
}

// Where rectangles of an image land when it is drawn through `placement`, rounded outwards.
juce::RectangleList<int> onScreen (const juce::RectangleList<int>& parts, const juce::AffineTransform& placement)
{
    juce::RectangleList<int> region;
    for (const auto& r : parts)
        region.add (r.toFloat().transformedBy (placement).expanded (1.0f).getSmallestIntegerContainer());
    return region;
}

// The runs of columns of a layer that hold any colour: between the reflection and the shade
// the glass is clear, and blending clear pixels changes nothing.
std::vector<juce::Rectangle<int>> findShadedColumns (const juce::Image& layer)
{
    std::vector<juce::Rectangle<int>> spans;
    const juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::readOnly);
    const auto shaded = [&] (int x)
    {
        for (int y = 0; y < layer.getHeight(); ++y)
            if (pixels.getPixelColour (x, y).getAlpha() != 0)
                return true;
        return false;
    };
    for (int x = 0; x < layer.getWidth(); ++x)
    {
        if (! shaded (x))
            continue;
        // A shaded column next to the last span extends it, so shaded columns 0 to 3 and 10 to 12
        // give two full-height spans, four and three wide.
        if (! spans.empty() && spans.back().getRight() == x)
            spans.back().setRight (x + 1);
        else
            spans.push_back ({ x, 0, 1, layer.getHeight() });
    }
    return spans;
}
} // namespace

Tube::Tube()
{
    // The tube is decoration only, so clicks pass through to whatever lies beneath it.
    setInterceptsMouseClicks (false, false);
    // Both hooks read the process-wide specimen container and its shared scaled-frame cache.
    frames.info = [] { return specimenInfo(); };
    frames.scaledFrame = [] (int index, int w, int h) { return getSpecimenFrameScaled (index, w, h); };
}

Tube::~Tube() = default;

float Tube::kickEnvelope (double d)
{
    // The envelope is zero before the kick and after kickSeconds. In between it rises linearly to
    // 1 over 80 ms, then falls along a curve that reaches 0 at 1.1 s: 40 ms in gives 0.5, and 590
    // ms in gives 0.5 to the power 1.6, about 0.33.
    if (d < 0.0 || d >= kickSeconds)
        return 0.0f;
    if (d < 0.08)
        return (float) (d / 0.08);
    return (float) std::pow (1.0 - (d - 0.08) / 1.02, 1.6);
}

void Tube::animateOnVBlank (std::function<double()> timeSource)
{
    jassert (timeSource != nullptr);
    // The new attachment is made first and then swapped in, so the one it replaces is destroyed
    // only when this function returns.
    auto next = std::make_unique<juce::VBlankAttachment> (this, [this, source = std::move (timeSource)]
                                                          { tubeVBlank (source); });
    std::swap (vblank, next);
}

void Tube::tubeVBlank (const std::function<double()>& timeSource)
{
    // Records the wall-clock time of the last display callback in seconds, kept apart from the
    // animation time the source supplies.
    lastVBlankTime = juce::Time::getMillisecondCounterHiRes() * 0.001;
    tick (timeSource());
}

juce::Rectangle<float> Tube::glass() const
{
    // glassArea is held in the parent's coordinates; shifting it by the tube's position puts it in
    // the tube's own.
    return glassArea.translated ((float) -getX(), (float) -getY());
}

juce::Rectangle<float> Tube::specimenRect (juce::Rectangle<float> g, double t) const
{
    // The specimen is 96% of the glass wide and as tall as its aspect makes it, centred 1 px right
    // and 8 px low. It bobs by up to 7 px from two sines whose periods never line up. A glass 100
    // px wide with aspect 0.545 gives 96 by about 176.
    const float w = 0.96f * g.getWidth();
    const float h = w / specimenAspect();
    const float bob = (float) (5.0 * std::sin (0.52 * t) + 2.0 * std::sin (1.31 * t + 0.7));
    return { g.getCentreX() + 1.0f - w * 0.5f, g.getCentreY() + 8.0f + bob - h * 0.5f, w, h };
}

juce::Point<float> Tube::mouthPoint (juce::Rectangle<float> g) const
{
    // Uses the tube's current clock, so bubbles leave from where the specimen is at this tick.
    const auto s = specimenRect (g, now);
    return { s.getX() + specimenMouthX * s.getWidth(), s.getY() + specimenMouthY * s.getHeight() };
}

void Tube::addBubble (float x, float y, float size)
{
    // Bubbles past the limit are dropped silently. An age of -1 marks a bubble still rising, and 0
    // or more marks one popping at the surface.
    if (bubbles.size() >= maxBubbles)
        return;
    Bubble b { x, y, size, 0.0f, 0.0f, 0.0f, -1.0f };
    b.speed = 4.0f + 6.0f * random.nextFloat();
    b.phase = 6.28f * random.nextFloat();
    b.wobble = 0.6f + 1.6f * random.nextFloat();
    bubbles.push_back (b);
}

// Moves the tube's clock to t and returns the step, 0 on the first tick.
float Tube::advanceClock (double t)
{
    // A negative last time means there has been no tick yet: the clock starts here and nothing
    // moves on this call.
    if (lastTickTime < 0.0)
    {
        now = lastTickTime = t;
        return 0.0f;
    }
    // A stalled or backward clock never makes things jump.
    const float dt = juce::jlimit (0.0f, 0.1f, (float) (t - lastTickTime));
    now = lastTickTime = t;
    if (dt > 0.0f)
        frameInterval = frameInterval <= 0.0 ? (double) dt : frameInterval + 0.05 * ((double) dt - frameInterval);
    return dt;
}

// The specimen's frame for the clock now, out of n frames.
void Tube::chooseFrame (int n, double loop)
{
    // p is the position in frames through the loop: with a 6 s loop of 180 frames, p is 30 at 1 s.
    const double p = frac (now / loop) * n;
    // r is how many ticks each frame lasts: 1/30 s frames shown at 60 Hz give 2.
    const double r = frameInterval > 0.0 ? (loop / n) / frameInterval : 0.0;
    // When the display runs at a whole multiple of the frame rate, keep frame changes
    // away from the ticks so that jitter cannot make frames stutter.
    if (r > 0.9 && std::abs (r - std::round (r)) < 0.06)
    {
        // seen is how far through its frame the shown position is. Within 12% of either end the
        // phase moves on a quarter frame, so frame boundaries fall between ticks.
        const double seen = frac (p + framePhase);
        if (seen < 0.12 || seen > 0.88)
            framePhase = std::fmod (framePhase + 0.25, 1.0);
    }
    else
    {
        // Away from a whole multiple the phase is dropped and frames follow the clock directly.
        framePhase = 0.0;
    }
    // The double remainder keeps the index in 0 to n - 1 even when the sum is negative.
    frameIndex = ((int) std::floor (p + framePhase) % n + n) % n;
}

void Tube::tick (double t)
{
    const float dt = advanceClock (t);
    // The container is asked on every tick; with a count of 0 the frame index is left alone and
    // the still image is drawn.
    const auto info = frames.info();
    const int n = info.frameCount;
    if (n > 0)
        chooseFrame (n, info.loopSeconds);

    const float kick = kickEnvelope (now - kickTime);
    const auto g = glass();
    const auto mouth = mouthPoint (g);

    // Every 3 to 9 seconds, four bubbles leave the mouth, spread over 10 px.
    if (now > nextBurstTime)
    {
        nextBurstTime = now + 3.0 + 6.0 * random.nextDouble();
        for (int i = 0; i < 4; ++i)
        {
            const float s = random.nextFloat(), j = random.nextFloat();
            addBubble (mouth.x + 10.0f * (j - 0.5f), mouth.y, 1.5f + 2.0f * s);
        }
    }

    // While the breath sine is below -0.2, about 44% of each cycle, bubbles leave at 2.2 per
    // second. The fraction left over is carried in breath, so none are lost between ticks.
    if (std::sin (twoPi * now / breathCycle) < -0.2)
    {
        breath += 2.2 * dt;
        while (breath > 1.0)
        {
            breath -= 1.0;
            const float s = random.nextFloat(), j = random.nextFloat();
            addBubble (mouth.x + 5.0f * (j - 0.5f), mouth.y, 1.2f + 1.8f * s);
        }
    }

    // A bubble rises from the floor with chance (0.9 + 45 × kick) × dt per tick, at most one a
    // tick, and bubbles are larger during a kick.
    if (random.nextFloat() < (0.9f + 45.0f * kick) * dt)
    {
        const float s = random.nextFloat(), j = random.nextFloat();
        addBubble (g.getX() + 6.0f + j * (g.getWidth() - 12.0f), g.getBottom() - 2.0f,
                   1.5f + s * (kick > 0.0f ? 4.5f : 3.5f));
    }

    for (auto& b : bubbles)
    {
        // A popping bubble only ages and no longer moves.
        if (b.age >= 0.0f)
        {
            b.age += dt;
            continue;
        }
        // Larger bubbles accelerate faster, up to a speed limit that a kick raises, and each sways
        // sideways by its own wobble.
        b.speed = juce::jmin (b.speed + (2.0f * b.size + 5.0f) * dt, 34.0f + 60.0f * kick);
        b.y -= b.speed * dt;
        b.phase += (b.wobble + 2.0f) * dt;
        b.x += std::sin (b.phase) * b.wobble * 6.0f * dt;
        // A bubble whose top comes within 3 px of the glass top starts popping.
        if (g.getY() + 3.0f >= b.y - b.size)
            b.age = 0.0f;
    }

    // A pop lasts 0.3 s, after which the bubble is removed.
    bubbles.erase (std::remove_if (bubbles.begin(), bubbles.end(), [] (const Bubble& b) { return b.age > 0.3f; }),
                   bubbles.end());

    // With frames, repaint at frame changes (about 30 Hz) rather than every display tick.
    bool needsPaint = kick > 0.0f || n <= 0 || kickWasActive;
    // Without frames the still image moves every tick, so it is always repainted; a frame change
    // also repaints.
    if (frameIndex != paintedFrame)
    {
        paintedFrame = frameIndex;
        needsPaint = true;
    }
    // Between kicks nothing is drawn outside the glass, so only the glass is repainted; the
    // tick that ends a kick repaints the whole tube to clear the arcs.
    if (needsPaint)
        takePicture();
    if (needsPaint && (kick > 0.0f || kickWasActive))
        repaint();
    else if (needsPaint)
        repaint (g.getSmallestIntegerContainer());
    kickWasActive = kick > 0.0f;
}

// The seed counts the clock in steps of 1/4096 s. The bubbles are copied, so later ticks cannot
// change what this picture shows.
void Tube::takePicture()
{
    // The arcs' and flicker's random numbers follow from the tick, so every paint of one
    // picture throws the same ones and the bubbles' numbers are left as they were.
    picture = { now, frameIndex, bubbles, (juce::int64) std::floor (now * 4096.0), true };
}

void Tube::paint (juce::Graphics& gr)
{
    // Drawn from the picture the last tick asked to show, never from a later tick's clock: a
    // tick that shows no new frame asks for no repaint, and a paint of some other area then
    // must not move the specimen there alone.
    if (! picture.taken)
        takePicture();
    // Every random draw below comes from this one generator in a fixed order: specimen jitter,
    // then flash, then arcs. Changing that order changes the drawing, but each paint of a given
    // picture still matches.
    juce::Random noise (picture.seed);
    const double t = picture.time;
    const float kick = kickEnvelope (t - kickTime);
    const auto g = glass();

    {
        juce::Graphics::ScopedSaveState saved (gr);
        // Everything up to the arcs is confined to the glass; the arcs and glows afterwards reach
        // past it.
        gr.reduceClipRegion (g.toNearestInt());

        drawSpecimen (gr, g, kick, noise);

        if (kick > 0.0f)
        {
            const float r = noise.nextFloat();
            // The flash alpha runs from 0.1375 to 0.385 times the kick, drawn fresh for each
            // picture.
            gr.setColour (juce::Colour (0xffeaffb0).withAlpha (0.55f * (0.25f + 0.45f * r) * kick));
            gr.fillRect (g);
        }

        drawBubbles (gr, g);
        drawGlass (gr, g);

        // A faint tint follows the breath cycle, with alpha between 0.005 and 0.075.
        const double tint = 0.04 + 0.035 * std::sin (twoPi * t / breathCycle + 0.6);
        gr.setColour (juce::Colour (0xffd4ff3a).withAlpha ((float) tint));
        gr.fillRect (g);
    }

    if (kick <= 0.0f)
        return;

    const float yTop = g.getY() - 2.0f, yBottom = g.getBottom() + 2.0f;
    // A full kick makes six attempts and keeps every one. At kick 0.25 there are three attempts,
    // each kept with chance 0.5125.
    const int attempts = (int) (4.0f * kick) + 2;
    for (int i = 0; i < attempts; ++i)
    {
        if (noise.nextFloat() > 0.35f + 0.65f * kick)
            continue;
        const float xTop = g.getX() + (0.2f + 0.6f * noise.nextFloat()) * g.getWidth();
        const float xBottom = g.getX() + (0.2f + 0.6f * noise.nextFloat()) * g.getWidth();
        const juce::Point<float> top { xTop, yTop }, bottom { xBottom, yBottom };
        // The main arc runs from just above the glass to just below it, with ends between 20% and
        // 80% of the width. A shorter fork leaves 30% of the way down toward a random point
        // inside.
        drawArc (gr, arcPath (top, bottom, 14, 0.35f * g.getWidth(), noise), kick);

        const auto fork = top + (bottom - top) * 0.3f;
        const float r3 = noise.nextFloat();
        const float r4 = noise.nextFloat();
        const juce::Point<float> tip { g.getX() + r4 * g.getWidth(), g.getY() + (0.3f + 0.4f * r3) * g.getHeight() };
        drawArc (gr, arcPath (fork, tip, 6, 10.0f, noise), 0.7f * kick);
    }

    const float cx = g.getCentreX();
    // At each end of the glass, where the arcs meet it, a white glow fades out over 36 px.
    for (float y : { g.getY(), g.getBottom() })
    {
        const juce::Point<float> c { cx, y };
        gr.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.9f * kick), c,
                                                  juce::Colour (0x007dfcffu), c.translated (36.0f, 0.0f), true));
        gr.fillEllipse (juce::Rectangle<float> (72.0f, 30.0f).withCentre (c));
    }
}

juce::Path Tube::arcPath (juce::Point<float> a, juce::Point<float> b, int n, float q, juce::Random& random)
{
    const auto d = b - a;
    // The length is held at 1 or more, so equal end points cause no division by zero.
    const float length = juce::jmax (d.getDistanceFromOrigin(), 1.0f);
    const juce::Point<float> normal { -d.y / length, d.x / length };

    juce::Path path;
    path.startNewSubPath (a);
    for (int i = 1; i < n; ++i)
    {
        const float t = (float) i / (float) n;
        const float offset = 2.0f * q * (random.nextFloat() - 0.5f);
        // Each inner point is pushed along the normal by up to q either way, weighted by sin(πt)
        // so the ends stay fixed and the middle wanders most.
        path.lineTo (a + d * t + normal * (std::sin (juce::MathConstants<float>::pi * t) * offset));
    }
    path.lineTo (b);
    return path;
}

void Tube::drawArc (juce::Graphics& g, const juce::Path& path, float alpha) const
{
    const auto stroke = [&] (juce::Colour c, float width)
    {
        g.setColour (c);
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // Three strokes, from widest and faintest to a thin core, build the glow.
    stroke (juce::Colour (0xff7dfcff).withAlpha (0.12f * alpha), 11.0f);
    stroke (juce::Colour (0xffb8fbff).withAlpha (0.35f * alpha), 4.5f);
    stroke (Palette::arcCore.withAlpha (alpha), 1.6f);
}

void Tube::drawBubbles (juce::Graphics& g, juce::Rectangle<float> glassBox) const
{
    for (const auto& b : picture.bubbles)
    {
        if (b.age >= 0.0f)
        {
            // A ring spreading flat along the surface.
            const float p = b.age / 0.3f;
            // Over the 0.3 s pop the ring grows from 2 by 1 to 5 by 2.2 times the bubble's size,
            // and fades from alpha 0.6 to nothing.
            g.setColour (juce::Colour (0xfff4ffc0).withAlpha (juce::jlimit (0.0f, 1.0f, 0.6f * (1.0f - p))));
            g.drawEllipse (juce::Rectangle<float> (b.size * (2.0f + 3.0f * p), b.size * (1.0f + 1.2f * p))
                               .withCentre ({ b.x, glassBox.getY() + 4.0f }),
                           0.8f);
            continue;
        }

        // Widening by squash and narrowing by its inverse keeps the bubble's area constant while
        // it wobbles.
        const float squash = 1.0f + 0.12f * std::sin (2.0f * b.phase);
        const auto e = juce::Rectangle<float> (2.0f * b.size * squash, 2.0f * b.size / squash).withCentre ({ b.x, b.y });
        g.setColour (juce::Colour (0xffeaffb0).withAlpha (0.1f));
        g.fillEllipse (e);
        g.setColour (juce::Colour (0xff3d4a08).withAlpha (0.35f));
        g.drawEllipse (e, 0.7f);
        const auto inner = juce::Rectangle<float> (juce::jmax (e.getWidth() - 1.2f, 0.0f),
                                                   juce::jmax (e.getHeight() - 1.2f, 0.0f))
                               .withCentre (e.getCentre());
        g.setColour (juce::Colour (0xfff6ffd0).withAlpha (0.55f));
        g.drawEllipse (inner, 0.6f);
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.fillEllipse (juce::Rectangle<float> (0.55f * b.size, 0.45f * b.size)
                           .withCentre ({ b.x - 0.35f * b.size, b.y - 0.4f * b.size }));
    }
}

void Tube::drawGlass (juce::Graphics& g, juce::Rectangle<float> glassBox)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The layer is rebuilt only when nothing is cached, the display scale moves by more than 0.01,
    // or the glass moves or resizes.
    if (! glassCache.isValid() || std::abs (scale - glassScale) > 0.01f || glassBox != glassRect)
    {
        glassScale = scale;
        glassRect = glassBox;
        // The layer is sized in physical pixels, at least 1 by 1, and drawn through the same scale
        // so it matches the screen.
        glassCache = juce::Image (juce::Image::ARGB, juce::jmax (juce::roundToInt (glassBox.getWidth() * scale), 1),
                                  juce::jmax (juce::roundToInt (glassBox.getHeight() * scale), 1), true);
        juce::Graphics cg (glassCache);
        cg.addTransform (juce::AffineTransform::translation (-glassBox.getX(), -glassBox.getY()).scaled (scale));

        const float x = glassBox.getX(), w = glassBox.getWidth();
        // A faint reflection band between 8% and 32% of the width peaks at alpha 0.1, and a shade
        // darkens the right 22% up to alpha 0.14 at the edge.
        juce::ColourGradient reflection (juce::Colours::transparentWhite, x + 0.08f * w, 0.0f,
                                         juce::Colours::transparentWhite, x + 0.32f * w, 0.0f, false);
        reflection.addColour (0.45, juce::Colours::white.withAlpha (0.1f));
        cg.setGradientFill (reflection);
        cg.fillRect (glassBox);

        cg.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, x + 0.78f * w, 0.0f,
                                                  juce::Colours::black.withAlpha (0.14f), x + w, 0.0f, false));
        cg.fillRect (juce::Rectangle<float> (x + 0.78f * w, glassBox.getY(), juce::jmax (0.22f * w, 0.0f),
                                             glassBox.getHeight()));
        // The spans are found once per rebuild, so each paint blends only the shaded column runs.
        glassSpans = findShadedColumns (glassCache);
    }

    g.setOpacity (1.0f);
    for (const auto& span : glassSpans)
        drawPixelAligned (g, glassCache, glassBox.getTopLeft(), glassScale, span);
}

const juce::RectangleList<int>& Tube::visibleBands (const juce::Image& frame, int index)
{
    const juce::Point<int> size (frame.getWidth(), frame.getHeight());
    // Band lists are cached per frame index for one frame size, and a new size makes every cached
    // list stale.
    if (size != frameBoundsSize)
    {
        frameBoundsSize = size;
        frameBands.clear();
    }
    // Indices outside 0 to 4096 are not cached. The whole bounds are kept in a member because a
    // reference is returned.
    if (index < 0 || index > 4096)
    {
        wholeFrame = frame.getBounds();
        return wholeFrame;
    }
    if ((size_t) index >= frameBands.size())
        frameBands.resize ((size_t) index + 1);
    auto& bands = frameBands[(size_t) index];
    // An empty list marks a frame that has not been scanned yet.
    if (! bands.isEmpty())
        return bands;
    bands = findVisibleBands (frame);
    if (bands.isEmpty())
        bands.add ({ 0, 0, 1, 1 }); // nothing visible: found, and next to nothing to draw
    return bands;
}

void Tube::drawSpecimen (juce::Graphics& g, juce::Rectangle<float> glassBox, float kick, juce::Random& noise)
{
    const double t = picture.time;
    const int frame = picture.frame;
    const auto s = specimenRect (glassBox, t);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    juce::Image image;
    juce::Rectangle<float> dest;
    bool still = true;

    const auto info = frames.info();
    if (info.frameCount > 0)
    {
        // The frames carry empty margin around the specimen: marginUnits 36 on a 96 px wide
        // specimen adds 9.6 px on each side. The frame is requested at that size in physical
        // pixels.
        const float margin = (float) info.marginUnits * s.getWidth() / 360.0f;
        dest = { s.getX() - margin, s.getY() - margin, juce::jmax (s.getWidth() + 2.0f * margin, 0.0f),
                 juce::jmax (s.getHeight() + 2.0f * margin, 0.0f) };
        image = frames.scaledFrame (frame, juce::roundToInt (dest.getWidth() * scale),
                                    juce::roundToInt (dest.getHeight() * scale));
        // With no frames, or a frame that does not come back, the still image is drawn in the
        // specimen's own rectangle.
        still = ! image.isValid();
    }
    if (still)
    {
        image = specimenImage();
        dest = s;
    }

    // An empty glass has nowhere to draw and no scale to draw by.
    if (! image.isValid() || dest.getWidth() <= 0.0f || dest.getHeight() <= 0.0f)
        return;

    // Only the still image breathes, swelling about a point a quarter of the way down the body.
    const float br = still ? (float) std::sin (twoPi * t / breathCycle) : 0.0f;
    const float pivotX = s.getX() + 0.45f * s.getWidth();

    // Both kinds rock by up to 0.03 radians about the foot of the pivot column.
    const auto rock = juce::AffineTransform::scale (1.0f + 0.016f * br, 1.0f + 0.022f * br, pivotX,
                                                    s.getY() + 0.25f * s.getHeight())
                          .followedBy (juce::AffineTransform::rotation ((float) (0.03 * std::sin (0.37 * t)), pivotX,
                                                                        s.getBottom()));
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);

    const int imageW = image.getWidth(), imageH = image.getHeight();
    // rowsPerPixel is image rows per destination pixel: a 200-row image drawn 100 px tall gives 2.
    const float rowsPerPixel = (float) imageH / dest.getHeight();
    // The still image, and anything during a kick, is drawn as strips that each shift sideways on
    // their own. Otherwise the loop draws the image once and stops.
    const bool strips = still || kick > 0.0f;
    // Each strip covers 4 destination pixels while strips start every 3, so neighbours overlap by
    // one pixel and no seam opens when their shifts differ. At 2 rows per pixel a strip is 8 rows.
    const int stripRows = (int) std::ceil (4.0f * rowsPerPixel);
    const float sway = (float) (1.6 * std::sin (0.43 * t) + 0.7 * std::sin (0.91 * t + 1.0));

    for (float y = 0.0f; y < dest.getHeight(); y += 3.0f)
    {
        const float w = y / dest.getHeight();
        float shift = sway;
        if (still)
        {
            // Only the lower body undulates.
            const float z = juce::jlimit (0.0f, 1.0f, 2.0f * (w - 0.35f));
            shift += (float) (3.2 * z * z * std::sin (1.7 * t - 9.0 * w) + 1.1 * z * std::sin (2.9 * t - 17.0 * w));
        }
        // A kick adds a fast shudder plus random jitter, both scaled by the kick.
        if (kick > 0.0f)
            shift += (float) (3.5 * std::sin (38.0 * t + 22.0 * w) + 1.2 * (noise.nextFloat() - 0.5)) * kick;

        const int r0 = (int) (rowsPerPixel * y);
        // A strip near the bottom is cut to the rows that remain; without strips, the whole image
        // is taken.
        const int count = strips ? juce::jmin (imageH - r0, stripRows) : imageH;
        if (count > 0)
        {
            const bool whole = r0 == 0 && count == imageH;
            const auto part = whole ? image : image.getClippedImage ({ 0, r0, imageW, count });
            // Columns are scaled to the destination width and rows back to destination pixels. The
            // strip is then placed at its row's height plus the shift, and the rock is applied
            // last.
            const auto placement = juce::AffineTransform::scale (dest.getWidth() / (float) imageW, 1.0f / rowsPerPixel)
                                       .translated (dest.getX() + shift, dest.getY() + (float) r0 / rowsPerPixel)
                                       .followedBy (rock);
            // Clipping to the strip's own footprint first keeps the clip a list of rectangles, so the
            // renderer intersects a few rows per strip instead of the whole glass.
            juce::Graphics::ScopedSaveState stripState (g);
            // A whole frame is clipped to its visible pixels: the empty rest would blend nothing.
            if (whole && ! still)
                g.reduceClipRegion (onScreen (visibleBands (part, frame), placement));
            else
                g.reduceClipRegion (part.getBounds().toFloat().transformedBy (placement).expanded (2.0f)
                                        .getSmallestIntegerContainer());
            g.drawImageTransformed (part, placement);
        }

        if (! strips)
            break;
    }
}
} // namespace qcui
