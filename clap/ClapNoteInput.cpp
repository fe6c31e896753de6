/*
 * Translates one host event into MIDI 1.0 bytes placed at a single sample position.
 * appendNoteEvent checks the event's space, type and size, then builds status and data bytes.
 * forChannels fans an out-of-range channel out to all 16 channels, and addChannelMessage writes
 * each message, so the returned count adds up every message written.
 */
#include "clap/ClapNoteInput.h"

namespace qclap
{
namespace
{
int addChannelMessage (juce::MidiBuffer& midi, int samplePosition, uint8_t status, uint8_t d1, uint8_t d2)
{
    // Data bytes are masked to 7 bits, so a stray high bit cannot turn a data byte into a status
    // byte.
    const uint8_t bytes[3] = { status, (uint8_t) (d1 & 0x7f), (uint8_t) (d2 & 0x7f) };
    // The length follows the status byte, so two-byte messages such as program change (0xC0) leave
    // out the third byte.
    const int length = juce::MidiMessage::getMessageLengthFromFirstByte (status);
    midi.addEvent (bytes, length, samplePosition);
    return 1;
}

// Applies `make` to the event's channel, or to all 16 when the host gave the wildcard.
template <typename Fn>
int forChannels (int16_t channel, Fn&& make)
{
    // Any channel outside 0..15, such as -1, counts as the wildcard and yields 16 messages.
    if (channel >= 0 && channel < 16)
        return make ((uint8_t) channel);

    int added = 0;
    for (uint8_t ch = 0; ch < 16; ++ch)
        added += make (ch);
    return added;
}
} // namespace

int appendNoteEvent (const clap_event_header& event, juce::MidiBuffer& midi, int samplePosition)
{
    if (event.space_id != QCLAP_CORE_EVENT_SPACE_ID)
        return 0;

    switch (event.type)
    {
        case QCLAP_EVENT_NOTE_ON:
        case QCLAP_EVENT_NOTE_OFF:
        case QCLAP_EVENT_NOTE_CHOKE:
        {
            // The size is checked before the header is reinterpreted as the larger note event.
            if (event.size < sizeof (clap_event_note))
                return 0;

            const auto& note = reinterpret_cast<const clap_event_note&> (event);

            // Keys above 127 are dropped; negative keys are handled separately by event type.
            if (note.key > 127)
                return 0;

            if (event.type == QCLAP_EVENT_NOTE_ON)
            {
                // A note-on needs a concrete key, because there is no wildcard note-on in MIDI.
                if (note.key < 0)
                    return 0;

                // MIDI velocity 0 would read as a note-off.
                const auto velocity = (uint8_t) juce::jlimit (1, 127, juce::roundToInt (note.velocity * 127.0));
                return forChannels (note.channel, [&] (uint8_t ch)
                                    { return addChannelMessage (midi, samplePosition, (uint8_t) (0x90 | ch), (uint8_t) note.key, velocity); });
            }

            if (note.key < 0)
            {
                // A wildcard key releases (or, for a choke, silences) everything on the channel.
                const uint8_t controller = event.type == QCLAP_EVENT_NOTE_CHOKE ? 120 : 123;
                return forChannels (note.channel, [&] (uint8_t ch)
                                    { return addChannelMessage (midi, samplePosition, (uint8_t) (0xb0 | ch), controller, 0); });
            }

            // Unlike note-on, a release velocity may be 0: a velocity of 0.0 stays 0 and 0.5 gives
            // 64.
            const auto velocity = (uint8_t) juce::jlimit (0, 127, juce::roundToInt (note.velocity * 127.0));
            return forChannels (note.channel, [&] (uint8_t ch)
                                { return addChannelMessage (midi, samplePosition, (uint8_t) (0x80 | ch), (uint8_t) note.key, velocity); });
        }

        case QCLAP_EVENT_MIDI:
        {
            if (event.size < sizeof (clap_event_midi))
                return 0;

            const auto& m = reinterpret_cast<const clap_event_midi&> (event);
            const uint8_t status = m.data[0];

            // Channel voice messages only; system messages carry nothing the effect reads.
            if (status < 0x80 || status >= 0xf0)
                return 0;

            // Running status is not supported here: each message carries its own status byte.
            return addChannelMessage (midi, samplePosition, status, m.data[1], m.data[2]);
        }

        default:
            return 0;
    }
}

} // namespace qclap
