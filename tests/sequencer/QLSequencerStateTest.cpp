/*
 * Checks how the sequencer's state is written to XML and read back, including old, malformed and
 * out-of-range input. The usual path is to edit the fixture's sequencer, save it to an element,
 * load that element into the same or a fresh sequencer, and compare getters or the whole saved
 * text. A load replaces what was there, so tests first move values away from the defaults to
 * expose anything left behind. Some loads and edits run on a second thread, where notices and
 * complexity changes wait for the message thread or the timer. The last test also renders audio,
 * to show that the values read back are the ones heard.
 */
#include "QLSequencerTestRig.h"

#include "QLBareProcessor.h"
#include "QLTestSupport.h"
#include "dsp/QLDriveProcessor.h"
#include "ui/draw/QLDrawPluckShape.h"

#include <functional>
#include <memory>
#include <thread>

namespace
{
    // Counts with a plain int, which is enough because a load on another thread queues its notice
    // for the message thread and does not call the listener directly.
    struct PatternListener : QLSequencer::Listener
    {
        void sequencePatternChanged() override { ++patternChanges; }
        int patternChanges = 0;
    };

    // GoogleTest builds a new fixture for each test, so a test starts with an untouched processor.
    // Inside a test the sequencer keeps its state from one load to the next.
    class SequencerStateTest : public qltest::MessageThreadTest
    {
    protected:
        QLSequencer& sequencer() { return processor.getManager().getSequencer(); }

        // Starts from an empty element, so what it returns comes from this save alone. Tests about
        // saving over existing content call saveStateToXml themselves.
        std::unique_ptr<juce::XmlElement> save()
        {
            auto e = std::make_unique<juce::XmlElement> ("sequencer");
            sequencer().saveStateToXml (e.get());
            return e;
        }

        void load (const juce::String& xml)
        {
            const auto e = juce::parseXML (xml);
            // A failed assert in a helper returns from the helper, not from the test. The calling
            // test would go on with the state it had before.
            ASSERT_NE (e, nullptr) << xml;
            sequencer().loadStateFromXml (e.get());
        }

        /** Moves many values away from their defaults. */
        void editEverything()
        {
            auto& s = sequencer();
            s.setQuantization (3);
            // The step count has to be raised before the range is set further down. With the
            // default 16 steps the range 3 to 20 would be clamped to 3 to 15.
            s.setNumOfSteps (24, false, true);
            s.setShuffle (0.3);
            s.setSmooth (0.2);
            s.setFilterDryWet (0.6);
            s.setLockStepsActive (true);
            s.setFilterFrequencyRange (120.0f, 5000.0f);
            s.setFilterResonance (3.5f);
            s.setFilterType (2);
            s.setDriveValue (0.33f);
            s.setDriveMix (0.8f);
            s.setDriveActive (true);
            s.setSignalChainOrder (4);
            s.setDriveLink (true);
            s.setDriveAlgorithm (0, QLDriveAlgorithm::comb);
            for (int c = 0; c < QLSequencer::numEffectControls; ++c)
                s.setEffectControl (0, c, 0.1f * (float) (c + 1));
            s.setDriveStereo (false);
            s.setInfinityActive (true);
            s.setInfinitySteps (7);
            s.setDisGrowActive (true);
            s.setDisGrowStepsSize (9);
            s.setStereoSequencerActive (false);
            s.setMotion (2);
            s.setFlowMode (true);
            s.setComplexity (0.3, false, false);
            s.setRandomMode (QLRandomMode::remix);
            s.setBypass (true);
            s.setSequenceRange ({ 3, 20 });

            auto pattern = s.getStepPatternState();
            for (int i = 0; i < QLSequencer::maxSteps; ++i)
            {
                // The two sides use different divisors and slopes, so mixing up left and right, or
                // the lock and bypass flags, changes the saved text. The values stay inside 0 to
                // 1: the left side ends at 0.013 * 63 = 0.819, the right at 1 - 0.011 * 63 =
                // 0.307.
                pattern.left[(size_t) i] = { i % 5 == 0, i % 3 == 0, 0.013 * i };
                pattern.right[(size_t) i] = { i % 7 == 0, i % 2 == 0, 1.0 - 0.011 * i };
            }
            s.restoreStepPatternState (pattern);

            auto curves = s.getDrawCurves();
            curves.left.numPoints = 3;
            curves.left.points[1] = { 0.4f, 0.9f, -0.5f };
            curves.left.points[2] = { 0.8f, 0.1f, 0.25f };
            curves.gridX = 12;
            curves.snapY = false;
            s.setDrawCurves (curves);
            s.setSequencerMode (QLSequencer::Mode::draw);
        }

