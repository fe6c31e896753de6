// Inputs an attacker or a damaged disk could hand the processor: each is refused whole
// and changes nothing, or is read without harm. No case may crash or hang (ctest's
// timeout catches a hang; nothing here measures time).

#include "HostileInputs.h"
#include "StateTestHelpers.h"

#include "BinaryData.h"
#include "engine/LeadingNumber.h"
#include "widgets/SpecimenFrames.h"

#include <cmath>
#include <cstring>

using namespace qctest;
using namespace qchostile;

namespace
{
// Each test gets a processor in a non-default state and an empty folder under the temporary home,
// so a refused input that reset anything would show in a Snapshot.
struct HostileInput : ::testing::Test
{
    void SetUp() override
    {
        folder = homeFolder().getChildFile ("hostile");
        // The check runs before deleteRecursively, which empties whatever folder this resolves to.
        expectInsideTemporaryHome (folder);
        folder.deleteRecursively();
        folder.createDirectory();

        scrambleParameters (p, 5);
        auto ui = p.getUiState();
        // A three-point LFO shape on comb 3, a voicing on comb 1 and a lock on comb 2's freq give
        // side-state and locks that a reset would lose.
        ui.setProperty ("lfoShape_3", "0,0.3,0;0.5,0.9,0.2;1,0.1,0", nullptr);
        ui.setProperty ("voicing", nearlyFlatVoicing(), nullptr);
        p.setLocked ("freq_2", true);
    }

    // Writes the bytes exactly as given, including invalid UTF-8 and zero bytes.
    juce::File writeFile (const juce::String& name, const std::string& bytes)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    }

    // Everything a refused input must leave alone: normalised parameter values, UI properties as
    // text, and whether an undo step exists.
    struct Snapshot
    {
        std::map<juce::String, float> values;
        std::map<juce::String, juce::String> ui;
        bool canUndo;
        bool operator== (const Snapshot& o) const { return values == o.values && ui == o.ui && canUndo == o.canUndo; }
    };

    Snapshot snapshot() { return { parameterValues (p), uiProperties (p), p.canUndo() }; }

    QuorvelCombProcessor p;
    juce::File folder;
};
} // namespace

TEST_F (HostileInput, RefusedStateBlocksChangeNothing)
{
    const auto good = stateXml (p);
    static const char zeroInside[] = "<QuorvelComb><UI presetName=\"A\0B\"/></QuorvelComb>";
    // The string is built with an explicit length, because one made from the array alone would
    // stop at the zero byte. sizeof - 1 drops only the final terminator.
    const std::string withZero (zeroInside, sizeof (zeroInside) - 1);
    // stateBlock wraps each case as host state. The last case holds 5u << 20 = 5242880 bytes of
    // 'A'.
    const std::pair<const char*, std::string> cases[] = {
        { "70 bytes: a byte that is not UTF-8 in an LFO shape",
          "<QuorvelComb><UI lfoShape=\"0,0,0;\xAC,0,0;1,1,0\"/></QuorvelComb>" },
        { "the same byte in a voicing text", "<QuorvelComb><UI voicing=\"0.5,\xAC\"/></QuorvelComb>" },
        { "a declaration inside a tag", withDeclarationInsideATag (good) },
        { "30000 elements deep", nested ("QuorvelComb", 30000) },
        { "a document type that defines entities",
          "<!DOCTYPE QuorvelComb [<!ENTITY a \"aaaaaaaa\">]><QuorvelComb><UI presetName=\"&a;\"/></QuorvelComb>" },
        { "a zero byte inside the text", withZero },
        { "two roots", good + good },
        { "over four megabytes", "<QuorvelComb><UI presetName=\"" + std::string (5u << 20, 'A') + "\"/></QuorvelComb>" },
    };
    // The first case's block is exactly 70 bytes, as its label says.
    ASSERT_EQ (stateBlock (cases[0].second).size(), 70u);
    p.clearUndoHistory(); // a restore empties the stacks, whatever it reads
    // Confirms that withDeclarationInsideATag produced a full state and not a near-empty text.
    ASSERT_GT (cases[2].second.size(), 7000u);

    for (const auto& [label, text] : cases)
    {
        SCOPED_TRACE (label);
        const auto block = stateBlock (text);

        const auto before = snapshot();
        const int version = p.lfoTableVersion.load();
        // Both entry points are tried. The checked restore must report failure, and
        // setStateInformation must also leave the snapshot equal.
        EXPECT_FALSE (p.restoreStateInformation (block.data(), (int) block.size()));
        p.setStateInformation (block.data(), (int) block.size());
        EXPECT_TRUE (snapshot() == before);
        EXPECT_EQ (p.lfoTableVersion.load(), version + 6); // both restores rendered the tables again
    }
}

