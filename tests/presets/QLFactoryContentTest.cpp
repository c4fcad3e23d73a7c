/*
 * Verifies the embedded preset set in two ways: by playing presets through a real processor and
 * measuring the sound, and by reading the attributes of the stored XML. Both start from
 * parseDocument, and the position in expectedNames is the index that ties a name, its document and
 * its results together. The audio tests use seeded noise and a simulated host transport, so that
 * level differences come from the preset and not from the input. The attribute tests reach the
 * sequencer element through sequencerOf, then compare presets pairwise or match them against names
 * and a table of features.
 */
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

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    using FactoryContentTest = qltest::MessageThreadTest;

    // The order is part of the check: entry i must name embedded document i, so preset 001 sits at
    // index 0. Adding, removing or renaming a preset means changing this list at the same
    // position.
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

    // Returns null when there is no document, no data or a size of zero, and otherwise whatever
    // the guarded parser yields. Callers either assert on the result or pass it to sequencerOf,
    // which accepts null.
    std::unique_ptr<juce::XmlElement> parseDocument (int index)
    {
        const auto* doc = QLFactoryPresets::getEmbedded().getDocument (index);
        return doc != nullptr && doc->data != nullptr && doc->size > 0
                   ? QLXmlGuard::parse (doc->data, (size_t) doc->size)
                   : nullptr;
    }

    // Gives the state of a sequencer that has had no preset loaded into it. The element has the
    // same tag as the stored one because isEquivalentTo compares tag names too.
    juce::XmlElement freshSequencerState (QLManager& manager)
    {
        QLSequencer fresh (manager);
        juce::XmlElement state ("sequencer");
        fresh.saveStateToXml (&state);
        return state;
    }

    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    // Two seconds, which at 120 bpm is four beats or one 4/4 bar. The 88200 samples are not a
    // multiple of 512, so a render takes 173 blocks and the last one holds only 136 samples.
    constexpr int numSamples = 2 * 44100;
    constexpr std::array<double, 10> octaveCentres { 31.25,  62.5,   125.0,  250.0,  500.0,
                                                     1000.0, 2000.0, 4000.0, 8000.0, 16000.0 };

    /** The same stereo noise for every render. */
    const juce::AudioBuffer<float>& testSignal()
    {
        // Built once, on first use, from a fixed seed. Renderers must copy it, as
        // renderOctaveBands does, because processing happens in place and the next preset needs
        // the same input.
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
        // A new processor for each render keeps filter memory, effect tails and sequencer position
        // of one preset out of the measurement of the next.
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
            // At 120 bpm two quarter notes pass per second, so sample 22050 is at position 1.0.
            // The factor 2.0 must change together with the tempo set above.
            host.info.setPpqPosition (start / sampleRate * 2.0);
            // This buffer owns no samples; it points into out at the offset start, so processBlock
            // overwrites the noise with the processed sound and nothing has to be copied back.
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, start, n);
            p.processBlock (block, midi);
        }

        // The play head is a local object that is destroyed before the processor, so the processor
        // must let go of its pointer first.
        p.setPlayHead (nullptr);
        p.releaseResources();

        // 2^17 is 131072, the smallest power of two that holds all 88200 samples; 2^16 would be
        // too short. The rest of the input stays zero.
        constexpr int order = 17;
        juce::dsp::FFT fft (order);
        // The frequency-only transform works in place and needs room for twice its size, here
        // 262144 floats, although only the first part is filled with input.
        std::vector<float> data ((size_t) (2 << order), 0.0f);

        for (int i = 0; i < numSamples; ++i)
            data[(size_t) i] = out.getSample (0, i) + out.getSample (1, i);

        fft.performFrequencyOnlyForwardTransform (data.data());

        std::array<double, octaveCentres.size()> bands {};
        // The width of one FFT bin, about 0.34 Hz, so even the lowest octave covers many bins.
        const auto binHz = sampleRate / (1 << order);

        for (size_t b = 0; b < octaveCentres.size(); ++b)
        {
            // A band reaches half an octave to each side of its centre: for 1000 Hz from about 707
            // to 1414 Hz. Rounding the lower edge up and the upper edge down keeps only bins that
            // lie inside the band.
            const auto lo = (int) std::ceil (octaveCentres[b] / std::sqrt (2.0) / binHz);
            const auto hi = (int) std::floor (octaveCentres[b] * std::sqrt (2.0) / binHz);
            // The tiny starting value gives a silent band -200 dB instead of minus infinity, so
            // that differences between two bands stay finite.
            double energy = 1.0e-20;

            for (int k = lo; k <= hi; ++k)
                energy += (double) data[(size_t) k] * data[(size_t) k];

            bands[b] = 10.0 * std::log10 (energy);
        }

        return bands;
    }

    /** Step length of each division index as a fraction of a bar. */
    constexpr std::array<double, 12> stepDivisions { 1.0,        1.0 / 2.0,  1.0 / 3.0,  1.0 / 4.0,
                                                     1.0 / 6.0,  1.0 / 8.0,  1.0 / 12.0, 1.0 / 16.0,
                                                     1.0 / 24.0, 1.0 / 32.0, 1.0 / 48.0, 1.0 / 64.0 };

    /** Mono noise through the processor's current sound at 120 bpm from the transport's zero. */
    juce::AudioBuffer<float> renderStartupNoise (QLProcessor& p, int length)
    {
        // Unlike renderOctaveBands, this plays whatever state the caller's processor already has
        // and loads nothing. Playback starts at sample zero, so step n of the pattern begins at n
        // times the step length in the returned buffer.
        p.prepareToPlay (sampleRate, blockSize);
        qltest::FakePlayHead host;
        host.info.setIsPlaying (true);
        host.info.setBpm (120.0);
        p.setPlayHead (&host);

        juce::AudioBuffer<float> out (2, length);
        juce::Random random (99);

        for (int i = 0; i < length; ++i)
            out.setSample (0, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

        // Both channels get identical noise, so any difference between them in the output comes
        // from the processor.
        out.copyFrom (1, 0, out, 0, 0, length);
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += blockSize)
        {
            const auto n = juce::jmin (blockSize, length - start);
            host.info.setTimeInSamples (start);
            host.info.setPpqPosition (start / sampleRate * 2.0);
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, start, n);
            p.processBlock (block, midi);
        }

        p.setPlayHead (nullptr);
        p.releaseResources();
        return out;
    }
} // namespace

