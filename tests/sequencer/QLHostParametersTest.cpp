/*
 * Checks the parameters a host sees: their fixed order and properties, their text in both
 * directions, and what a written value does to the sequencer. Values are normalised to 0..1, and
 * several parameters are views of the same sequencer state, so a write through one can show up in
 * another. Tests address parameters by position, so a change of order breaks far more than the
 * table check. Writes from the audio thread take a slower path: listeners hear of them only after
 * the sequencer's timer callback has run on the message thread.
 */
#include "core/QLExposedParameter.h"
#include "core/QLProcessor.h"
#include "sequencer/QLSequencer.h"

#include "QLBareProcessor.h"
#include "QLRealtimeCounter.h"
#include "QLTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <thread>
#include <vector>

namespace
{
    // JUCE's default step count, reported by parameters that have no step grid of their own.
    constexpr int cont = 0x7fffffff;
    constexpr float qnan = std::numeric_limits<float>::quiet_NaN();

    struct Row
    {
        const char* name;
        int steps;
        // Not derived from the step count: the frequency rows report 19981 steps and still are not
        // discrete.
        bool discrete;
        // Normalised, not in the parameter's own unit. Sequence Length covers 2 to 64, so
        // 0.2258064 is 14 / 62, which means 16 steps.
        float defaultValue;
        bool meta;
        bool automatable;
    };

    // The fixed host-visible table: index = position.
    const std::vector<Row> expectedTable {
        { "Dry Wet", 101, true, 1.0f, true, true },
        { "Shuffle", 101, true, 0.0f, true, true },
        { "Smoother", 101, true, 0.5f, true, true },
        { "Complexity", 101, true, 0.55f, true, true },
        { "Sequence Length", 63, true, 0.2258064f, true, true },
        { "Sequence Quantization", 12, true, 0.4545455f, true, true },
        { "Motion", 3, true, 0.0f, true, true },
        { "Infinity Steps", 16, true, 0.0f, true, true },
        { "Infinity Active", 2, true, 0.0f, true, true },
        { "Dis Enabled", 2, true, 0.0f, true, true },
        { "Dis Grow Enabled", 2, true, 0.0f, true, true },
        { "Dis Grow Steps", 64, true, 0.0f, true, true },
        { "Stereo Sequencers", 2, true, 1.0f, true, true },
        { "Lock Steps Active", 2, true, 0.0f, true, true },
        { "Bypass", 2, true, 0.0f, true, true },
        { "Min Frequency Filter", 19981, false, 0.0015014f, true, true },
        { "Max Frequency Filter", 19981, false, 0.0490966f, true, true },
        { "Resonance", 140, false, 0.4285714f, true, true },
        { "Drive1 Value", 101, false, 0.7f, true, true },
        { "Drive1 Wet", 101, false, 0.45f, true, true },
        { "Drive1 State", 2, true, 0.0f, true, true },
        { "Drive1 PrePost", 2, true, 1.0f, true, true },
        { "Drive1 Stereo", 2, true, 0.0f, true, true },
        { "Drive1 Link", 2, true, 0.0f, true, true },
        { "Drive2 Value", 101, false, 0.7f, false, false },
        { "Drive2 Wet", 101, false, 0.3f, false, false },
        { "Drive2 State", 2, true, 0.0f, false, false },
        { "Drive2 PrePost", 2, true, 1.0f, false, false },
        { "Drive2 Stereo", 2, true, 0.0f, false, false },
        { "Drive2 Link", 2, true, 0.0f, false, false },
        { "Filter Type", 3, true, 0.0f, true, true },
        { "Flow Mode", 2, true, 0.0f, true, true },
        { "Random Mode", 2, true, 0.0f, true, true },
        { "Sequencer Draw Mode", 2, true, 0.0f, true, true },
        { "Drive1 Algorithm", 5, true, 0.0f, true, true },
        { "Drive2 Algorithm", 5, true, 0.25f, false, false },
        { "Effect1 Comb Center", cont, false, 0.5f, false, true },
        { "Effect1 Comb Feedback", cont, false, 0.65f, false, true },
        { "Effect1 Lo-Fi Rate", cont, false, 0.65f, false, true },
        { "Effect1 Lo-Fi Tone", cont, false, 0.65f, false, true },
        { "Effect2 Comb Center", cont, false, 0.5f, false, false },
        { "Effect2 Comb Feedback", cont, false, 0.65f, false, false },
        { "Effect2 Lo-Fi Rate", cont, false, 0.65f, false, false },
        { "Effect2 Lo-Fi Tone", cont, false, 0.65f, false, false },
        { "Signal Chain Order", 6, true, 0.0f, true, true },
        { "Sequencer Binary Mode", 2, true, 0.0f, true, true },
        { "Sequencer Snake Mode", 2, true, 0.0f, true, true },
        { "Snake Pause", 2, true, 0.0f, true, true },
        { "Effect1 Loaded", 2, true, 1.0f, true, true },
        { "Effect2 Loaded", 2, true, 1.0f, false, false },
        { "Effect1 Density High Pass", cont, false, 0.0f, false, true },
        { "Effect1 Drive Tone", cont, false, 0.5f, false, true },
        { "Effect1 Crush Depth", cont, false, 0.7f, false, true },
        { "Effect2 Density High Pass", cont, false, 0.0f, false, false },
        { "Effect2 Drive Tone", cont, false, 0.5f, false, false },
        { "Effect2 Crush Depth", cont, false, 0.7f, false, false },
        { "Freeze", 2, true, 0.0f, true, true },
        { "Filter Position", cont, false, 0.3495548f, true, true },
        { "Filter Depth", cont, false, 0.4338182f, true, true },
    };

