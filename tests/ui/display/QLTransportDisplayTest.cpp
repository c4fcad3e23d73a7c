/*
 * Sends real space bar presses to a window holding the transport panel and checks that they start
 * and stop the playhead only while it does not follow the host. A change to the playhead reaches
 * the panel through the manager's timer, which the test calls itself with flush instead of
 * waiting.
 */
#include "core/QLManager.h"
#include "core/QLPlayhead.h"
#include "core/QLProcessor.h"
#include "ui/panels/QLTransportComponent.h"

#include <gtest/gtest.h>

#include <memory>

// Last: the X headers define macros that clash with framework names.
#include "QLDisplayTestSupport.h"

namespace
{
    class TransportDisplayTest : public displaytest::FocusedWindowTest
    {
    protected:
        void SetUp() override
        {
            processor = std::make_unique<QLProcessor>();
            transport = std::make_unique<QLTransportComponent> (processor->getManager());
            transport->setBounds (10, 10, 124, 60);
            window.addAndMakeVisible (*transport);
            displaytest::FocusedWindowTest::SetUp();
        }

        // Undoes SetUp from the outside in. The transport was built on the processor's manager, so
        // it has to leave the window and be destroyed before the processor.
        void TearDown() override
        {
            window.removeChildComponent (transport.get());
            transport.reset();
            processor.reset();
            displaytest::FocusedWindowTest::TearDown();
        }

        QLPlayhead& playhead() { return processor->getManager().getPlayhead(); }
        void flush() { processor->getManager().timerCallback(); }

        std::unique_ptr<QLProcessor> processor;
        std::unique_ptr<QLTransportComponent> transport;
    };

    TEST_F (TransportDisplayTest, SpaceBarPlaysAndStopsOnlyWhileUnsynced)
    {
        // The test relies on a new playhead following the host, where the key must do nothing.
        ASSERT_TRUE (playhead().isFollowingHost());
        displaytest::sendKey (XK_space);
        EXPECT_FALSE (playhead().isPlaying());

        playhead().setSync (false);
        flush();
        displaytest::sendKey (XK_space);
        EXPECT_TRUE (playhead().isPlaying());
        // The playhead has already started, but the button takes on the new state only with this
        // flush.
        flush();
        EXPECT_TRUE (transport->getPlayButton().getToggleState());
        displaytest::sendKey (XK_space);
        EXPECT_FALSE (playhead().isPlaying());

        playhead().setSync (true);
        flush();
        displaytest::sendKey (XK_space);
        EXPECT_FALSE (playhead().isPlaying());
    }
} // namespace
