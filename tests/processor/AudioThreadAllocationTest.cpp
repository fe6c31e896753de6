// Replaces the global allocation functions of this test program (operator new and
// the C allocator, which JUCE's heap blocks use) to count every allocation that the
// counting thread makes while the audio callback runs. It lives in a program of its
// own so no other test runs with these hooks. The C hooks forward to glibc.

#include <gtest/gtest.h>

#include "tests/processor/ProcessorHarness.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
std::atomic<long> allocations { 0 };
thread_local bool counting = false;

void countOne() noexcept
{
    if (counting)
        allocations.fetch_add (1);
}

void* allocate (std::size_t size)
{
    countOne();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    countOne();
    return __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size);
}

// The callback under test, with every allocation it makes counted.
template <typename Fn>
long allocationsDuring (Fn&& fn)
{
    const auto before = allocations.load();
    counting = true;
    fn();
    counting = false;
    return allocations.load() - before;
}
} // namespace

void* operator new (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;
    std::abort();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a)
{
    if (auto* p = allocateAligned (size, a))
        return p;
    std::abort();
}
void* operator new[] (std::size_t size, std::align_val_t a) { return operator new (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }
extern "C"
{
void* malloc (std::size_t size) { countOne(); return __libc_malloc (size); }
void* calloc (std::size_t n, std::size_t size) { countOne(); return __libc_calloc (n, size); }
void* realloc (void* p, std::size_t size) { countOne(); return __libc_realloc (p, size); }
void* memalign (std::size_t align, std::size_t size) { countOne(); return __libc_memalign (align, size); }
void* aligned_alloc (std::size_t align, std::size_t size) { countOne(); return __libc_memalign (align, size); }
int posix_memalign (void** out, std::size_t align, std::size_t size)
{
    countOne();
    *out = __libc_memalign (align, size);
    return *out != nullptr ? 0 : ENOMEM;
}
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

using namespace qctest;

TEST (AudioThreadAllocation, CounterSeesAllocations)
{
    // The hook itself must work, or the test below proves nothing.
    static void* volatile escape = nullptr;
    juce::ignoreUnused (escape);
    const auto n = allocationsDuring ([]
    {
        auto* single = new int (3);
        escape = single;
        delete single;
        std::vector<float> v (100);
        escape = v.data();
        juce::HeapBlock<char> block (64); // the C allocator
        escape = block.get();
    });
    EXPECT_EQ (n, 3);
}

TEST (AudioThreadAllocation, ProcessBlockAllocatesNothing)
{
    Harness h (48000.0, 150);
    h.set ("on_2", 1.0f);
    h.set ("on_3", 1.0f);
    h.set ("keytrack", 1.0f);
    h.set ("mod_freq", 0.3f);
    h.set ("loopHp", 0.5f); // the tuning of a thinned loop, worked out every sub-block
    h.set ("env_density", 0.5f);
    h.set ("mod_output_2", -0.2f);
    h.set ("env_output_3", 0.2f);
    h.set ("dispAmount", 0.6f);
    h.set ("dispAmount_3", 0.4f);
    h.set ("dispPost_3", 1.0f);
    h->setModBipolar (0, "freq", true);
    h.playHead.set (128.0, 7.25, true);
    h.prepare();

    juce::AudioBuffer<float> stereo (2, 150), mono (1, 150), empty (2, 0);
    juce::Random random (11);
    auto refill = [&]
    {
        for (auto* b : { &stereo, &mono })
            for (int ch = 0; ch < b->getNumChannels(); ++ch)
                for (int i = 0; i < b->getNumSamples(); ++i)
                    b->setSample (ch, i, random.nextFloat() - 0.5f);
    };

    // A long system-exclusive message: a MidiMessage made from it would reach the heap.
    std::vector<juce::uint8> sysex (600, 0x11);
    sysex.front() = 0xf0;
    sysex.back() = 0xf7;

    juce::MidiBuffer notes, bends, longSysex, releases, none;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    notes.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90), 70);
    notes.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), 400); // past the end
    bends.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 10);
    bends.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 20);
    longSysex.addEvent (sysex.data(), (int) sysex.size(), 50);
    longSysex.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 90), 60);
    releases.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    releases.addEvent (juce::MidiMessage::allNotesOff (1), 149);
    // Build the buffers' storage before counting; iterating them must not allocate.
    for (auto* m : { &notes, &bends, &longSysex, &releases, &none })
        m->ensureSize (4096);

    struct Step
    {
        juce::AudioBuffer<float>* audio;
        juce::MidiBuffer* midi;
        float bypass;
    };
    const Step steps[] {
        { &stereo, &notes, 0.0f }, { &stereo, &bends, 0.0f }, { &stereo, &longSysex, 0.0f },
        { &mono, &notes, 0.0f },   { &stereo, &releases, 0.0f }, { &empty, &notes, 0.0f },
        { &stereo, &none, 1.0f },  { &stereo, &longSysex, 1.0f }, // fading out
    };

    long total = 0;
    auto runStep = [&] (const Step& s)
    {
        h.set ("bypass", s.bypass); // a host change, made off the audio thread
        refill();
        total += allocationsDuring ([&] { h->processBlock (*s.audio, *s.midi); });
    };

    for (const auto& s : steps)
        runStep (s);
    for (int i = 0; i < 10; ++i) // fully bypassed
        runStep ({ &stereo, i % 2 == 0 ? &notes : &bends, 1.0f });
    for (int i = 0; i < 10; ++i) // back on: clear, then fade in
        runStep ({ &stereo, i % 2 == 0 ? &longSysex : &releases, 0.0f });

    // A new rate (the delay lines change size) and back, each prepared off the
    // audio thread, then a reset and playback.
    for (const double rate : { 192000.0, 44100.0 })
    {
        h->setRateAndBufferSizeDetails (rate, 150);
        h->prepareToPlay (rate, 150);
        for (const auto& s : steps)
            runStep (s);
        total += allocationsDuring ([&] { h->reset(); });
        for (const auto& s : steps)
            runStep (s);
    }

    EXPECT_EQ (total, 0);
}