    /** Counts every listener call and remembers whether one arrived off the message thread. */
    struct CountingListener : QLSequencer::Listener
    {
        void count()
        {
            ++calls;
            // The flag is only ever raised, so one call from the wrong thread stays visible
            // however many correct ones follow.
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                offMessageThread = true;
        }

        void dryWetChanged (double) override { count(); }
        void flowModeChanged (bool) override { count(); }
        void numOfStepsChanged (juce::uint8) override { count(); }
        void randomModeChanged (QLRandomMode) override { count(); }
        void minFilterFrequencyChanged (float) override { count(); }
        void bypassChanged (bool) override { count(); }
        void disintegrationActiveChanged (bool) override { count(); }
        void infinityActiveChanged (bool) override { count(); }
        void lockStepsActiveChanged (bool) override { count(); }
        void quantizationChanged (juce::uint8, bool) override { count(); }
        void sequencePatternChanged() override { count(); }

        // Neither member is atomic. The threaded test resets the count before it starts its thread
        // and reads both members only after join().
        int calls = 0;
        bool offMessageThread = false;
    };

    // GoogleTest builds a new fixture for each test, so every test starts with a newly constructed
    // processor and changes to the model do not carry over.
    class HostParametersTest : public qltest::MessageThreadTest
    {
    protected:
        QLExposedParameter& parameter (int index)
        {
            // The index is the position in expectedTable and must be in range, and the parameter
            // there must be a QLExposedParameter, because the cast result is used unchecked.
            return *dynamic_cast<QLExposedParameter*> (processor.getParameters()[index]);
        }

        /** A host setting a value, bypassing the not-automatable guard. */
        void hostSet (int index, float v) { parameter (index).getDescriptor().setValue (v); }

        // A snapshot in index order, compared as a whole to show that a write to one parameter
        // moved no other.
        std::vector<float> allValues()
        {
            std::vector<float> values;
            for (auto* p : processor.getParameters())
                values.push_back (p->getValue());
            return values;
        }

        QLSequencer& sequencer() { return processor.getManager().getSequencer(); }

        qltest::BareProcessor processor;
    };
} // namespace

