#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace qcui
{
// Where bubbles leave the specimen, as a fraction of its rectangle (the still image, and
// each frame less its margin): the mouth, midway between the eyes and under the head where
// the arms meet, read off the rendered artwork (the eyes sit at 0.21 and 0.66 of the width,
// 0.40 of the height).
inline constexpr float specimenMouthX = 0.44f, specimenMouthY = 0.47f;

// One frame of the container: byte ranges of its colour JPEG and grey PNG mask.
struct SpecimenFrameEntry
{
    std::uint32_t colourOffset = 0, colourSize = 0, maskOffset = 0, maskSize = 0;
};

struct SpecimenInfo
{
    int frameCount = 0;        // 0 unless the whole container passed validation
    double loopSeconds = 6.0;
    int marginUnits = 0;       // empty margin per side, in 1/360 of the specimen's width
};

// The parsed frame container ("QCFR", version 2). The bytes are not owned.
struct SpecimenFrames
{
    const char* data = nullptr;
    int size = 0;
    SpecimenInfo info;
    std::vector<SpecimenFrameEntry> table;
};

// Validates a container; on any fault the frame count stays 0.
SpecimenFrames parseSpecimenFrames (const char* data, int size);

// Frame i (0 .. frameCount - 1) as premultiplied ARGB: colour clamped to the
// mask, alpha = mask. Null when the index is out of range, either file does
// not decode or their sizes differ.
juce::Image decodeSpecimenFrame (const SpecimenFrames& frames, int index);

// Wraps any index into 0 .. count - 1 (negative ones count from the end).
int wrapFrameIndex (int index, int count);

// Frame access through a four-slot round-robin cache of decoded frames and two
// caches of whole loops rescaled to a display size (the least recently used
// one is reused for a new size).
class SpecimenFrameCache
{
public:
    explicit SpecimenFrameCache (const SpecimenFrames& frames);

    juce::Image getFrame (int index);
    juce::Image getFrameScaled (int index, int width, int height);

    static constexpr std::int64_t maxScaledCacheBytes = 134217728; // 128 MiB

    int decodeCount = 0;
    int rescaleCount = 0;

private:
    struct RawSlot
    {
        int index = -1;
        juce::Image image;
    };

    struct ScaledLoop
    {
        int width = 0, height = 0;
        std::vector<juce::Image> images;
        unsigned lastUse = 0;
    };

    const SpecimenFrames& frames;
    RawSlot raw[4];
    int nextSlot = 0;
    ScaledLoop scaled[2];
    unsigned useCounter = 0;
};

// The embedded container, parsed once on first use.
void loadSpecimenFrames (SpecimenFrames& into);
const SpecimenFrames& specimenFrames();
const SpecimenInfo& specimenInfo();
juce::Image decodeSpecimenFrame (int index);
juce::Image getSpecimenFrame (int index);
juce::Image getSpecimenFrameScaled (int index, int width, int height);
} // namespace qcui