TEST_F (FactoryContentTest, EveryPresetIsEmbeddedInOrderAndIsAPresetDocumentOfItsName)
{
    const auto& embedded = QLFactoryPresets::getEmbedded();
    // The count must match before the loop starts, because the loop takes its indices from
    // expectedNames and uses them on the embedded set.
    ASSERT_EQ (embedded.size(), expectedNames.size());
    // Resource names are C++ identifiers, which cannot begin with a digit, hence the leading
    // underscore. This pins the order of the raw resource table as well as that of the list built
    // on it.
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
        // These attributes are compared as text, so "2.0" would not pass for "2.0.0". The two
        // version attributes must agree with each other.
        EXPECT_EQ (root->getStringAttribute ("favorite"), "0");
        EXPECT_EQ (root->getStringAttribute ("plugin-version"), "2.0.0");
        EXPECT_EQ (root->getStringAttribute ("pv"), "2.0.0");
        EXPECT_FALSE (root->hasAttribute ("noQuickPresetsLoaded"));
        EXPECT_EQ (root->getChildByName ("quickPresetsStatus"), nullptr);
        EXPECT_EQ (root->getChildByName ("quickPresets"), nullptr);

        // The mappings element must be there but empty: a factory preset carries no controller
        // assignments of its own.
        const auto* mappings = root->getChildByName ("midiMappings");
        ASSERT_NE (mappings, nullptr);
        EXPECT_EQ (mappings->getNumChildElements(), 0);
        EXPECT_NE (root->getChildByName ("sequencer"), nullptr);
    }
}

