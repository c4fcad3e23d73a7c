/*
 * Checks two values read back from the sequencer's getters, the sample rate and the disintegration
 * countdown, straight after the calls that set them.
 */
#include "sequencer/QLSequencer.h"

#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include <limits>

namespace
{
    using SequencerViewValues = qltest::MessageThreadTest;

    TEST_F (SequencerViewValues, SampleRateIsThatOfTheLastPrepare)
    {
        qltest::BareProcessor p;
        auto& s = p.getManager().getSequencer();
        EXPECT_EQ (s.getSampleRate(), 44100.0);

        s.prepareToPlay (512, 2, 96000.0);
        EXPECT_EQ (s.getSampleRate(), 96000.0);

        // A rate the engine cannot use is prepared, and reported, as 44100.
        s.prepareToPlay (512, 2, std::numeric_limits<double>::quiet_NaN());
        // The rate before was 96000, so the fallback is the fixed 44100 and not the last usable
        // rate.
        EXPECT_EQ (s.getSampleRate(), 44100.0);
    }

    TEST_F (SequencerViewValues, DisintegrationCountdownStartsAtTheGrowSteps)
    {
        qltest::BareProcessor p;
        auto& s = p.getManager().getSequencer();
        s.setDisGrowStepsSize (5);
        EXPECT_EQ (s.getDisintegrationCountdown(), 5);

        s.setDisGrowActive (true);
        // Switching disintegration on switches grow off; the countdown stays at 5.
        s.setDisintegrationActive (true);
        EXPECT_FALSE (s.isDisGrowActive());
        EXPECT_EQ (s.getDisintegrationCountdown(), 5);
    }
} // namespace
