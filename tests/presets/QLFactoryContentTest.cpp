#include "core/QLConstants.h"
#include "core/QLManager.h"
#include "core/QLProcessor.h"
#include "core/QLXmlGuard.h"
#include "presets/QLFactoryPresets.h"
#include "presets/QLLibraryManager.h"
#include "presets/QLPresetFile.h"
#include "resources/QLBinaryDataFactoryPresets.h"
#include "sequencer/QLSequencer.h"

#include <juce_dsp/juce_dsp.h>

#include "QLTestSupport.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    using FactoryContentTest = qltest::MessageThreadTest;

    const juce::StringArray expectedNames {
        "001 Vuvoze Vadirare",    "002 Alternating Pulse", "003 Analog Mids",       "004 Bass Drift",
        "005 Bass Emphasis",      "006 Bass Groove",       "007 Bass Steps",        "008 Bold Peak",
        "009 Character Emphasis", "010 Cutoff Bloom",      "011 Cutoff Pattern",    "012 Cutoff Shift",
        "013 Cyclic Filter",      "014 Dirty Frequency",   "015 Drive Pattern",     "016 Flowing Frequency",
        "017 Focused Texture",    "018 Formant Cycle",     "019 Formant Pattern",   "020 Glassy Treble",
        "021 Gritty Colour",      "022 Gritty Drive",      "023 Gritty Rhythm",     "024 Harmonics Steps",
        "025 Liquid Notch",       "026 Low Emphasis",      "027 Low Pattern",       "028 Metallic Contour",
        "029 Mid Filter",         "030 Mid Harmonics",     "031 Mid Resonance",     "032 Mid Sequence",
        "033 Mids Steps",         "034 Notch Emphasis",    "035 Overtone Accent",   "036 Peak Sweep",
        "037 Resonance Flow",     "038 Resonance Pattern", "039 Resonance Pulse",   "040 Rich Spectrum",
        "041 Rich Treble",        "042 Rising Harmonics",  "043 Rolling Resonance", "044 Shifting Sequence",
        "045 Signal Emphasis",    "046 Skipping Tone",     "047 Smooth Resonance",  "048 Sound Bloom",
        "049 Sound Sweep",        "050 Spectrum Emphasis", "051 Spectrum Motion",   "052 Spectrum Steps",
        "053 Spiral Pattern",     "054 Spiral Resonance",  "055 Swinging Pattern",  "056 Swinging Pulse",
        "057 Tone Orbit",         "058 Treble Flow",       "059 Treble Groove",     "060 Triplet Accent",
        "061 Triplet Steps",      "062 Velvet Signal",     "063 Velvet Timbre",     "064 Wave Bloom",
        "065 Wave Drift"
    };

    std::unique_ptr<juce::XmlElement> parseDocument (int index)
    {
        const auto* doc = QLFactoryPresets::getEmbedded().getDocument (index);
        return doc != nullptr && doc->data != nullptr && doc->size > 0
                   ? QLXmlGuard::parse (doc->data, (size_t) doc->size)
                   : nullptr;
    }

    juce::XmlElement freshSequencerState (QLManager& manager)
    {
        QLSequencer fresh (manager);
        juce::XmlElement state ("sequencer");
        fresh.saveStateToXml (&state);
        return state;
    }

    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int numSamples = 2 * 44100;
    constexpr std::array<double, 10> octaveCentres { 31.25,  62.5,   125.0,  250.0,  500.0,
                                                     1000.0, 2000.0, 4000.0, 8000.0, 16000.0 };

    /** The same stereo noise for every render. */
    const juce::AudioBuffer<float>& testSignal()
    {
        static const auto signal = []
        {
            juce::AudioBuffer<float> b (2, numSamples);
            juce::Random random (1234);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < numSamples; ++i)
                    b.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

            return b;
        }();
        return signal;
    }

    /** Renders the test signal through a preset at 120 bpm with the transport running; octave-band levels
        in dB of the summed output. */
    std::array<double, octaveCentres.size()> renderOctaveBands (juce::XmlElement& preset)
    {
        QLProcessor p;
        p.getManager().loadStateFromXml (&preset, true);
        p.prepareToPlay (sampleRate, blockSize);

        qltest::FakePlayHead host;
        host.info.setIsPlaying (true);
        host.info.setBpm (120.0);
        p.setPlayHead (&host);

        juce::AudioBuffer<float> out (testSignal());
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            const auto n = juce::jmin (blockSize, numSamples - start);
            host.info.setTimeInSamples (start);
            host.info.setPpqPosition (start / sampleRate * 2.0);
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, start, n);
            p.processBlock (block, midi);
        }

        p.setPlayHead (nullptr);
        p.releaseResources();

        constexpr int order = 17;
        juce::dsp::FFT fft (order);
        std::vector<float> data ((size_t) (2 << order), 0.0f);

        for (int i = 0; i < numSamples; ++i)
            data[(size_t) i] = out.getSample (0, i) + out.getSample (1, i);

        fft.performFrequencyOnlyForwardTransform (data.data());

        std::array<double, octaveCentres.size()> bands {};
        const auto binHz = sampleRate / (1 << order);

        for (size_t b = 0; b < octaveCentres.size(); ++b)
        {
            const auto lo = (int) std::ceil (octaveCentres[b] / std::sqrt (2.0) / binHz);
            const auto hi = (int) std::floor (octaveCentres[b] * std::sqrt (2.0) / binHz);
            double energy = 1.0e-20;

            for (int k = lo; k <= hi; ++k)
                energy += (double) data[(size_t) k] * data[(size_t) k];

            bands[b] = 10.0 * std::log10 (energy);
        }

        return bands;
    }
} // namespace