//==============================================================================
TEST_F (HostParametersTest, TheListMatchesTheFixedTableAndBypassIsTheHostsBypass)
{
    const auto& parameters = processor.getParameters();
    // ASSERT rather than EXPECT, because the loop indexes the table by parameter position and a
    // longer list would read past its end.
    ASSERT_EQ (parameters.size(), (int) expectedTable.size());

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = expectedTable[(size_t) i];
        auto* p = parameters[i];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (p->getParameterIndex(), i);
        // The limit of 4 characters must not shorten the name: "Dry Wet" is expected whole.
        EXPECT_EQ (p->getName (4), row.name);
        EXPECT_EQ (p->getNumSteps(), row.steps);
        EXPECT_EQ (p->isDiscrete(), row.discrete);
        // The table holds rounded decimals, such as 0.4545455 for 5 / 11, so an exact comparison
        // would fail.
        EXPECT_NEAR (p->getDefaultValue(), row.defaultValue, 1.0e-6);
        EXPECT_EQ (p->isMetaParameter(), row.meta);
        EXPECT_EQ (p->isAutomatable(), row.automatable);
    }

    ASSERT_NE (processor.getBypassParameter(), nullptr);
    // Compares pointers: the host's bypass has to be the very object at index 14, not a second
    // parameter with the same name.
    EXPECT_EQ (processor.getBypassParameter(), parameters[14]);
    EXPECT_EQ (processor.getBypassParameter()->getName (100), "Bypass");

    // The model's state at construction reads as each parameter's default, except the inert Effect2 Loaded.
    for (int i = 0; i < parameters.size(); ++i)
    {
        // Sequence Length, Sequence Quantization and the two filter frequencies are left out as
        // well, so nothing is checked here about their starting values.
        if (i != 49 && i != 4 && i != 5 && i != 15 && i != 16)
        {
            EXPECT_NEAR (parameters[i]->getValue(), parameters[i]->getDefaultValue(), 1.0e-6) << i;
        }
    }
}

TEST_F (HostParametersTest, ValueToText)
{
    struct Case
    {
        int index;
        float value;
        const char* text;
    };

    // Values map onto each parameter's own range first: length 0.5 is 2 + 62 * 0.5 = 33, resonance
    // 0.1 is 1 + 14 * 0.1 = 2.4, and algorithm 0.6 is 4 * 0.6 = 2.4, which selects entry 2,
    // "Crush". Filter Position is logarithmic, so 0.5 gives sqrt(20 * 20001) = 632.471 Hz, while
    // Min Frequency Filter is linear and gives 10010.5. Shuffle at 0.125 is an exact tie, 12.5,
    // and reads 12%. NaN has a fallback for each kind: "OFF" for a switch, the default for Effect1
    // Comb Center, the low end for Filter Position.
    const std::vector<Case> cases {
        { 0, 1.0f, "100%" },
        { 1, 0.125f, "12%" },
        { 1, 0.145f, "14%" },
        { 1, 0.555f, "56%" },
        { 4, 0.5f, "33" },
        { 4, 0.0f, "2" },
        { 4, 1.0f, "64" },
        { 5, 5.0f / 11.0f, "1/8" },
        { 5, 1.0f, "1/64" },
        { 6, 0.5f, "BACKWARD" },
        { 6, 1.0f, "PING-PONG" },
        { 7, 1.0f, "16" },
        { 8, 0.5f, "ON" },
        { 8, 0.49f, "OFF" },
        { 8, qnan, "OFF" },
        { 11, 1.0f, "64" },
        { 12, 0.0f, "MONO" },
        { 12, 1.0f, "STEREO" },
        { 15, 0.5f, "10010.5 HZ" },
        { 15, 0.0f, "20 HZ" },
        { 15, 1.0f, "20001 HZ" },
        { 17, 0.5f, "8" },
        { 17, 0.1f, "2.4" },
        { 18, 0.7f, "70" },
        { 21, 0.0f, "PRE" },
        { 21, 1.0f, "POST" },
        { 30, 0.5f, "BP" },
        { 31, 1.0f, "Flow" },
        { 32, 1.0f, "Remix" },
        { 33, 1.0f, "Draw" },
        { 33, 0.0f, "Steps" },
        { 34, 0.6f, "Crush" },
        { 34, qnan, "Density" },
        { 35, 1.0f, "Lo-Fi" },
        { 36, 0.5f, "379.47 Hz" },
        { 37, 0.65f, "28.10%" },
        { 37, 0.0f, "-72.00%" },
        { 38, 0.65f, "8124.55 Hz" },
        { 39, 0.7f, "70.00%" },
        { 36, qnan, "379.47 Hz" },
        { 44, 0.6f, "Filter > Effect" },
        { 44, 0.4f, "Effect > Filter" },
        { 44, qnan, "Filter > Effect" },
        { 45, 1.0f, "Binary" },
        { 46, 0.0f, "Off" },
        { 47, 1.0f, "Paused" },
        { 49, 1.0f, "Loaded" },
        { 48, 0.0f, "None" },
        { 57, 0.0f, "20.000 Hz" },
        { 57, 0.3495548f, "223.719 Hz" },
        { 57, 0.5f, "632.471 Hz" },
        { 57, 1.0f, "20001.000 Hz" },
        { 57, qnan, "20.000 Hz" },
        { 58, 0.4338182f, "43.38%" },
    };

    // The length limit of 2 is passed on purpose with longer expected texts, so text must come
    // back whole whatever limit the host gives.
    for (const auto& c : cases)
        EXPECT_EQ (parameter (c.index).getText (c.value, 2), juce::String (c.text)) << c.index << " " << c.value;
}

