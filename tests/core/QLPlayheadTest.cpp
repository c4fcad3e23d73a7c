/*
 * Checks how the playhead takes on tempo, step length, sync and transport state, first standing
 * alone and then driven by a processor with a fake host. Alone, a test calls setters, then
 * update(), and reads the timing figures and sample position that result. Setters also leave
 * pending flags, which flushNotifications() turns into listener calls and clears, so tests flush
 * first where earlier flags would blur a result. Through the processor, each processBlock() reads
 * the host's tempo and position while sync is on; with sync off the position runs on by the block
 * length.
 */
#include "core/QLProcessor.h"

#include "QLTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
    using PlayheadTest = qltest::MessageThreadTest;

    // Logs each callback as text, so one comparison covers which callbacks came, their order and
    // their values.
    struct Recorder : QLPlayhead::Listener
    {
        void syncChanged (bool f) override { log.add ("sync " + juce::String ((int) f)); }
        void playingChanged (bool p) override { log.add ("playing " + juce::String ((int) p)); }
        void bpmChanged (double b) override { log.add ("bpm " + juce::String (b)); }
        void rangeChanged (const juce::Range<double>& r) override
        {
            log.add ("range " + juce::String (r.getStart()) + " " + juce::String (r.getEnd()));
        }
        juce::StringArray log;
    };

    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST_F (PlayheadTest, InternalTransportRescalesThePositionOnTempoAndDivisionChanges)
{
    QLPlayhead ph;
    ph.setSync (false);
    ph.sampleRate = 44100.0;
    ph.update();
    ph.updateTiming (true, true);

    // Halving the tempo from 120 to 60 doubles the samples per beat, so 44100 becomes 88200 and
    // the musical position stays put.
    ph.samplePosition = 44100;
    ph.setBpm (60.0);
    ph.update();
    EXPECT_EQ (ph.samplePosition, 88200);

    ph.setBpm (120.0);
    ph.update();
    // The same rule holds for the division: the step at index 5 is twice as long as the one before
    // it, so the position doubles again.
    ph.samplePosition = 44100;
    ph.setQuantizationIndex (5);
    ph.update();
    EXPECT_EQ (ph.samplePosition, 88200);

    // Starting rewinds to 0, whereas stopping leaves the position where it was.
    ph.setPlaying (true);
    ph.update();
    EXPECT_EQ (ph.samplePosition, 0);
    ph.samplePosition = 777;
    ph.setPlaying (false);
    ph.update();
    EXPECT_EQ (ph.samplePosition, 777);
}

TEST_F (PlayheadTest, TimingFigures)
{
    QLPlayhead ph;
    ph.sampleRate = 48000.0;
    ph.setBpm (90.0);
    ph.setQuantizationIndex (10);
    ph.update();
    ph.updateTiming (true, true);
    // A quarter is 48000 * 60 / 90 = 32000 samples and a bar is four of them. The step at index 10
    // is a twelfth of a quarter, and the sequence spans 64 such steps.
    EXPECT_DOUBLE_EQ (ph.samplesPerBar, 128000.0);
    EXPECT_DOUBLE_EQ (ph.samplesPerQuarter, 32000.0);
    EXPECT_NEAR (ph.stepLength, 2666.6666666, 1e-6);
    EXPECT_NEAR (ph.sequenceLength, 170666.666666, 1e-5);

    ph.sampleRate = 44100.0;
    ph.setBpm (120.0);
    ph.setQuantizationIndex (7);
    // Here update() alone has to refresh the figures: a quarter is now 22050 samples, and the step
    // at index 7 is a quarter of that.
    ph.update();
    EXPECT_DOUBLE_EQ (ph.samplesPerBar, 88200.0);
    EXPECT_DOUBLE_EQ (ph.stepLength, 5512.5);
}

TEST_F (PlayheadTest, SettersRaiseFlagsOnlyOnChangeAndClamp)
{
    QLPlayhead ph;
    ph.setBpm (1000.0);
    EXPECT_EQ (ph.getBpm(), 999.0);
    EXPECT_EQ (ph.getPendingFlags(), uint32_t (QLPlayhead::bpmFlag));
    ph.flushNotifications();
    // The current value, zero, negative and non-finite tempos are all ignored, leaving both value
    // and flags alone. A positive tempo that is too low, such as 0.05 below, is raised to 0.1
    // instead.
    ph.setBpm (999.0);
    ph.setBpm (0.0);
    ph.setBpm (-5.0);
    ph.setBpm (kNaN);
    ph.setBpm (kInf);
    EXPECT_EQ (ph.getPendingFlags(), 0u);
    EXPECT_EQ (ph.getBpm(), 999.0);
    ph.setBpm (0.05);
    EXPECT_EQ (ph.getBpm(), 0.1);

    // Clears the tempo flag just raised, since the next check compares the whole flag word.
    ph.flushNotifications();
    ph.setSync (false);
    ph.setSync (true);
    ph.setSync (true);
    EXPECT_EQ (ph.getPendingFlags(), uint32_t (QLPlayhead::syncFlag));

    ph.setQuantizationIndex (200);
    EXPECT_EQ (ph.getQuantizationIndex(), 11);
}