        // As a member of the derived fixture, the processor is built after the message-thread base
        // and destroyed before it.
        qltest::BareProcessor processor;
    };
} // namespace

TEST_F (SequencerStateTest, EmptyElementLoadsTheDefaults)
{
    // Without these edits the test would also pass if a missing attribute simply left the current
    // value in place.
    editEverything();
    // Freeze is not part of editEverything, so it is switched on here to show that a load ends it.
    sequencer().setFreeze (true);
    load ("<sequencer/>");

    auto& s = sequencer();
    EXPECT_EQ (s.getQuantization(), 5);
    EXPECT_EQ (s.getNumSteps(), 16);
    EXPECT_EQ (s.getSequenceRange(), juce::Range<unsigned char> (0, 15));
    EXPECT_EQ (s.getShuffle(), 0.0);
    EXPECT_EQ (s.getSmooth(), 0.5);
    EXPECT_EQ (s.getDryWet(), 1.0);
    EXPECT_FALSE (s.isLockStepsActive());
    EXPECT_EQ (s.getMinFilterFrequency(), 50.0f);
    EXPECT_EQ (s.getMaxFilterFrequency(), 1001.0f);
    EXPECT_EQ (s.getFilterResonance(), 7.0f);
    EXPECT_EQ (s.getFilterType(), 0);
    EXPECT_EQ (s.getDriveValue(), 0.7f);
    EXPECT_EQ (s.getDriveMix(), 0.45f);
    EXPECT_FALSE (s.isDriveActive());
    EXPECT_FALSE (s.isDriveLink());
    EXPECT_TRUE (s.isDriveStereo());
    EXPECT_EQ (s.getSignalChainOrder(), 0);
    EXPECT_EQ (s.getDriveAlgorithm(), 0);
    EXPECT_TRUE (s.isEffectLoaded (0));
    for (int c = 0; c < QLSequencer::numEffectControls; ++c)
        EXPECT_EQ (s.getEffectControl (0, c), QLSequencer::effectControlDefaults[(size_t) c]) << c;
    EXPECT_FALSE (s.isInfinityActive());
    EXPECT_EQ (s.getInfinitySteps(), 1);
    EXPECT_FALSE (s.isDisintegrationActive());
    EXPECT_FALSE (s.isDisGrowActive());
    EXPECT_EQ (s.getDisGrowSteps(), 32);
    EXPECT_TRUE (s.isStereoSequencerActive());
    EXPECT_EQ (s.getMotion(), 0);
    EXPECT_FALSE (s.isFlowMode());
    EXPECT_EQ (s.getMode(), QLSequencer::Mode::steps);
    EXPECT_FALSE (s.isSnakePaused());
    EXPECT_EQ (s.getComplexity(), (double) 0.55f);
    EXPECT_EQ (s.getRandomMode(), QLRandomMode::random);
    EXPECT_FALSE (s.isBypassed());
    EXPECT_FALSE (s.isFrozen());

    for (int i = 0; i < QLSequencer::maxSteps; ++i)
    {
        // The fields are lock, bypass and cutoff. A missing cutoff loads as the middle value 0.5.
        const QLSequencer::Step expected { false, false, 0.5 };
        EXPECT_EQ (s.getStep (true, i), expected) << i;
        EXPECT_EQ (s.getStep (false, i), expected) << i;
    }

    const auto curves = s.getDrawCurves();
    const auto pluck = QLDraw::makePluck4Shape();
    for (const auto* shape : { &curves.left, &curves.right, &curves.sourceLeft, &curves.sourceRight })
    {
        EXPECT_EQ (shape->numPoints, pluck.numPoints);
        EXPECT_EQ (shape->length, 16);
        // The comparison stops at numPoints. Entries beyond it are unused and may differ from
        // those of a newly made shape.
        for (int p = 0; p < pluck.numPoints; ++p)
            EXPECT_EQ (shape->points[(size_t) p], pluck.points[(size_t) p]);
    }
}