TEST_F (HostParametersTest, TextToValue)
{
    struct Case
    {
        int index;
        const char* text;
        float value;
    };

    // Numbers are converted back through the range and clamped: "40" is (40 - 2) / 62, "16.7"
    // keeps its fraction, and "250" percent stops at 1. A "k" multiplies by 1000, so "1k" is (1000
    // - 20) / 19981. Unknown words give 0, and matching ignores case but differs by parameter: "
    // stereo" is trimmed, " Draw" is not. "Effect>Filter" without its spaces matches nothing. Bad
    // numbers differ too: "nan" gives 0.5 for Effect1 Comb Center and 0 for Filter Position, and
    // "inf" gives 0 for Min Frequency Filter but 1 for Filter Position.
    const std::vector<Case> cases {
        { 1, "12.5%", 0.125f },
        { 1, "-3", 0.0f },
        { 1, "250", 1.0f },
        { 1, "nan", 0.0f },
        { 1, "", 0.0f },
        { 4, "40", 38.0f / 62.0f },
        { 4, "16.7", 14.7f / 62.0f },
        { 4, "nan", 0.0f },
        { 5, " 1/16 ", 7.0f / 11.0f },
        { 5, "1/5", 0.0f },
        { 6, "backward", 0.5f },
        { 6, "Backwards", 0.0f },
        { 8, "ON", 1.0f },
        { 8, " on ", 1.0f },
        { 8, "1", 1.0f },
        { 8, "0.5", 1.0f },
        { 8, "7", 1.0f },
        { 8, "OFF", 0.0f },
        { 8, "no", 0.0f },
        { 8, "0.2", 0.0f },
        { 12, " stereo", 1.0f },
        { 12, "MONO", 0.0f },
        { 15, "1k", 980.0f / 19981.0f },
        { 15, "2.5 kHz", 2480.0f / 19981.0f },
        { 15, "12345.678", (12345.7f - 20.0f) / 19981.0f },
        { 15, "5", 0.0f },
        { 15, "inf", 0.0f },
        { 15, "nan", 0.0f },
        { 17, "8.4", 0.5285714f },
        { 17, "nan", 0.0f },
        { 21, "post", 1.0f },
        { 30, "HP", 1.0f },
        { 31, "flow", 1.0f },
        { 32, "remix", 1.0f },
        { 33, "draw", 1.0f },
        { 33, " Draw", 0.0f },
        { 33, "Steps", 0.0f },
        { 46, "snake", 1.0f },
        { 46, "On", 0.0f },
        { 34, "lo-fi", 1.0f },
        { 34, "None", 0.0f },
        { 34, "drive", 0.25f },
        { 36, "3.2k", 1.0f },
        { 36, "20", 0.0f },
        { 36, "nan", 0.5f },
        { 36, "379.47 Hz", 0.5f },
        { 37, "0", 72.0f / 154.0f },
        { 38, "48K", 1.0f },
        { 52, "70%", 0.7f },
        { 44, "Effect > Filter", 0.4f },
        { 44, "fx2 > fx1 > filter", 1.0f },
        { 44, "FX2 > Filter > FX1", 0.6f },
        { 44, "Effect>Filter", 0.0f },
        { 47, "paused", 1.0f },
        { 48, "Loaded", 1.0f },
        { 48, "yes", 0.0f },
        { 57, "223.719 Hz", 0.3495548f },
        { 57, "nan", 0.0f },
        { 57, "inf", 1.0f },
        { 57, "-inf", 0.0f },
        { 57, "20k", 0.99999276f },
        { 58, "43.38%", 0.4338f },
    };

    // On the linear 19981 Hz range this tolerance is about 0.2 Hz, so the frequency cases check
    // the parsing and scaling rather than the last decimal.
    for (const auto& c : cases)
        EXPECT_NEAR (parameter (c.index).getValueForText (c.text), c.value, 1.0e-5) << c.index << " '" << c.text << "'";
}