// Compares what the sequencer saves right after construction with the stored document. The false
// argument makes attribute order count, so a change in the order in which the state is saved fails
// here even when all values are equal.
TEST_F (FactoryContentTest, StartupPresetIsLoadedAtConstruction)
{
    const auto root = parseDocument (0);
    ASSERT_NE (root, nullptr);
    const auto* stored = root->getChildByName ("sequencer");
    ASSERT_NE (stored, nullptr);

    QLProcessor p;
    EXPECT_EQ (p.getManager().getLibraryManager().getLoadedPreset(), "001 Vuvoze Vadirare");

    juce::XmlElement current ("sequencer");
    p.getManager().getSequencer().saveStateToXml (&current);
    EXPECT_TRUE (current.isEquivalentTo (stored, false));

    // A bare sequencer is not what a new instance plays.
    const auto fresh = freshSequencerState (p.getManager());
    // Without this the comparison above could also pass for a preset that merely holds the default
    // state, and would then prove no loading at all.
    EXPECT_FALSE (current.isEquivalentTo (&fresh, false));
}

// Checks the settings first, then plays one pass of the pattern and measures each step. The
// high-passed level stands in for the cutoff: the further the filter opens, the more noise remains
// above 500 Hz.
TEST_F (FactoryContentTest, StartupSoundIsAWideFullyWetPatternThatMovesTheCutoffAudibly)
{
    QLProcessor p;
    const auto& s = p.getManager().getSequencer();
    EXPECT_EQ (s.getDryWet(), 1.0);
    EXPECT_FALSE (s.isBypassed());
    EXPECT_LE (s.getMinFilterFrequency(), 200.0f);
    EXPECT_GE (s.getMaxFilterFrequency(), 5000.0f);
    EXPECT_EQ (s.getMode(), QLSequencer::Mode::steps);

    // Noise through the start-up preset at 120 bpm; the level above 500 Hz in the middle of every step.
    const auto steps = (int) s.getNumSteps();
    // Half a second per beat gives 22050 samples, and four beats make a bar of 88200. For division
    // index 7, a sixteenth, a step is 5512.5 samples long. The value stays fractional so that
    // rounding errors do not add up over the steps.
    const auto samplesPerStep = sampleRate * 60.0 / 120.0 * 4.0 * stepDivisions[s.getQuantization()];
    const auto length = (int) std::ceil (samplesPerStep * steps);
    auto out = renderStartupNoise (p, length);

    // Each pass is a second-order filter, so two passes give about 24 dB per octave below 500 Hz.
    // A new filter per pass starts with cleared memory. Only the left channel is filtered, and
    // only that channel is measured below.
    for (int stage = 0; stage < 2; ++stage)
    {
        juce::dsp::IIR::Filter<float> highPass (juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, 500.0f));
        auto* data = out.getWritePointer (0);

        for (int i = 0; i < length; ++i)
            data[i] = highPass.processSample (data[i]);
    }

    std::vector<double> levels;

    for (int step = 0; step < steps; ++step)
    {
        // Measures the middle half of the step, which leaves out the transitions at its edges.
        // With 5512.5 samples per step, step 0 is measured from sample 1379 up to 4134.
        const auto from = (int) std::ceil (samplesPerStep * (step + 0.25));
        const auto to = (int) std::floor (samplesPerStep * (step + 0.75));
        // The floor of -200 dB keeps a fully silent step finite, so the subtractions below still
        // work.
        levels.push_back (juce::Decibels::gainToDecibels ((double) out.getRMSLevel (0, from, to - from), -200.0));
    }

    // Both results are iterators into levels, so the vector must not grow while they are in use.
    // When several steps are equally loud, minmax_element gives the last of them as the maximum.
    const auto [quietest, loudest] = std::minmax_element (levels.begin(), levels.end());
    EXPECT_GE (*loudest - *quietest, 10.0) << "the cutoff must move audibly";

    // Rising, then falling: the loudest step lies inside the pattern, well above both ends.
    const auto peak = (int) std::distance (levels.begin(), loudest);
    // The first and last step are ruled out as the peak. A pattern that only rises or only falls
    // would pass the 10 dB range check above but fail here.
    EXPECT_GT (peak, 0);
    EXPECT_LT (peak, steps - 1);
    EXPECT_GE (*loudest - levels.front(), 10.0);
    EXPECT_GE (*loudest - levels.back(), 10.0);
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
            // The round trip has its own processor, separate from the one that renders, so
            // playback cannot alter the state that is saved and compared.
            QLProcessor p;
            p.getManager().loadStateFromXml (root.get(), true);
            juce::XmlElement saved ("sequencer");
            p.getManager().getSequencer().saveStateToXml (&saved);
            EXPECT_TRUE (saved.isEquivalentTo (root->getChildByName ("sequencer"), false));
        }

        bands.push_back (renderOctaveBands (*root));

        // Checked before the pairwise comparison because std::max would drop a NaN difference
        // without notice and keep the earlier value.
        for (auto level : bands.back())
            ASSERT_TRUE (std::isfinite (level));
    }

    for (size_t a = 0; a < bands.size(); ++a)
    {
        for (size_t b = a + 1; b < bands.size(); ++b)
        {
            // A pair counts as different when at least one octave differs by 1 dB. Taking the
            // largest difference rather than an average keeps a change in a single band from being
            // diluted by nine equal ones. A plain change in loudness counts too.
            double largest = 0.0;

            for (size_t k = 0; k < octaveCentres.size(); ++k)
                largest = std::max (largest, std::abs (bands[a][k] - bands[b][k]));

            EXPECT_GE (largest, 1.0) << expectedNames[(int) a] << " and " << expectedNames[(int) b];
        }
    }
}