TEST_F (FactoryContentTest, EveryPresetIsEmbeddedInOrderAndIsAPresetDocumentOfItsName)
{
    const auto& embedded = QLFactoryPresets::getEmbedded();
    ASSERT_EQ (embedded.size(), expectedNames.size());
    EXPECT_STREQ (QLBinaryDataFactoryPresets::namedResourceList[0], "_001_Vuvoze_Vadirare_vtrc");

    for (int i = 0; i < expectedNames.size(); ++i)
    {
        SCOPED_TRACE (expectedNames[i]);
        EXPECT_EQ (embedded.getName (i), expectedNames[i]);
        EXPECT_EQ (QLLibraryManager::getFactoryPresetName (i), expectedNames[i]);

        const auto root = parseDocument (i);
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->hasTagName (presetRootTag));
        EXPECT_EQ (root->getStringAttribute ("name"), expectedNames[i]);
        EXPECT_EQ (root->getStringAttribute ("favorite"), "0");
        EXPECT_EQ (root->getStringAttribute ("plugin-version"), "2.0.0");
        EXPECT_EQ (root->getStringAttribute ("pv"), "2.0.0");
        EXPECT_FALSE (root->hasAttribute ("noQuickPresetsLoaded"));
        EXPECT_EQ (root->getChildByName ("quickPresetsStatus"), nullptr);
        EXPECT_EQ (root->getChildByName ("quickPresets"), nullptr);

        const auto* mappings = root->getChildByName ("midiMappings");
        ASSERT_NE (mappings, nullptr);
        EXPECT_EQ (mappings->getNumChildElements(), 0);
        EXPECT_NE (root->getChildByName ("sequencer"), nullptr);
    }
}

TEST_F (FactoryContentTest, StartupPresetIsAFreshSequencerAndIsLoadedAtConstruction)
{
    const auto root = parseDocument (0);
    ASSERT_NE (root, nullptr);
    const auto* stored = root->getChildByName ("sequencer");
    ASSERT_NE (stored, nullptr);

    QLProcessor p;
    EXPECT_EQ (p.getManager().getLibraryManager().getLoadedPreset(), "001 Vuvoze Vadirare");
    const auto fresh = freshSequencerState (p.getManager());
    EXPECT_TRUE (stored->isEquivalentTo (&fresh, false));

    juce::XmlElement current ("sequencer");
    p.getManager().getSequencer().saveStateToXml (&current);
    EXPECT_TRUE (current.isEquivalentTo (&fresh, false));
}

TEST_F (FactoryContentTest, EveryPresetLoadsAndEveryPairSoundsDifferent)
{
    std::vector<std::array<double, octaveCentres.size()>> bands;

    for (int i = 0; i < expectedNames.size(); ++i)
    {
        SCOPED_TRACE (expectedNames[i]);
        auto root = parseDocument (i);
        ASSERT_NE (root, nullptr);

        // Loading and saving again gives the stored sound back: nothing in the document is ignored.
        {
            QLProcessor p;
            p.getManager().loadStateFromXml (root.get(), true);
            juce::XmlElement saved ("sequencer");
            p.getManager().getSequencer().saveStateToXml (&saved);
            EXPECT_TRUE (saved.isEquivalentTo (root->getChildByName ("sequencer"), false));
        }

        bands.push_back (renderOctaveBands (*root));

        for (auto level : bands.back())
            ASSERT_TRUE (std::isfinite (level));
    }

    for (size_t a = 0; a < bands.size(); ++a)
    {
        for (size_t b = a + 1; b < bands.size(); ++b)
        {
            double largest = 0.0;

            for (size_t k = 0; k < octaveCentres.size(); ++k)
                largest = std::max (largest, std::abs (bands[a][k] - bands[b][k]));

            EXPECT_GE (largest, 1.0) << expectedNames[(int) a] << " and " << expectedNames[(int) b];
        }
    }
}