TEST_F (HostileInput, OurOwnStateWithAControlCharacterInItsNameStillRestores)
{
    // The framework's writer puts it as "&#1;", which XML forbids; only that character is lost.
    p.setPresetName ("BASS" + juce::String::charToString (1) + "LINE");
    const auto text = stateXml (p);
    // First confirms the writer escaped the character, then checks that the reader copes with it.
    ASSERT_NE (text.find ("BASS&#1;LINE"), std::string::npos);
    const auto block = stateBlock (text);

    QuorvelCombProcessor fresh;
    ASSERT_TRUE (fresh.restoreStateInformation (block.data(), (int) block.size()));
    // Only that character changes, to U+FFFD; parameters and voicing match the source.
    EXPECT_EQ (fresh.getPresetName(), "BASS" + juce::String::charToString (0xfffd) + "LINE");
    EXPECT_EQ (parameterValues (fresh), parameterValues (p));
    EXPECT_EQ (fresh.getVoicing (0), p.getVoicing (0));
}

TEST_F (HostileInput, RefusedPresetAndCombFilesChangeNothing)
{
    ASSERT_TRUE (p.savePreset ("good"));
    ASSERT_TRUE (p.saveCombFile (1, "good"));
    const auto preset = p.getPresetsFolder().getChildFile ("GOOD.qcomb").loadFileAsString().toStdString();
    const auto comb = p.getCombsFolder().getChildFile ("GOOD.comb").loadFileAsString().toStdString();
    // Clearing the history makes canUndo false in every snapshot, so a refused load that pushed a
    // step would flip it.
    p.clearUndoHistory();

    struct Case
    {
        const char* label;
        bool isPreset;
        std::string bytes;
    };
    // Each case is written under a fixed name and loaded: presets through loadPresetFile, comb
    // files into comb index 2.
    const Case cases[] = {
        { "preset: a byte that is not UTF-8 in voicing_2", true,
          "<QuorvelCombPreset name=\"X\" voicing_2=\"0.5,\xAC\"/>" },
        { "preset: cut off inside its start tag", true, "<QuorvelCombPreset freq=\"100\"" },
        { "preset: 50000 elements deep", true, nested ("QuorvelCombPreset", 50000) },
        { "preset: a declaration inside its tag", true, withDeclarationInsideATag (preset) },
        { "preset: empty", true, "" },
        { "comb: a byte that is not UTF-8 in ui_lfoShape", false,
          "<QuorvelCombUnit ui_lfoShape=\"0,0,0;\xAC,0,0;1,1,0\"/>" },
        { "comb: a byte that is not UTF-8 in ui_voicing", false, "<QuorvelCombUnit ui_voicing=\"\xAC\"/>" },
        { "comb: 50000 elements deep", false, nested ("QuorvelCombUnit", 50000) },
        { "comb: cut off", false, comb.substr (0, comb.size() / 2) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = writeFile (c.isPreset ? "hostile.qcomb" : "hostile.comb", c.bytes);
        const auto before = snapshot();
        const bool loaded = c.isPreset ? p.loadPresetFile (file) : p.loadCombFile (2, file);
        EXPECT_FALSE (loaded);
        EXPECT_TRUE (snapshot() == before);
    }

    // The same files, intact, still load.
    EXPECT_TRUE (p.loadPresetFile (writeFile ("intact.qcomb", preset)));
    EXPECT_TRUE (p.loadCombFile (2, writeFile ("intact.comb", comb)));
}

TEST_F (HostileInput, HugeSideStateTextsReadAsTheDefaults)
{
    // 160000 characters each: read once, not once per item.
    const juce::String texts[] = { juce::String::repeatedString (";", 160000),
                                   juce::String::repeatedString ("nan,0,0;", 20000),
                                   juce::String::repeatedString ("0,", 80000) };

    auto xml = juce::parseXML (juce::String (stateXml (p)));
    ASSERT_NE (xml, nullptr);
    auto* ui = xml->getChildByName ("UI");
    // Unsuffixed lfoShape belongs to comb 1 and the suffixed keys to combs 2 and 3; voicing_2 also
    // gets the comma text.
    ui->setAttribute ("lfoShape", texts[0]);
    ui->setAttribute ("lfoShape_2", texts[1]);
    ui->setAttribute ("lfoShape_3", texts[2]);
    ui->setAttribute ("voicing_2", texts[2]);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);

    // The state as a whole is accepted, and only the bad texts fall back to defaults.
    ASSERT_TRUE (p.restoreStateInformation (block.getData(), (int) block.getSize()));
    const auto defaultText = qc::LfoShape().toString();
    for (int comb = 0; comb < 3; ++comb)
        EXPECT_EQ (p.getLfoShape (comb).toString(), defaultText) << comb;
    // voicing_2 is comb index 1, which reads as the flat curve.
    EXPECT_EQ (p.getVoicing (1), makeFlatVoicingCurve());

    // Undo and redo read every shape again.
    p.setLocked ("mix", false);
    ASSERT_TRUE (p.undo());
    ASSERT_TRUE (p.redo());
    EXPECT_EQ (p.getLfoShape (1).toString(), defaultText);
}