namespace
{
    /** The sequencer element of every factory preset, in resource order. */
    std::vector<std::unique_ptr<juce::XmlElement>> allDocuments()
    {
        // Holds whole preset documents, from which sequencerOf picks the element. A failed parse
        // still leaves a null entry, so index i keeps matching expectedNames[i].
        std::vector<std::unique_ptr<juce::XmlElement>> documents;

        for (int i = 0; i < expectedNames.size(); ++i)
            documents.push_back (parseDocument (i));

        return documents;
    }

    // The reference points into the document, so the vector from allDocuments must outlive it. A
    // null document or a missing element yields a shared empty element, whose attributes read as
    // 0, false or empty text.
    const juce::XmlElement& sequencerOf (const std::unique_ptr<juce::XmlElement>& root)
    {
        static const juce::XmlElement none ("sequencer");
        const auto* s = root != nullptr ? root->getChildByName ("sequencer") : nullptr;
        return s != nullptr ? *s : none;
    }

    // Left steps are numbered from 0 and right steps from 64. Step 5 with "Bypassed" gives
    // stepsLeftBypassed5 on the left and stepsRightBypassed69 on the right.
    juce::String stepAttribute (bool left, const char* what, int step)
    {
        return juce::String ("steps") + (left ? "Left" : "Right") + what + juce::String (left ? step : 64 + step);
    }

    /** The left steps as the sequence plays them: its active range, over and over, for 64 steps. Presets of
        any length thus compare step by step as they line up in time, and steps outside the range (which
        nobody hears) do not count. */
    std::vector<double> playedLeftValues (const juce::XmlElement& s)
    {
        const auto start = s.getIntAttribute ("sequenceStart");
        // The end is inclusive. Raising it to at least the start keeps the length at 1 or more, so
        // the modulo below never divides by zero. A range from 4 to 7 has length 4 and yields
        // steps 4, 5, 6, 7, 4, 5 and so on.
        const auto end = juce::jmax (start, s.getIntAttribute ("sequenceEnd"));
        std::vector<double> values;

        for (int k = 0; k < 64; ++k)
            values.push_back (s.getDoubleAttribute (
                stepAttribute (true, "NormalizedCutoffFrequency", start + k % (end - start + 1))));

        return values;
    }