TEST_F (SequencerStateTest, SavedElementRestoresIntoAFreshSequencerAndSavesTheSame)
{
    editEverything();
    // The mode is draw at this point, so this also shows that the pause flag is saved outside
    // snake mode.
    sequencer().setSnakePaused (true);
    const auto first = save()->toString();

    qltest::BareProcessor fresh;
    PatternListener listener;
    fresh.getManager().getSequencer().addListener (&listener);
    // Going through text, and not handing over the element itself, puts number formatting and
    // parsing into the round trip.
    const auto parsed = juce::parseXML (first);
    fresh.getManager().getSequencer().loadStateFromXml (parsed.get());
    fresh.getManager().getSequencer().removeListener (&listener);

    juce::XmlElement again ("sequencer");
    fresh.getManager().getSequencer().saveStateToXml (&again);
    // Comparing the whole text also covers the order of the attributes and values that have no
    // check of their own below.
    EXPECT_EQ (again.toString(), first);
    // The many steps of one load end in a single notice.
    EXPECT_EQ (listener.patternChanges, 1);

    auto& s = fresh.getManager().getSequencer();
    EXPECT_EQ (s.getMode(), QLSequencer::Mode::draw);
    EXPECT_TRUE (s.isSnakePaused());
    // Worked from editEverything: 63 divides by 7, so the lock is set; 63 is odd, so bypass is
    // not. The cutoff is compared exactly, which needs the stored text to keep all the digits of
    // the double.
    EXPECT_EQ (s.getStep (false, 63), (QLSequencer::Step { true, false, 1.0 - 0.011 * 63 }));
    EXPECT_EQ (s.getStep (true, 7).normalizedCutoff, 0.013 * 7);
    EXPECT_TRUE (s.getDrawCurves().sourceValid);
    EXPECT_EQ (s.getDrawCurves().left.numPoints, 3);
    EXPECT_EQ (s.getDrawCurves().left.points[1], (QLDraw::Point { 0.4f, 0.9f, -0.5f }));
}

TEST_F (SequencerStateTest, DoublesAreStoredExactly)
{
    // The fixed seed makes a failure repeatable.
    juce::Random random (3);

    for (int i = 0; i < 60000; ++i)
    {
        // The scales cycle with the index, so the numbers run from far below 1 to about 1e12 and
        // cover both plain and very small or large magnitudes.
        static constexpr double scales[] { 1.0, 0.1, 0.011, 1.0e-3, 1.0e-7, 1.0e5, 1.0e12 };
        const auto v = (random.nextBool() ? 1.0 : -1.0) * random.nextDouble() * scales[(size_t) i % 7];
        const auto text = QLSequencer::doubleToStateText (v);
        juce::XmlElement e ("e");
        e.setAttribute ("v", text);
        ASSERT_EQ (e.getDoubleAttribute ("v"), v) << text;
    }

    // Whole numbers keep their ".0", and a value that needs 16 significant digits gets them. Since
    // saved states are compared as text, a change of format breaks more than the reading.
    EXPECT_EQ (QLSequencer::doubleToStateText (1.0), juce::String ("1.0"));
    EXPECT_EQ (QLSequencer::doubleToStateText (0.0), juce::String ("0.0"));
    EXPECT_EQ (QLSequencer::doubleToStateText (0.05953532301355154), juce::String ("0.05953532301355154"));
}

TEST_F (SequencerStateTest, WriterFollowsTheStoredForms)
{
    const auto e = save();

    // These are the floats 0.7f and 0.45f widened to double. They are written with as many digits
    // as it takes to read back the same double, so the lengths differ.
    EXPECT_EQ (e->getStringAttribute ("drive1Value"), juce::String ("0.699999988079071"));
    EXPECT_EQ (e->getStringAttribute ("drive1Mix"), juce::String ("0.44999998807907104"));
    EXPECT_EQ (e->getStringAttribute ("drive1Algorithm"), juce::String ("density"));
    EXPECT_EQ (e->getStringAttribute ("drive1Post"), juce::String ("1"));
    // Left steps are numbered 0 to 63 and right steps 64 to 127. The first right step is therefore
    // stored under 64, and a right attribute numbered 0 must not appear.
    EXPECT_TRUE (e->hasAttribute ("stepsLeftLock0"));
    EXPECT_TRUE (e->hasAttribute ("stepsRightNormalizedCutoffFrequency64"));
    EXPECT_TRUE (e->hasAttribute ("stepsRightBypassed127"));
    EXPECT_FALSE (e->hasAttribute ("stepsRightLock0"));
    EXPECT_EQ (e->getAttributeName (0), juce::String ("quantization"));
    EXPECT_EQ (e->getAttributeName (e->getNumAttributes() - 1), juce::String ("stepsRightBypassed127"));

    ASSERT_NE (e->getChildByName ("Snake"), nullptr);
    EXPECT_EQ (e->getChildByName ("Snake")->getStringAttribute ("version"), juce::String ("1"));
    const auto* draw = e->getChildByName ("DrawCurves");
    ASSERT_NE (draw, nullptr);
    EXPECT_EQ (draw->getStringAttribute ("version"), juce::String ("3"));
    // One child for each of the two drawn curves and their two sources. Inside a curve, a point
    // has its own child element.
    EXPECT_EQ (draw->getNumChildElements(), 4);
    EXPECT_EQ (draw->getChildByName ("Left")->getNumChildElements(), QLDraw::makePluck4Shape().numPoints);

    // Saving onto an element that already holds curves replaces them.
    sequencer().saveStateToXml (e.get());
    int drawChildren = 0;
    // JUCE's hasTagName ignores case, so the lower-case name also counts DrawCurves.
    for (auto* child : e->getChildIterator())
        drawChildren += child->hasTagName ("drawcurves") ? 1 : 0;
    EXPECT_EQ (drawChildren, 1);
}