TEST_F (PlayheadTest, FlushDeliversEachRaisedFlagOnceInOrder)
{
    QLPlayhead ph;
    Recorder r;
    ph.addListener (&r);

    // Tempo is set first and twice, yet is reported once, after playing, with its latest value.
    // The range end of 3 lies before the start and is pulled up to 5.
    ph.setBpm (100.0);
    ph.setPlaying (true);
    ph.setBpm (110.0);
    ph.setSequenceRange (5.0f, 3.0f);
    ph.flushNotifications();
    EXPECT_EQ (r.log, juce::StringArray ({ "playing 1", "bpm 110", "range 5 5" }));

    r.log.clear();
    ph.flushNotifications();
    EXPECT_TRUE (r.log.isEmpty());
    ph.removeListener (&r);
}

TEST_F (PlayheadTest, HostTransportIsReadAndBounded)
{
    QLProcessor p;
    p.prepareToPlay (48000.0, 256);
    auto& ph = p.getPlayhead();
    qltest::FakePlayHead host;
    p.setPlayHead (&host);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    auto run = [&]
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    };

    struct TempoCase
    {
        double hostBpm;
        double expected;
    };
    // 128 comes last because the positions below are worked out at that tempo.
    const TempoCase tempi[] = { { 1000.0, 999.0 }, { 0.05, 0.1 }, { 0.0, 0.1 },    { kNaN, 0.1 },
                                { -3.0, 0.1 },     { kInf, 0.1 }, { 128.0, 128.0 } };
    for (const auto& t : tempi)
    {
        host.info.setBpm (t.hostBpm);
        run();
        EXPECT_EQ (ph.getBpm(), t.expected) << t.hostBpm;
    }

    // 128 bpm at 48 kHz: 22500 samples per quarter.
    host.info.setIsPlaying (true);
    // With a sample time of 0 the position comes from the quarters: 8 * 22500 = 180000.
    host.info.setPpqPosition (8.0);
    host.info.setTimeInSamples (0);
    run();
    EXPECT_TRUE (ph.isPlaying());
    EXPECT_EQ (ph.samplePosition, 180000); // set back to the block start after the block
    EXPECT_EQ (ph.ppqPosition, 8.0);

    host.info.setPpqPosition (0.0);
    run();
    EXPECT_EQ (ph.samplePosition, 0);

    // A non-zero sample time takes precedence; two quarters alone would give 45000.
    host.info.setPpqPosition (2.0);
    host.info.setTimeInSamples (12345);
    run();
    EXPECT_EQ (ph.samplePosition, 12345);

    // Huge and non-finite positions never overflow the 64-bit position.
    host.info.setTimeInSamples ({});
    host.info.setPpqPosition (1.0e300);
    run();
    // Converting before taking the absolute value matters, as the lowest 64-bit integer has no
    // positive counterpart.
    EXPECT_LE (std::abs (double (ph.samplePosition)), QLPlayhead::maxSamplePosition);
    host.info.setPpqPosition (-1.0e300);
    run();
    EXPECT_LE (std::abs (double (ph.samplePosition)), QLPlayhead::maxSamplePosition);

    ph.samplePosition = 42;
    host.info.setPpqPosition (kNaN);
    host.info.setTimeInSamples (std::numeric_limits<juce::int64>::max());
    run();
    EXPECT_LE (double (ph.samplePosition), QLPlayhead::maxSamplePosition);

    // No position at all: playing stops and one notification follows.
    Recorder r;
    // Drops flags left by the earlier blocks, so the log can hold only what follows.
    ph.flushNotifications();
    ph.addListener (&r);
    // The host still reports that it is playing; lacking both kinds of position is what stops the
    // playhead.
    host.info.setPpqPosition ({});
    host.info.setTimeInSamples ({});
    run();
    EXPECT_FALSE (ph.isPlaying());
    ph.flushNotifications();
    EXPECT_EQ (r.log, juce::StringArray ({ "playing 0" }));

    // A sample time without quarters is enough to play again.
    host.info.setIsPlaying (true);
    host.info.setTimeInSamples (100);
    run();
    EXPECT_TRUE (ph.isPlaying());
    host.hasPosition = false;
    run();
    EXPECT_FALSE (ph.isPlaying());
    p.setPlayHead (nullptr);
    run();
    EXPECT_FALSE (ph.isPlaying());
    // The recorder is destroyed before the processor, so it must be unregistered first.
    ph.removeListener (&r);
}

TEST_F (PlayheadTest, PositionsRunOnWhenNotSyncedAndResetWhenSynced)
{
    QLProcessor p;
    p.prepareToPlay (44100.0, 128);
    auto& ph = p.getPlayhead();
    qltest::FakePlayHead host;
    host.info.setIsPlaying (true);
    host.info.setTimeInSamples (1000);
    host.info.setBpm (120.0);
    p.setPlayHead (&host);

    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    // The host's position does not move between the two blocks, so a synced playhead must not
    // either.
    p.processBlock (buffer, midi);
    EXPECT_EQ (ph.samplePosition, 1000);

    ph.setSync (false);
    p.processBlock (buffer, midi);
    // Taken after the first free-running block, so the check rests only on the 128 samples added
    // by the next.
    const auto afterOne = ph.samplePosition;
    p.processBlock (buffer, midi);
    EXPECT_EQ (ph.samplePosition, afterOne + 128);
    p.setPlayHead (nullptr);
}

TEST_F (PlayheadTest, AdvanceSkipsPpqWithoutQuarterLength)
{
    QLPlayhead ph;
    ph.hasPpqPosition = true;
    ph.ppqPosition = 1.0;
    // Dividing 100 samples by a zero quarter length would make the quarter position infinite; the
    // sample position must still advance.
    ph.samplesPerQuarter = 0.0;
    ph.advance (100);
    EXPECT_EQ (ph.ppqPosition, 1.0);
    EXPECT_EQ (ph.samplePosition, 100);
}