    /** Pearson correlation; nothing (NaN) when either series is constant. */
    double correlation (const std::vector<double>& a, const std::vector<double>& b)
    {
        // Both series must have the same length, since b is indexed by the size of a;
        // playedLeftValues gives 64 values for each preset.
        const auto n = (double) a.size();
        double ma = 0.0, mb = 0.0;

        for (size_t i = 0; i < a.size(); ++i)
        {
            ma += a[i] / n;
            mb += b[i] / n;
        }

        double ab = 0.0, aa = 0.0, bb = 0.0;

        for (size_t i = 0; i < a.size(); ++i)
        {
            ab += (a[i] - ma) * (b[i] - mb);
            aa += (a[i] - ma) * (a[i] - ma);
            bb += (b[i] - mb) * (b[i] - mb);
        }

        // The result ignores offset and scale: 0.2, 0.4 against 0.3, 0.7 gives 1, because both
        // only rise. A series with almost no variance would make the division meaningless, so it
        // returns NaN, which the caller has to test for.
        return aa < 1.0e-12 || bb < 1.0e-12 ? std::numeric_limits<double>::quiet_NaN() : ab / std::sqrt (aa * bb);
    }

    /** Everything of a preset that can be heard: the controls, the steps in use (the right ones only with
        separate channels) and, in draw mode, the curves. Editing aids (the lock-steps mode, the draw grid)
        and unused steps are left out. */
    juce::String soundSignature (const juce::XmlElement& s)
    {
        juce::String text;

        for (int i = 0; i < s.getNumAttributes(); ++i)
        {
            const auto name = s.getAttributeName (i);

            // Step attributes are skipped here because the loop below adds just those in use.
            // numSteps does not start with "steps" and therefore stays in, as do the range and the
            // mode switches.
            if (! name.startsWith ("steps") && name != "lockStep")
                text << name << "=" << s.getAttributeValue (i) << ";";
        }

        const auto steps = s.getIntAttribute ("numSteps");
        const auto stereo = s.getBoolAttribute ("stereoSequencerActive");

        // Runs over numSteps, not just the active range, so two presets that differ only in a step
        // outside the range still get different signatures. The commas keep neighbouring values
        // from running together.
        for (int channel = 0; channel < (stereo ? 2 : 1); ++channel)
            for (int i = 0; i < steps; ++i)
                for (const auto* what : { "NormalizedCutoffFrequency", "Bypassed", "Lock" })
                    text << s.getStringAttribute (stepAttribute (channel == 0, what, i)) << ",";

        // Curves count only in draw mode; a preset that stores curves without using them is not
        // made different by them. The single-line form without a header leaves just the curve's
        // own content.
        if (s.getBoolAttribute ("drawMode"))
            if (const auto* curves = s.getChildByName ("DrawCurves"))
                for (const auto* tag : { "Left", "Right" })
                    if (const auto* curve = curves->getChildByName (tag))
                        text << curve->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

        return text;
    }

    // Binary mode wins over flow mode: with both switched on the pattern still counts as gated.
    // Only flow without binary gives false.
    bool isGated (const juce::XmlElement& s)
    {
        return ! s.getBoolAttribute ("flowMode") || s.getBoolAttribute ("binaryMode");
    }

    /** Bypassed left steps in the active range. */
    int bypassedSteps (const juce::XmlElement& s)
    {
        int count = 0;

        // The end step is included, so a range from 0 to 15 checks 16 steps. Bypassed steps
        // outside the range are not counted.
        for (int i = s.getIntAttribute ("sequenceStart"); i <= s.getIntAttribute ("sequenceEnd"); ++i)
            count += s.getBoolAttribute (stepAttribute (true, "Bypassed", i)) ? 1 : 0;

        return count;
    }

    // Looks at all steps in use on the left channel, inside the active range or not.
    bool hasLockedStep (const juce::XmlElement& s)
    {
        for (int i = 0; i < s.getIntAttribute ("numSteps"); ++i)
            if (s.getBoolAttribute (stepAttribute (true, "Lock", i)))
                return true;

        return false;
    }

    bool channelsDiffer (const juce::XmlElement& s)
    {
        // With the stereo sequencer off, stored right steps have no effect on the answer, however
        // much they differ from the left.
        if (! s.getBoolAttribute ("stereoSequencerActive"))
            return false;

        for (int i = 0; i < s.getIntAttribute ("numSteps"); ++i)
            for (const auto* what : { "NormalizedCutoffFrequency", "Bypassed" })
                if (s.getStringAttribute (stepAttribute (true, what, i))
                    != s.getStringAttribute (stepAttribute (false, what, i)))
                    return true;

        return false;
    }
} // namespace