TEST_F (SequencerStateTest, LegacyAndMalformedValuesLoadAsOlderStatesExpect)
{
    // One row is a piece of XML and the check to run after loading it. The attributes are the only
    // ones in the element, so values not named in a row load as their defaults.
    struct Case
    {
        const char* attributes;
        std::function<void (QLSequencer&)> check;
    };

    // Without a usable signalChainOrder the two post flags pick the order: 0 and 1 give 2, 1 and 0
    // give 3, 0 and 0 give 4. A missing drive2Post counts as 1, so the row with the invalid order
    // 9 also ends at 2. The step count keeps its low 8 bits, 300 - 256 = 44, while infinitySteps
    // is clamped to 1 to 16. A sequence end before the start is raised to the start, which gives
    // 10 to 10.
    const Case cases[] {
        { R"(drive1Post="0" drive2Post="1")", [] (QLSequencer& s) { EXPECT_EQ (s.getSignalChainOrder(), 2); } },
        { R"(drive1Post="0" drive2Post="0")", [] (QLSequencer& s) { EXPECT_EQ (s.getSignalChainOrder(), 4); } },
        { R"(drive1Post="1" drive2Post="0")", [] (QLSequencer& s) { EXPECT_EQ (s.getSignalChainOrder(), 3); } },
        { R"(drive1Post="0" signalChainOrder="9")", [] (QLSequencer& s) { EXPECT_EQ (s.getSignalChainOrder(), 2); } },
        { R"(drive1Algorithm="commutator")", [] (QLSequencer& s) { EXPECT_EQ (s.getDriveAlgorithm(), 1); } },
        { R"(drive1Algorithm="edge")", [] (QLSequencer& s) { EXPECT_EQ (s.getDriveAlgorithm(), 2); } },
        { R"(drive1Algorithm="ring")", [] (QLSequencer& s) { EXPECT_EQ (s.getDriveAlgorithm(), 4); } },
        { R"(drive1Algorithm="Density")", [] (QLSequencer& s) { EXPECT_EQ (s.getDriveAlgorithm(), 0); } },
        { R"(drive1Algorithm="none" effect1Loaded="0")",
          [] (QLSequencer& s)
          {
              EXPECT_FALSE (s.isEffectLoaded (0));
              EXPECT_EQ (s.getDriveAlgorithm(), 3); // kept from before the load
          } },
        { R"(numSteps="300")", [] (QLSequencer& s) { EXPECT_EQ (s.getNumSteps(), 44); } },
        { R"(infinitySteps="0")", [] (QLSequencer& s) { EXPECT_EQ (s.getInfinitySteps(), 1); } },
        { R"(infinitySteps="40")", [] (QLSequencer& s) { EXPECT_EQ (s.getInfinitySteps(), 16); } },
        { R"(sequenceStart="10" sequenceEnd="5")",
          [] (QLSequencer& s) { EXPECT_EQ (s.getSequenceRange(), juce::Range<unsigned char> (10, 10)); } },
        { R"(growActive="1")", [] (QLSequencer& s) { EXPECT_TRUE (s.isDisGrowActive()); } },
        { R"(drive1Value="0.25")", [] (QLSequencer& s) { EXPECT_EQ (s.getEffectControl (0, 6), 0.25f); } },
        { R"(stepsLeftNormalizedCutoffFrequency3="nan" stepsLeftNormalizedCutoffFrequency4="0.75")",
          [] (QLSequencer& s)
          {
              // The bad number falls back to 0.5 for its own step and does not disturb the next
              // one.
              EXPECT_EQ (s.getStep (true, 3).normalizedCutoff, 0.5);
              EXPECT_EQ (s.getStep (true, 4).normalizedCutoff, 0.75);
          } },
        { R"(stepsRightLock0="1" stepsRightNormalizedCutoffFrequency0="0.9" stepsRightBypassed0="1")",
          [] (QLSequencer& s) {
              // Right step 0 is read from number 64. Right attributes numbered 0 belong to no
              // step, so it keeps the default.
              EXPECT_EQ (s.getStep (false, 0), (QLSequencer::Step { false, false, 0.5 }));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        // Set again before each row, so that a kept algorithm, 3, can be told from the default 0.
        // The row with "none" depends on this.
        sequencer().setDriveAlgorithm (0, QLDriveAlgorithm::comb);
        load (juce::String ("<sequencer ") + c.attributes + "/>");
        c.check (sequencer());
    }
}

TEST_F (SequencerStateTest, StepsReadAsEachAttributeLookedUpByName)
{
    // Random step attributes among near misses (wrong side for the number, leading zeros, numbers out of
    // range, trailing text), duplicates and values with white space or words, in random order: every step
    // must read as the framework's lookup by exact name reads it.
    const char* const kinds[] { "Lock", "NormalizedCutoffFrequency", "Bypassed" };
    const char* const values[] { "1", "0", " true", "yes", "No", "T", "", "0.25", " 0.75", "2.5", "-1", "nan", "x" };
    // A fixed seed again, so the round, side and step named in a failure can be reached a second
    // time.
    juce::Random rng (17);

    for (int round = 0; round < 20; ++round)
    {
        juce::XmlElement e ("sequencer");

        for (int k = 0; k < 600; ++k)
        {
            const auto side = rng.nextBool() ? "Left" : "Right";
            // Gives 0 to 139. Besides valid numbers this yields ones that belong to the other side
            // and ones past 127.
            auto number = juce::String (rng.nextInt (140));

            if (rng.nextInt (20) == 0)
                number = "0" + number;
            else if (rng.nextInt (20) == 0)
                number += "a";

            const auto name = juce::String ("steps") + side + kinds[rng.nextInt (3)] + number;
            const auto value = juce::String (values[rng.nextInt ((int) std::size (values))]);

            // setAttribute replaces; a duplicate name needs the parser.
            if (e.hasAttribute (name))
                continue;

            e.setAttribute (name, value);
        }

        // Without a header and on one line, the text holds the opening tag in the form the
        // replacement below searches for.
        auto text = e.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
        // Puts the same name in twice with opposite values, ahead of the random attributes. The
        // expected result comes from JUCE's own lookup, so the test does not have to state which
        // of the two wins.
        text = text.replace ("<sequencer ", "<sequencer stepsLeftLock5=\"1\" stepsLeftLock5=\"0\" ");
        const auto parsed = juce::parseXML (text);
        ASSERT_NE (parsed, nullptr);
        sequencer().loadStateFromXml (parsed.get());

        for (int i = 0; i < QLSequencer::maxSteps; ++i)
        {
            for (const auto left : { true, false })
            {
                const auto prefix = juce::String ("steps") + (left ? "Left" : "Right");
                // Adds 64 for the right side, in line with the numbering used by the writer.
                const auto number = juce::String (left ? i : i + QLSequencer::maxSteps);
                const auto cutoff = parsed->getDoubleAttribute (prefix + "NormalizedCutoffFrequency" + number, 0.5);
                // The flags use JUCE's own reading of words and white space, so the loader has to
                // agree on values such as " true", "No" or an empty text. A cutoff that is not
                // finite is expected as 0.5.
                const QLSequencer::Step expected { parsed->getBoolAttribute (prefix + "Lock" + number),
                                                   parsed->getBoolAttribute (prefix + "Bypassed" + number),
                                                   std::isfinite (cutoff) ? cutoff : 0.5 };
                ASSERT_EQ (sequencer().getStep (left, i), expected) << round << (left ? " left " : " right ") << i;
            }
        }
    }
}

TEST_F (SequencerStateTest, CurvesAndSnakeChildrenLoadAsStored)
{
    // Forty points are eight more than a curve can hold. The loader keeps the first 32, up to x =
    // 31 / 40.
    juce::String points;
    for (int i = 0; i < 40; ++i)
        points << "<Point x=\"" << juce::String (i / 40.0) << "\" y=\"0.25\" curve=\"0\"/>";

    load ("<sequencer numSteps=\"20\"><DrawCurves gridX=\"0\"><Left>" + points
          + "</Left><Right length=\"8\"><Point x=\"0\" y=\"0.9\"/></Right><SourceLeft/></DrawCurves></sequencer>");

    auto curves = sequencer().getDrawCurves();
    EXPECT_EQ (curves.left.numPoints, 32);
    EXPECT_EQ (curves.left.length, 20); // the element's numSteps stands in for a missing length
    EXPECT_EQ (curves.left.points[31].y, 0.25f);
    // The right curve was stored with a single point, which is too few for a shape. Its y of 0.9
    // is dropped and a default shape takes its place, but the stored length of 8 is kept.
    QLDraw::Shape flat;
    flat.length = 8;
    EXPECT_EQ (curves.right, flat);
    EXPECT_EQ (curves.gridX, 1);
    // Only one source curve stored: the sources follow the curves.
    EXPECT_EQ (curves.sourceLeft, curves.left);
    EXPECT_EQ (curves.sourceRight, curves.right);

    // A version other than 1 and a missing version are treated alike: the element's enabled and
    // paused flags are not used.
    for (const auto* snake :
         { "<Snake version=\"2\" enabled=\"1\" paused=\"1\"/>", "<Snake enabled=\"1\" paused=\"1\"/>" })
    {
        SCOPED_TRACE (snake);
        // Snake mode and the pause are switched on first, so the checks fail if an unusable
        // element merely leaves them alone.
        sequencer().setSequencerMode (QLSequencer::Mode::snake);
        sequencer().setSnakePaused (true);
        load (juce::String ("<sequencer>") + snake + "</sequencer>");
        EXPECT_EQ (sequencer().getMode(), QLSequencer::Mode::steps);
        EXPECT_FALSE (sequencer().isSnakePaused());
    }
}

TEST_F (SequencerStateTest, LoadInSnakeModeStartsANewGame)
{
    sequencer().setSequencerMode (QLSequencer::Mode::snake);
    // Read after the mode has been set, so that the comparisons below count the loads alone.
    const auto generation = sequencer().getSnakeResetGeneration();

    load (R"(<sequencer><Snake version="1" enabled="1" paused="1"/></sequencer>)");
    EXPECT_EQ (sequencer().getSnakeResetGeneration(), generation + 1);
    EXPECT_TRUE (sequencer().isSnakePaused());

    // Leaving snake mode through a load starts no game, so the counter stays where the first load
    // left it. The missing paused attribute plays no part in this check.
    load (R"(<sequencer><Snake version="1" enabled="0"/></sequencer>)");
    EXPECT_EQ (sequencer().getSnakeResetGeneration(), generation + 1);
    EXPECT_EQ (sequencer().getMode(), QLSequencer::Mode::steps);
}

TEST_F (SequencerStateTest, SecondSlotAttributesAreIgnoredAndDropped)
{
    // Mixes second-slot sound values with the two post flags. The sound values have no effect on
    // the load, but drive2Post still helps to choose the signal chain order: 1 and 0 give 3.
    const auto e = juce::parseXML (R"(<sequencer drive2Value="0.1" drive2Algorithm="comb" effect2Loaded="0"
                                        effect2CrushDepth="0.2" drive2Post="0" drive1Post="1"/>)");
    sequencer().loadStateFromXml (e.get());
    EXPECT_EQ (sequencer().getDrive2Value(), 0.7f);
    EXPECT_EQ (sequencer().getSignalChainOrder(), 3);

    // Saves onto the element that was loaded, because the old attributes are still there. A fresh
    // element would pass without the writer removing anything.
    sequencer().saveStateToXml (e.get());
    for (const auto* name : { "drive2Value", "drive2Algorithm", "effect2Loaded", "effect2CrushDepth", "drive2Post" })
        EXPECT_FALSE (e->hasAttribute (name)) << name;
}

TEST_F (SequencerStateTest, SaveWritesAWaitingComplexity)
{
    sequencer().setSequencerMode (QLSequencer::Mode::draw);
    auto curves = sequencer().getDrawCurves();
    curves.left.numPoints = 3;
    curves.left.points[0] = { 0.0f, 0.2f, 0.0f };
    curves.left.points[1] = { 0.5f, 0.8f, 0.0f };
    curves.left.points[2] = { 1.0f, 0.2f, 0.0f };
    // Marks the sources as unusable, so they are taken from the new curve. Complexity then works
    // from these three points and not from the earlier source.
    curves.sourceValid = false;
    sequencer().setDrawCurves (curves);

    // A complexity asked for from another thread waits for the sequencer timer.
    std::thread ([this] { sequencer().setComplexity (0.0, false, true); }).join();
    ASSERT_EQ (sequencer().getPendingComplexity(), 0.0);

    const auto e = save();
    // The save must include the waiting request, or a state taken at this moment would hold the
    // old complexity. At 0.0 the points collapse to their mean, (0.2 + 0.8) / 2 = 0.5, with the
    // repeated end value left out.
    EXPECT_EQ (e->getDoubleAttribute ("complexity"), 0.0);
    for (auto* point : e->getChildByName ("DrawCurves")->getChildByName ("Left")->getChildIterator())
        EXPECT_EQ (point->getDoubleAttribute ("y"), 0.5);
}

TEST_F (SequencerStateTest, LoadOnAHostThreadQueuesThePatternNotice)
{
    editEverything();
    const auto saved = save();
    // Back to the defaults, so that the final comparison can succeed only through the load on the
    // other thread.
    load ("<sequencer/>");

    PatternListener listener;
    sequencer().addListener (&listener);
    std::thread ([&] { sequencer().loadStateFromXml (saved.get()); }).join();
    // The load has finished, but its notice still waits in the message queue. Calling listeners
    // from the loading thread would run interface code off the message thread.
    EXPECT_EQ (listener.patternChanges, 0);
    qltest::pumpMessages (40);
    // At least one notice is required; more are allowed, since the count depends on what was
    // queued.
    EXPECT_GE (listener.patternChanges, 1);
    sequencer().removeListener (&listener);

    EXPECT_EQ (save()->toString(), saved->toString());
}

// Pressing the momentary remix keeps the current pattern so that letting go can bring it back. A
// load in between must drop that kept copy, or the release would overwrite the loaded state.
TEST_F (SequencerStateTest, LoadOnAHostThreadDuringAHeldMomentaryRemixKeepsTheLoadedPattern)
{
    struct Case
    {
        const char* name;
        QLSequencer::Mode mode;
    };

    const Case cases[] = { { "steps", QLSequencer::Mode::steps }, { "draw", QLSequencer::Mode::draw } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& s = sequencer();
        // Both cases share one processor, so the second starts by clearing what the first left
        // behind.
        load ("<sequencer/>");
        s.setSequencerMode (c.mode);

        // The state to load, then a different one for the remix to keep.
        const auto setPattern = [&s] (double base)
        {
            std::vector<double> values;
            for (int i = 0; i < 16; ++i)
                values.push_back (base + 0.01 * i);
            qlseqtest::setSteps (s, values, {}, values);

            auto curves = s.getDrawCurves();
            curves.left.numPoints = curves.right.numPoints = 3;
            curves.left.points[1] = curves.right.points[1] = { 0.5f, (float) base, 0.0f };
            curves.sourceValid = false;
            s.setDrawCurves (curves);
        };

        setPattern (0.2);
        const auto saved = save();
        // From here the sequencer differs from the saved state. This is the pattern the remix
        // keeps, and finding it in a later save would mean it had been put back.
        setPattern (0.7);

        s.applyMomentaryRemix (true);
        ASSERT_TRUE (s.isMomentaryRemixActive());

        std::thread ([&] { s.loadStateFromXml (saved.get()); }).join();
        // Called directly, so the work left for the timer is done now and the test need not wait
        // for a tick. Pumping then delivers the messages that are still queued.
        s.timerCallback();
        qltest::pumpMessages (20);

        EXPECT_FALSE (s.isMomentaryRemixActive());
        EXPECT_EQ (save()->toString(), saved->toString()) << "the remix's kept pattern is not put back";

        s.applyMomentaryRemix (false);
        EXPECT_EQ (save()->toString(), saved->toString()) << "a late release has nothing to restore";
    }
}

// A stored number outside its table must be replaced on loading, not just when it is used.
// Otherwise the getters, the parameter text and the sound could each show a different value.
TEST_F (SequencerStateTest, TypeMotionAndQuantizationBeyondTheirTablesLoadAsTheEnginePlaysThem)
{
    struct Case
    {
        const char *filterType, *motion, *quantization; // as stored
        int type, motionPlayed, division;               // as played, read back and shown
        const char *typeText, *motionText, *divisionText;
    };

    // After the cut to 8 bits, a value outside its table becomes 0 for filter type and motion and
    // 5 for quantization. So -1 turns into 255 and falls back, while 257, 258 and 267 turn into 1,
    // 2 and 11, which are valid. Quantization 12 also falls back here, although setQuantization
    // accepts it.
    const Case cases[] {
        { "3", "3", "12", 0, 0, 5, "LP", "FORWARD", "1/8" },
        { "-1", "255", "-1", 0, 0, 5, "LP", "FORWARD", "1/8" },
        { "1", "7", "200", 1, 0, 5, "BP", "FORWARD", "1/8" },
        { "2", "2", "11", 2, 2, 11, "HP", "PING-PONG", "1/64" },
        { "257", "258", "267", 1, 2, 11, "BP", "PING-PONG", "1/64" }, // the low 8 bits count
        { "0", "1", "0", 0, 1, 0, "LP", "BACKWARD", "1/1" },
    };

    // Distinct step values, so that the step order and length are heard.
    const auto element = [] (const juce::String& type, const juce::String& motion, const juce::String& division)
    {
        // The left cutoffs rise from 0 to 1 and the right ones fall from 1 to 0. A wrong motion or
        // division then changes the output instead of passing unnoticed.
        juce::String xml =
            "<sequencer filterType=\"" + type + "\" motionActive=\"" + motion + "\" quantization=\"" + division + "\"";
        for (int i = 0; i < 16; ++i)
            xml += " stepsLeftNormalizedCutoffFrequency" + juce::String (i) + "=\"" + juce::String (i / 15.0) + "\""
                   + " stepsRightNormalizedCutoffFrequency" + juce::String (64 + i) + "=\""
                   + juce::String (1.0 - i / 15.0) + "\"";
        return juce::parseXML (xml + "/>");
    };

    const auto render = [] (qlseqtest::Rig& rig, const juce::XmlElement& e, int block)
    {
        // The state is loaded before the rig starts, so both renders begin from the same point
        // with their values in place.
        rig.sequencer().loadStateFromXml (&e);
        rig.start();
        auto audio = qlseqtest::noise (2, (int) rig.sampleRate * 2, 5);
        rig.render (audio, { block });
        return audio;
    };

    const auto textOf = [] (QLProcessor& owner, int index)
    {
        auto* p = owner.getParameters()[index];
        // Asks for the text of the parameter's current value, which is what a host would show. The
        // second argument is the maximum length.
        return p->getText (p->getValue(), 64);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("filterType ") + c.filterType + ", motionActive " + c.motion + ", quantization "
                      + c.quantization);

        // A common rate with a usual block size, and a high rate with blocks of 7 samples, whose
        // edges fall at uneven places within the steps.
        for (const auto& [rate, block] : { std::pair { 44100.0, 256 }, std::pair { 96000.0, 7 } })
        {
            // Two separate rigs, so that no filter or clock state from the first render reaches
            // the second. One loads the odd numbers, the other the valid ones they should turn
            // into.
            qlseqtest::Rig stored (rate, block), played (rate, block);
            const auto odd = render (stored, *element (c.filterType, c.motion, c.quantization), block);
            const auto expected = render (
                played, *element (juce::String (c.type), juce::String (c.motionPlayed), juce::String (c.division)),
                block);

            auto& s = stored.sequencer();
            EXPECT_EQ (s.getFilterType(), c.type);
            EXPECT_EQ (s.getMotion(), c.motionPlayed);
            EXPECT_EQ (s.getQuantization(), c.division);
            // The playhead holds its own copy of the division, which has to follow the corrected
            // value and not the stored one.
            EXPECT_EQ (stored.playhead().getQuantizationIndex(), c.division);

            // The parameters are found by position: 30 is the filter type, 6 the motion and 5 the
            // division. Reordering the parameter list breaks these lines.
            EXPECT_EQ (textOf (stored.processor, 30), juce::String (c.typeText));
            EXPECT_EQ (textOf (stored.processor, 6), juce::String (c.motionText));
            EXPECT_EQ (textOf (stored.processor, 5), juce::String (c.divisionText));

            // Collected into one flag, so a mismatch is reported once and not for thousands of
            // samples. The comparison is exact because both rigs run the same calculation on the
            // same input.
            bool same = true;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < odd.getNumSamples(); ++i)
                    same = same && odd.getSample (ch, i) == expected.getSample (ch, i);
            EXPECT_TRUE (same) << rate << " Hz, blocks of " << block << ": the sound differs from what is shown";

            // And what is saved again is what plays.
            juce::XmlElement again ("sequencer");
            s.saveStateToXml (&again);
            EXPECT_EQ (again.getIntAttribute ("filterType"), c.type);
            EXPECT_EQ (again.getIntAttribute ("motionActive"), c.motionPlayed);
            EXPECT_EQ (again.getIntAttribute ("quantization"), c.division);
        }
    }
}