TEST_F (HostParametersTest, TextRoundTripsForEveryParameter)
{
    // A value shown and typed back shows the same text again.
    const std::vector<float> values { 0.0f, 0.1f, 0.25f, 0.3f, 0.5f, 0.65f, 0.8f, 1.0f };

    for (int i = 0; i < processor.getParameters().size(); ++i)
    {
        auto& p = parameter (i);

        for (const auto v : values)
        {
            const auto text = p.getText (v, 100);
            // Texts are compared, not values, because showing a value rounds it. Sequence Length
            // at 0.1 is 8.2 and reads "8"; typed back that is 6 / 62, about 0.097, which reads "8"
            // again.
            EXPECT_EQ (p.getText (p.getValueForText (text), 100), text) << p.getName (100) << " at " << v;
        }
    }
}

TEST_F (HostParametersTest, TextsIgnoreTheProcessLocale)
{
    struct CommaDecimal : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        // With this separator and groups of three, a stream using the global locale would write
        // 10010.5 as "10.010,5", so both the decimal point and the grouping are put to the test.
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

    // The locale owns the new facet and deletes it along with the last locale that refers to it,
    // so there is no delete here.
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaDecimal));

    EXPECT_EQ (parameter (36).getText (0.5f, 10), "379.47 Hz");
    EXPECT_EQ (parameter (15).getText (0.5f, 10), "10010.5 HZ");
    EXPECT_EQ (parameter (57).getText (0.5f, 10), "632.471 Hz");
    EXPECT_NEAR (parameter (1).getValueForText ("12.5%"), 0.125f, 1.0e-7);
    EXPECT_NEAR (parameter (15).getValueForText ("2.5k"), 2480.0f / 19981.0f, 1.0e-7);

    // The global locale belongs to the whole process and would leak into later tests. The checks
    // above are EXPECT, which carries on after a failure, so this line is still reached.
    std::locale::global (previous);
}