TEST (HostileText, NumbersReadExactlyAsTheFrameworkReadsThem)
{
    const char* const fixedCases[] = { "", " ", "0", "-0", "1.5", " \t2.25", "+3", "-+3", "+-3", ".5", "5.", ".", "-.",
                                       "1e3", "1E-3", "1e", "1e+", "2.5e-2x", "nan", "NaN", "-inf", "Inf", "in", "na",
                                       "abc", "0.0000", "1,5", "12345678901234567890123", "0.12345678901234567890123",
                                       "00000123", "1e308", "1e309", "1e400", "-1e-400", "1e-320", "1e0000000000002",
                                       "123456789012345678901234567890e-10" };
    // The results are compared as text, so NaN results, which never compare equal as doubles,
    // still match.
    for (const char* text : fixedCases)
        EXPECT_EQ (juce::String (qc::readLeadingNumber (text, text + std::strlen (text))),
                   juce::String (juce::String (text).getDoubleValue()))
            << "\"" << text << "\"";

    // An exponent too long for any integer saturates (the framework's count would overflow).
    const std::string endless = "9e" + std::string (40, '9');
    EXPECT_EQ (qc::readLeadingNumber (endless.data(), endless.data() + endless.size()), HUGE_VAL);
    const std::string vanishing = "-9e-" + std::string (40, '9');
    EXPECT_EQ (qc::readLeadingNumber (vanishing.data(), vanishing.data() + vanishing.size()), 0.0);

    // Short random texts of the characters a number is made of.
    juce::Random random (77);
    const char alphabet[] = "0123456789.eE+-nNaAiIfF \t,;x";
    for (int n = 0; n < 20000; ++n)
    {
        // Zero-initialised with room for 10 characters plus a terminator. nextInt (11) gives
        // lengths 0..10, so the framework always sees a terminated string.
        char text[12] = {};
        const int length = random.nextInt (11);
        for (int i = 0; i < length; ++i)
            text[i] = alphabet[random.nextInt ((int) sizeof (alphabet) - 1)];
        const double ours = qc::readLeadingNumber (text, text + length);
        const double framework = juce::String (text).getDoubleValue();
        // As doubles, NaN has to be matched with isnan.
        ASSERT_TRUE ((std::isnan (ours) && std::isnan (framework)) || ours == framework) << "\"" << text << "\"";
    }
}

TEST (HostileFrames, AFlippedByteInAFrameGivesNoImage)
{
    int size = 0;
    const char* shipped = BinaryData::getNamedResource ("specimen_frames_bin", size);
    ASSERT_NE (shipped, nullptr);
    // The shipped bundle must parse with at least two frames, because each damage case checks that
    // frame 1 survives.
    const auto frames = qcui::parseSpecimenFrames (shipped, size);
    ASSERT_GT (frames.info.frameCount, 1);
    const auto& entry = frames.table[0];

    // Byte 16 of a PNG lies in its header chunk, past the halfway mark in its image data;
    // every PNG chunk carries a checksum. In the JPEG: the marker after its 20-byte file
    // header, the sample precision in its frame header, and its entropy-coded data. The
    // framework's own loaders crash on the first three.
    juce::uint32 frameHeader = 0;
    // Scans the first entry's colour data, past its first two bytes, for 0xFF followed by 0xC0 or
    // 0xC1; the mask clears the low bit so both match. i + 1 stays inside the entry.
    for (juce::uint32 i = entry.colourOffset + 2; i + 1 < entry.colourOffset + entry.colourSize; ++i)
        if ((unsigned char) shipped[i] == 0xff && ((unsigned char) shipped[i + 1] & 0xfe) == 0xc0)
        {
            frameHeader = i;
            break;
        }
    ASSERT_GT (frameHeader, 0u);
    // A marker must sit at byte 20 of the colour data for the "colour marker" case to hit one.
    ASSERT_EQ ((unsigned char) shipped[entry.colourOffset + 20], 0xff);

    const std::pair<const char*, juce::uint32> cases[] = {
        { "mask header", entry.maskOffset + 16 },
        { "mask data", entry.maskOffset + entry.maskSize / 2 },
        { "colour marker", entry.colourOffset + 20 },
        { "colour precision", frameHeader + 4 },
        { "colour data", entry.colourOffset + entry.colourSize / 2 },
    };

    for (const auto& [label, at] : cases)
    {
        SCOPED_TRACE (label);
        std::vector<char> copy (shipped, shipped + size);
        // XOR with 0x5a flips four bits, so the byte always changes.
        copy[at] = (char) (copy[at] ^ 0x5a);
        const auto damaged = qcui::parseSpecimenFrames (copy.data(), (int) copy.size());
        // Damage inside an image leaves the frame table intact, so only decoding can fail.
        ASSERT_EQ (damaged.info.frameCount, frames.info.frameCount);

        const auto image = qcui::decodeSpecimenFrame (damaged, 0);
        if (juce::String (label) == "colour data")
        {
            // A JPEG's entropy-coded data carries no checksum: it may still decode, wrongly.
            if (image.isValid())
            {
                // If the frame decodes at all, it has the undamaged frame's size.
                EXPECT_EQ (image.getBounds(), qcui::decodeSpecimenFrame (frames, 0).getBounds());
            }
        }
        else
        {
            EXPECT_TRUE (image.isNull());
        }
        EXPECT_TRUE (qcui::decodeSpecimenFrame (damaged, 1).isValid()); // the next frame is whole
    }
}