TEST_F (FactoryContentTest, NoTwoPresetsShareAStepPattern)
{
    const auto documents = allDocuments();

    for (size_t a = 0; a < documents.size(); ++a)
    {
        for (size_t b = a + 1; b < documents.size(); ++b)
        {
            const auto r = correlation (playedLeftValues (sequencerOf (documents[a])),
                                        playedLeftValues (sequencerOf (documents[b])));

            // A constant pattern has no shape to compare, so its pairs are skipped here;
            // NoTwoPresetsAreTheSameSound still covers them.
            if (! std::isnan (r))
            {
                // Only similar shapes fail. A mirrored pattern has a correlation near -1 and
                // passes.
                EXPECT_LT (r, 0.9) << expectedNames[(int) a] << " and " << expectedNames[(int) b];
            }
        }
    }
}

// An exact comparison that complements the correlation test: presets may have related or constant
// patterns as long as some audible setting or step differs. One equal pair is enough to fail, and
// both names are reported.
TEST_F (FactoryContentTest, NoTwoPresetsAreTheSameSound)
{
    const auto documents = allDocuments();
    std::vector<juce::String> signatures;

    for (const auto& d : documents)
        signatures.push_back (soundSignature (sequencerOf (d)));

    for (size_t a = 0; a < signatures.size(); ++a)
        for (size_t b = a + 1; b < signatures.size(); ++b)
            EXPECT_NE (signatures[a], signatures[b]) << expectedNames[(int) a] << " and " << expectedNames[(int) b];
}