//==============================================================================
TEST_F (HostParametersTest, HostValuesReachTheModel)
{
    auto& s = sequencer();

    hostSet (4, 0.5f);
    EXPECT_EQ (s.getNumSteps(), 33);
    // Twelve choices are spread over 0..1 in steps of 1/11, so 7/11 is choice 7.
    hostSet (5, 7.0f / 11.0f);
    EXPECT_EQ (s.getQuantization(), 7);
    hostSet (17, 0.5f);
    EXPECT_FLOAT_EQ (s.getFilterResonance(), 8.0f);
    hostSet (34, 0.6f);
    EXPECT_EQ (s.getDriveAlgorithm(), 2);
    EXPECT_TRUE (s.isEffectLoaded (0)); // the host selects without loading or unloading
    hostSet (32, 1.0f);
    EXPECT_EQ (s.getRandomMode(), QLRandomMode::remix);
    // Index 38 is the third of the Effect1 controls that start at 36, hence slot 0, control 2.
    hostSet (38, 0.25f);
    EXPECT_FLOAT_EQ (s.getEffectControl (0, 2), 0.25f);

    // Drive1 PrePost rewrites the chain order only when it changes the side of slot 1.
    struct PrePost
    {
        int order;
        float value;
        int expected;
    };

    // Value 1 is POST and 0 is PRE. Order 3 puts slot 1 after the filter already, so POST leaves
    // it at 3 while PRE turns it into 2. Each case sets its order again because the one before may
    // have rewritten it.
    for (const auto& c : { PrePost { 4, 1.0f, 0 }, PrePost { 3, 0.0f, 2 }, PrePost { 3, 1.0f, 3 } })
    {
        s.setSignalChainOrder (c.order, true);
        hostSet (21, c.value);
        EXPECT_EQ (s.getSignalChainOrder(), c.expected) << c.order;
    }

    // Mode switches: on replaces whichever mode is active; off while another mode is active does nothing.
    s.setSequencerMode (QLSequencer::Mode::snake);
    hostSet (33, 1.0f);
    EXPECT_EQ (s.getMode(), QLSequencer::Mode::draw);
    // The mode switches are views of one mode, so Snake Mode reads off as soon as draw takes over.
    EXPECT_EQ (parameter (46).getValue(), 0.0f);
    hostSet (45, 0.0f);
    EXPECT_EQ (s.getMode(), QLSequencer::Mode::draw);
    // Switching off the mode that is active falls back to steps, unlike the Binary switch above,
    // which was not the active one.
    hostSet (33, 0.0f);
    EXPECT_EQ (s.getMode(), QLSequencer::Mode::steps);
}

TEST_F (HostParametersTest, FilterRangeViews)
{
    auto& s = sequencer();
    const auto range = [&s] { return std::make_pair (s.getMinFilterFrequency(), s.getMaxFilterFrequency()); };
    using R = std::pair<float, float>;

    // Four parameters edit this one pair: 15 and 16 set the edges, 57 the centre and 58 the width,
    // the last two on a logarithmic scale. For 50 to 1001 Hz the centre is sqrt(50 * 1001) =
    // 223.719 Hz and the width ln(1001 / 50) / ln(20001 / 20) = 0.4338. The range is set again
    // before most cases because each write changes it.
    s.setFilterFrequencyRange (50.0f, 1001.0f);
    hostSet (15, 1.0f);
    EXPECT_EQ (range(), R (1001.0f, 1001.0f)); // the minimum stops at the maximum

    s.setFilterFrequencyRange (50.0f, 1001.0f);
    hostSet (16, 0.0f);
    EXPECT_EQ (range(), R (50.0f, 50.0f));

    s.setFilterFrequencyRange (50.0f, 1001.0f);
    hostSet (57, 1.0f);
    EXPECT_EQ (range(), R (20001.0f, 20001.0f)); // the width shrinks to fit

    s.setFilterFrequencyRange (50.0f, 1001.0f);
    // Writing back the value just read must leave both edges exactly as they were, with no drift
    // from the trip through the logarithm.
    hostSet (57, parameter (57).getValue());
    EXPECT_EQ (range(), R (50.0f, 1001.0f));

    // Full width fits only around the middle of the scale, so here the centre gives way; around
    // 223.719 Hz the lower edge would fall below 20 Hz.
    hostSet (58, 1.0f);
    EXPECT_EQ (range(), R (20.0f, 20001.0f));

    s.setFilterFrequencyRange (50.0f, 1001.0f);
    const auto centre = parameter (57).getValue();
    // Width 0 brings both edges together at the centre, which must stay where it was. Compare the
    // edge parameters, which stop at the other edge instead.
    hostSet (58, 0.0f);
    EXPECT_FLOAT_EQ (range().first, range().second);
    EXPECT_NEAR (parameter (57).getValue(), centre, 1.0e-5);

    // A collapsed range moves whole.
    hostSet (57, 0.5f);
    EXPECT_FLOAT_EQ (range().first, range().second);
    EXPECT_NEAR (range().first, 632.471f, 0.01f);
}