TEST_F (FactoryContentTest, TheSetShowsEveryModeAndSwitch)
{
    const auto documents = allDocuments();

    // Pairs the text for the failure message with a test on one sequencer element.
    struct Feature
    {
        const char* what;
        std::function<bool (const juce::XmlElement&)> shownBy;
    };

    // Both helpers return a predicate that captures the attribute name as a bare pointer. They are
    // called with string literals, which live as long as the program; a pointer to a temporary
    // string would dangle.
    const auto flag = [] (const char* attribute)
    { return [attribute] (const juce::XmlElement& s) { return s.getBoolAttribute (attribute); }; };
    const auto value = [] (const char* attribute, int v)
    { return [attribute, v] (const juce::XmlElement& s) { return s.getIntAttribute (attribute) == v; }; };

    // The predicates overlap on purpose, so one preset can show several features. Triplets are
    // found by index parity: in stepDivisions the even indices from 2 up are 1/3, 1/6, 1/12, 1/24
    // and 1/48 of a bar, while index 0 is a whole bar and must be excluded.
    const std::vector<Feature> features {
        { "plain steps", [] (const juce::XmlElement& s)
          { return ! s.getBoolAttribute ("drawMode") && ! s.getBoolAttribute ("binaryMode"); } },
        { "draw mode", flag ("drawMode") },
        { "binary mode", flag ("binaryMode") },
        { "binary with bypassed steps",
          [] (const juce::XmlElement& s) { return s.getBoolAttribute ("binaryMode") && bypassedSteps (s) > 0; } },
        { "gated steps with bypassed steps", [] (const juce::XmlElement& s)
          { return ! s.getBoolAttribute ("binaryMode") && isGated (s) && bypassedSteps (s) > 0; } },
        { "flow", [] (const juce::XmlElement& s)
          { return s.getBoolAttribute ("flowMode") && ! s.getBoolAttribute ("binaryMode"); } },
        { "infinity", flag ("infinityActive") },
        { "disintegration", flag ("disActive") },
        { "grow", flag ("disGrowActive") },
        { "step locks", hasLockedStep },
        { "stereo with different left and right patterns", channelsDiffer },
        { "mono", [] (const juce::XmlElement& s) { return ! s.getBoolAttribute ("stereoSequencerActive"); } },
        { "drive stereo", [] (const juce::XmlElement& s)
          { return s.getBoolAttribute ("drive1Active") && s.getBoolAttribute ("drive1Stereo"); } },
        { "drive link", [] (const juce::XmlElement& s)
          { return s.getBoolAttribute ("drive1Active") && s.getBoolAttribute ("drive1Link"); } },
        { "filter before the effect", [] (const juce::XmlElement& s)
          { return s.getBoolAttribute ("drive1Active") && s.getBoolAttribute ("drive1Post"); } },
        { "effect before the filter", [] (const juce::XmlElement& s)
          { return s.getBoolAttribute ("drive1Active") && ! s.getBoolAttribute ("drive1Post"); } },
        { "density", [] (const juce::XmlElement& s)
          { return s.getBoolAttribute ("drive1Active") && s.getStringAttribute ("drive1Algorithm") == "density"; } },
        { "drive", [] (const juce::XmlElement& s)
          { return s.getBoolAttribute ("drive1Active") && s.getStringAttribute ("drive1Algorithm") == "pv1"; } },
        { "crush", [] (const juce::XmlElement& s)
          { return s.getBoolAttribute ("drive1Active") && s.getStringAttribute ("drive1Algorithm") == "fracture"; } },
        { "comb", [] (const juce::XmlElement& s)
          { return s.getBoolAttribute ("drive1Active") && s.getStringAttribute ("drive1Algorithm") == "comb"; } },
        { "lo-fi", [] (const juce::XmlElement& s)
          { return s.getBoolAttribute ("drive1Active") && s.getStringAttribute ("drive1Algorithm") == "lofi"; } },
        { "low pass", value ("filterType", 0) },
        { "band pass", value ("filterType", 1) },
        { "high pass", value ("filterType", 2) },
        { "backward", value ("motionActive", 1) },
        { "ping-pong", value ("motionActive", 2) },
        { "shuffle", [] (const juce::XmlElement& s) { return s.getDoubleAttribute ("shuffle") > 0.0; } },
        { "triplets", [] (const juce::XmlElement& s)
          { return s.getIntAttribute ("quantization") % 2 == 0 && s.getIntAttribute ("quantization") >= 2; } },
        { "a range inside the sequence",
          [] (const juce::XmlElement& s)
          {
              // Steps count from 0, so 16 steps with a range from 0 to 15 use the full sequence.
              // Starting at 4 or ending at 11 makes the range a part of it.
              return s.getIntAttribute ("sequenceStart") > 0
                     || s.getIntAttribute ("sequenceEnd") < s.getIntAttribute ("numSteps") - 1;
          } },
        { "remix", value ("randomMode", 1) },
        { "partly dry", [] (const juce::XmlElement& s) { return s.getDoubleAttribute ("dryWet") < 1.0; } },
    };

    for (const auto& feature : features)
    {
        // One preset is enough for a feature. The check below does not stop the loop, so a single
        // run lists all the features that are not shown.
        const auto shown = std::any_of (documents.begin(), documents.end(),
                                        [&] (const auto& d) { return feature.shownBy (sequencerOf (d)); });
        EXPECT_TRUE (shown) << "no preset shows " << feature.what;
    }
}

TEST_F (FactoryContentTest, RhythmicNamesHaveGatedPatternsWithBypassedSteps)
{
    const auto documents = allDocuments();

    for (int i = 0; i < expectedNames.size(); ++i)
    {
        const auto& name = expectedNames[i];

        // The match is case-sensitive and by part of the name. In the present list it picks
        // presets 002, 023, 039, 046 and 056; a new name with one of these words comes under the
        // rule without further changes.
        if (! (name.contains ("Rhythm") || name.contains ("Pulse") || name.contains ("Skipping")))
            continue;

        SCOPED_TRACE (name);
        const auto& s = sequencerOf (documents[(size_t) i]);
        EXPECT_TRUE (isGated (s));
        // Gating alone is not enough: at least one left step inside the active range must be
        // bypassed for the name to fit.
        EXPECT_GT (bypassedSteps (s), 0);
    }
}