TEST_F (HostParametersTest, GettersStayInsideZeroToOne)
{
    auto& s = sequencer();
    // These setters go straight to the model, past the host's 0..1 range, so the readings have to
    // stay in bounds whatever was passed in.
    s.setFilterDryWet (1.7);
    s.setSmooth (std::numeric_limits<double>::quiet_NaN());
    s.setShuffle (-0.5);
    s.setFilterResonance (40.0f);
    s.setFilterType (9);
    s.setQuantization (30);
    s.setMotion (7);

    for (auto* p : processor.getParameters())
    {
        const auto v = p->getValue();
        // A NaN fails both comparisons, so this catches it along with values out of range.
        EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << p->getName (100) << " " << v;
    }

    EXPECT_EQ (parameter (0).getValue(), 1.0f);
    EXPECT_EQ (parameter (1).getValue(), 0.0f);
    EXPECT_EQ (parameter (17).getValue(), 1.0f);

    // Clamping cannot settle a NaN, so the reading needs a fallback of its own.
    s.setFilterDryWet (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (parameter (0).getValue(), 1.0f); // the default
}

TEST_F (HostParametersTest, TheFifteenInertParametersChangeNothing)
{
    const auto before = allValues();

    // The rows marked not automatable in expectedTable are 24 to 29, 35, 40 to 43, 49 and 53 to
    // 55, fifteen in all.
    for (const auto index : QLProcessor::notAutomatableParameterIndices)
    {
        for (const auto v : { 0.0f, 0.37f, 1.0f })
        {
            // Two routes are tried: the parameter's own setter, then its descriptor directly. The
            // values cover both ends and a point between them.
            parameter (index).setValue (v);
            hostSet (index, v); // even past the automation guard
        }
    }

    // All parameters are compared, not just the inert ones, so a Drive2 write that reached a
    // Drive1 value would show here.
    EXPECT_EQ (allValues(), before);
    // The reading stays 0 although the table's default is 1. The text below depends on the value
    // passed in, not on this reading.
    EXPECT_EQ (parameter (49).getValue(), 0.0f);
    EXPECT_EQ (parameter (49).getText (1.0f, 10), "Loaded");
}

TEST_F (HostParametersTest, AHostOnTheAudioThreadTakesNoLockAndNotifiesNoListener)
{
    auto& s = sequencer();
    CountingListener listener;
    s.addListener (&listener);
    // Delivers notifications still queued from before, so that they are not counted once the total
    // is reset.
    qltest::pumpMessages (20);
    listener.calls = 0;

    std::vector<float> targets;
    // Picks the end away from the current value, so every write asks for a real change. The list
    // is filled before the thread starts, which keeps its allocations out of the count.
    for (auto* p : processor.getParameters())
        targets.push_back (p->getValue() >= 0.5f ? 0.0f : 1.0f);

    std::thread audio (
        [&]
        {
            ++processBlockDepth;
            {
                // The inner scope ends the counter before the depth is lowered, so its whole life
                // lies between the two changes.
                const qltest::RealtimeCounter counter;
                const auto& parameters = processor.getParameters();

                for (int i = 0; i < parameters.size(); ++i)
                    parameters[i]->setValue (targets[(size_t) i]);

                // Reads are counted as well as writes, since a host may ask for values on the same
                // thread.
                for (auto* p : parameters)
                    (void) p->getValue();

                EXPECT_EQ (counter.locks(), 0);
                EXPECT_EQ (counter.allocations(), 0);
            }
            --processBlockDepth;
        });
    audio.join();

    // No messages have been pumped since the writes, so a call counted here would have come
    // directly out of setValue().
    EXPECT_EQ (listener.calls, 0);

    // The sequencer's timer completes the deferred changes on the message thread.
    s.timerCallback();
    qltest::pumpMessages (50);
    EXPECT_GT (listener.calls, 0);
    EXPECT_FALSE (listener.offMessageThread);
    EXPECT_EQ (s.getNumSteps(), 64);
    // Indices 9 and 10 were both asked to switch on; the check accepts either one being active
    // afterwards.
    EXPECT_TRUE (s.isDisintegrationActive() || s.isDisGrowActive());
    EXPECT_TRUE (s.isFlowMode());
    EXPECT_EQ (s.getRandomMode(), QLRandomMode::remix);

    // The listener is a local while the processor belongs to the fixture and outlives it, so it
    // has to be unregistered before the test returns.
    s.removeListener (&listener);
}
