/*
 * Covers the mode chooser, its popup of five cards and the selection object that switches the
 * sequencer. The chooser merely reports a pick, which the fixture collects in a list; changing the
 * sequencer is the selection's job and is tested apart from the chooser. The other way round, the
 * chooser learns of a new sequencer mode when updateFromSequencer is called. The fixture hangs
 * three logged parameters on the sequencer, so the order of what the host is told can be checked.
 * Calling showPopup opens the popup and calling it again closes it, which many tests use to tidy
 * up.
 */
#include "ui/sequencer/QLSequencerModeComponent.h"
#include "core/QLExposedParameter.h"
#include "core/QLUndoHistory.h"
#include "sequencer/QLSequencer.h"
#include "ui/sequencer/QLSequencerModePopup.h"
#include "ui/sequencer/QLSequencerModeSelection.h"

#include "../widgets/QLWidgetTestSupport.h"
#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include <memory>
#include <vector>

namespace
{
    using Mode = QLSequencer::Mode;
    using Slot = QLSequencer::HostParameter;

    /** Logs, in order, the values the host sees of the draw, binary and snake mode parameters. */
    struct ModeParameterLog : juce::AudioProcessorParameter::Listener
    {
        // The index is turned into a name through the map filled in SetUp, and the value is
        // rounded, giving entries such as "draw 0" or "binary 1".
        void parameterValueChanged (int index, float v) override
        {
            entries.add (names[index] + " " + juce::String (juce::roundToInt (v)));
        }
        void parameterGestureChanged (int, bool) override {}

        std::map<int, juce::String> names;
        juce::StringArray entries;
    };

    /** Sets the sequencer's state of a chooser mode directly. */
    void enter (QLSequencer& s, QLSequencerMode m)
    {
        // Starts from steps, because flow and gated are both the steps mode and differ only in the
        // flow flag. Draw and snake leave that flag as it was, so callers who care set it
        // beforehand. Binary clears it.
        s.setSequencerMode (Mode::steps);
        switch (m)
        {
            case QLSequencerMode::flow: s.setFlowMode (true); break;
            case QLSequencerMode::gated: s.setFlowMode (false); break;
            case QLSequencerMode::draw: s.setSequencerMode (Mode::draw); break;
            case QLSequencerMode::binary:
                s.setFlowMode (false);
                s.setSequencerMode (Mode::binary);
                break;
            case QLSequencerMode::snake: s.setSequencerMode (Mode::snake); break;
        }
    }

    class ModeChooserTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override
        {
            const std::pair<Slot, const char*> slots[] = { { Slot::drawMode, "draw" },
                                                           { Slot::binaryMode, "binary" },
                                                           { Slot::snakeMode, "snake" } };
            for (const auto& [slot, name] : slots)
            {
                QLExposedParameter::Descriptor d;
                d.name = name;
                // The parameters exist to be listened to: setting one does nothing and reading it
                // gives 0, so the log holds just what the sequencer announces.
                d.setValue = [] (float) {};
                d.getValue = [] { return 0.0f; };
                d.valueToText = [] (float v, int) { return juce::String (v); };
                d.textToValue = [] (const juce::String& t) { return t.getFloatValue(); };
                // The processor takes ownership in addParameter, so the pointer is never deleted
                // here. The parameter has its index only after that call, which is why the name is
                // entered in the log afterwards.
                auto* p = new QLExposedParameter (d);
                processor.addParameter (p);
                p->addListener (&log);
                log.names[p->getParameterIndex()] = name;
                seq().setHostParameter (slot, p);
            }

            host.setBounds (0, 0, 1067, 800);
            chooser.setBounds (23, 150, 96, 96);
            host.addAndMakeVisible (chooser);
            chooser.onModeSelected = [this] (QLSequencerMode m) { picks.push_back (m); };
        }

        void TearDown() override
        {
            // All slots are emptied, including those never filled, while the parameters and the
            // log still exist. The log is destroyed before the processor whose parameters list it
            // as a listener, so the sequencer must have stopped reporting by then.
            for (int i = 0; i < (int) Slot::numSlots; ++i)
                seq().setHostParameter ((Slot) i, nullptr);
            qltest::MessageThreadTest::TearDown();
        }

        QLSequencer& seq() { return processor.getManager().getSequencer(); }
        QLUndoHistory& history() { return processor.getManager().getUndoHistory(); }

        qltest::BareProcessor processor;
        ModeParameterLog log;
        juce::Component host;
        // Depends on the order of the members: it takes the sequencer from the processor above,
        // and it is destroyed before the host it sits in.
        QLSequencerModeComponent chooser { seq() };
        std::vector<QLSequencerMode> picks;
    };
} // namespace

TEST_F (ModeChooserTest, SelectionSwitchesTheSequencerAsOneUndoStep)
{
    struct Case
    {
        const char* name;
        QLSequencerMode from, to;
        Mode mode;
        bool flow;
        juce::StringArray hostLog; // draw, binary and snake parameters, in order
        // False when the target is already the current mode. It decides whether an undo entry, the
        // two view hooks and the reset of the random mode are expected.
        bool changes;
        int snakeCalls, focusCalls;
    };

    // Steps has no parameter among the three, so leaving flow for binary logs a single entry. The
    // flow flag changes only where the target says so: binary and gated clear it, flow sets it,
    // while draw and snake keep what they found. Picking snake calls its two hooks even when snake
    // is already active; the other repeated picks do nothing.
    const Case cases[] = {
        { "draw to binary",
          QLSequencerMode::draw,
          QLSequencerMode::binary,
          Mode::binary,
          false,
          { "draw 0", "binary 1" },
          true,
          0,
          0 },
        { "binary to draw",
          QLSequencerMode::binary,
          QLSequencerMode::draw,
          Mode::draw,
          false,
          { "draw 1", "binary 0" },
          true,
          0,
          0 }, // one mode change, reported draw first
        { "flow to binary",
          QLSequencerMode::flow,
          QLSequencerMode::binary,
          Mode::binary,
          false,
          { "binary 1" },
          true,
          0,
          0 },
        { "flow to gated", QLSequencerMode::flow, QLSequencerMode::gated, Mode::steps, false, {}, true, 0, 0 },
        { "gated to flow", QLSequencerMode::gated, QLSequencerMode::flow, Mode::steps, true, {}, true, 0, 0 },
        { "draw to flow", QLSequencerMode::draw, QLSequencerMode::flow, Mode::steps, true, { "draw 0" }, true, 0, 0 },
        { "flow to snake",
          QLSequencerMode::flow,
          QLSequencerMode::snake,
          Mode::snake,
          true,
          { "snake 1" },
          true,
          1,
          1 },
        { "snake to gated",
          QLSequencerMode::snake,
          QLSequencerMode::gated,
          Mode::steps,
          false,
          { "snake 0" },
          true,
          0,
          0 },
        { "draw again", QLSequencerMode::draw, QLSequencerMode::draw, Mode::draw, true, {}, false, 0, 0 },
        { "gated again", QLSequencerMode::gated, QLSequencerMode::gated, Mode::steps, false, {}, false, 0, 0 },
        { "snake again", QLSequencerMode::snake, QLSequencerMode::snake, Mode::snake, true, {}, false, 1, 1 },
    };

    QLSequencerModeSelection selection (processor.getManager());
    juce::StringArray hooks;
    selection.finishPendingDrawEdits = [&]
    {
        EXPECT_FALSE (history().isTransactionOpen()) << "pending draw edits end before the mode step";
        hooks.add ("finish");
    };
    // Also runs with no transaction open, so a refresh of the views can't slip changes into the
    // mode's undo step.
    selection.updateModeViews = [&]
    {
        EXPECT_FALSE (history().isTransactionOpen());
        hooks.add ("views");
    };
    selection.onSnakeModeSelected = [&] { hooks.add ("snake"); };
    selection.grabSnakeKeyboardFocus = [&] { hooks.add ("focus"); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before enter, because draw and snake don't touch the flag: "draw again" expects it
        // true for this reason, and "binary to draw" false because entering binary cleared it.
        seq().setFlowMode (true);
        enter (seq(), c.from);
        // A value other than the one a mode change resets to, so that the reset can be seen, and
        // its absence when nothing changes.
        seq().setRandomMode (QLRandomMode::remix);
        ASSERT_EQ (QLSequencerModeComponent::readMode (seq()), c.from);
        // Entering the start mode has itself notified the parameters; those entries don't belong
        // to the selection.
        log.entries.clear();
        hooks.clear();
        const auto position = history().getPosition();

        selection.select (c.to);

        EXPECT_EQ (seq().getMode(), c.mode);
        EXPECT_EQ (seq().isFlowMode(), c.flow);
        EXPECT_EQ (QLSequencerModeComponent::readMode (seq()), c.to);
        EXPECT_EQ (log.entries, c.hostLog);
        EXPECT_EQ (seq().getRandomMode(), c.changes ? QLRandomMode::random : QLRandomMode::remix);
        EXPECT_FALSE (history().isTransactionOpen());
        EXPECT_EQ (history().getPosition(), position + (c.changes ? 1 : 0));
        EXPECT_EQ (hooks.contains ("finish"), c.changes);
        EXPECT_EQ (hooks.contains ("views"), c.changes);
        // Reduced to 0 or 1, so the check tells whether a hook ran, not how often.
        EXPECT_EQ (hooks.indexOf ("snake") >= 0 ? 1 : 0, c.snakeCalls);
        EXPECT_EQ (hooks.indexOf ("focus") >= 0 ? 1 : 0, c.focusCalls);

        if (c.changes)
        {
            history().undo();
            EXPECT_EQ (QLSequencerModeComponent::readMode (seq()), c.from) << "undo restores the mode";
        }
    }
}

TEST_F (ModeChooserTest, FollowsTheSequencerInNameTooltipAndOpenCards)
{
    enter (seq(), QLSequencerMode::binary);
    // Entering a mode doesn't update the chooser here, so it has to be told to read the sequencer
    // again.
    chooser.updateFromSequencer();
    EXPECT_EQ (chooser.getCurrentMode(), QLSequencerMode::binary);
    EXPECT_EQ (chooser.getName(), "Sequencer mode: Binary");
    EXPECT_EQ (chooser.getMenuButton().getTooltip(), "Choose sequencer mode (Binary)");
    EXPECT_EQ (chooser.getComponentID(), "Flow_Mode");
    EXPECT_EQ (chooser.getMenuButton().getComponentID(), "sequencerModeMenu");

    chooser.showPopup();
    ASSERT_TRUE (chooser.isPopupShowing());
    // The rows are Flow, Gated, Binary, Draw and Snake, counted from 0.
    EXPECT_TRUE (chooser.getPopup()->getCard (2).getToggleState());

    enter (seq(), QLSequencerMode::snake);
    chooser.updateFromSequencer();
    // The open popup has to follow as well: the mark moves to row 4 and the former row loses it.
    for (int row = 0; row < QLSequencerModePopup::numCards; ++row)
        EXPECT_EQ (chooser.getPopup()->getCard (row).getToggleState(), row == 4) << row;
    // Closes the popup again, so that no modal component is left at the end.
    chooser.showPopup();
}

TEST_F (ModeChooserTest, PopupOpensOverTheHostAndASecondCallClosesIt)
{
    chooser.showPopup();
    auto* popup = chooser.getPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_TRUE (chooser.isPopupShowing());
    EXPECT_EQ (popup->getParentComponent(), &host);
    EXPECT_EQ (chooser.getHost(), &host);
    EXPECT_TRUE (popup->isCurrentlyModal());
    // This is the natural size. Scaling to the host is done by a transform, which getBounds
    // doesn't include.
    EXPECT_EQ (popup->getBounds(), juce::Rectangle<int> (0, 0, 1114, 253));
    EXPECT_EQ (popup->getComponentID(), "sequencerModePopup");

    chooser.showPopup();
    EXPECT_FALSE (chooser.isPopupShowing());
    // The pointer is still used after closing, so the popup must not be deleted within the call
    // that closes it.
    EXPECT_FALSE (popup->isCurrentlyModal());
    EXPECT_TRUE (picks.empty());

    // Each opening builds a new popup; moving the chooser elsewhere closes it.
    chooser.showPopup();
    EXPECT_TRUE (chooser.isPopupShowing());
    juce::Component other;
    // Adding the chooser to another parent takes it out of the host, and the popup must not stay
    // behind there.
    other.addAndMakeVisible (chooser);
    EXPECT_FALSE (chooser.isPopupShowing());
    EXPECT_TRUE (picks.empty());
}

TEST_F (ModeChooserTest, PopupScalesWithTheHostAndIsNotPlacedWithoutArea)
{
    struct Case
    {
        int w, h;
        float scale; // 0: not placed
    };

    // c = min (aw / 1114, ah / 253, 1.15 s), shown at c - 100 s / 1090.
    const auto expected = [] (float w, float h)
    {
        const auto s = std::min (w / 1024.0f, h / 768.0f);
        const auto g = 8.0f * 1.15f * s;
        const auto c = std::min ({ (w - 2 * g) / 1114.0f, (h - 2 * g) / 253.0f, 1.15f * s });
        return c - 100.0f * s / 1090.0f;
    };

    const Case cases[] = {
        { 1067, 800, expected (1067, 800) },
        { 800, 600, expected (800, 600) }, // below 1024 x 768 the scale is not 0
        { 1600, 1200, expected (1600, 1200) },
        { 0, 0, 0.0f },
        { 1067, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        host.setSize (c.w, c.h);
        chooser.showPopup();
        ASSERT_TRUE (chooser.isPopupShowing());
        const auto t = chooser.getPopup()->getTransform();

        if (c.scale > 0.0f)
        {
            EXPECT_NEAR (t.mat00, c.scale, 1e-5f);
            EXPECT_NEAR (t.mat11, c.scale, 1e-5f);
            // Unlike getBounds, this includes the transform, so it is the area covered in the
            // host. It is rounded to whole pixels, hence the slack of 1 around the margin.
            const auto placed = chooser.getPopup()->getBoundsInParent().toFloat();
            const auto g = 8.0f * 1.15f * std::min ((float) c.w / 1024.0f, (float) c.h / 768.0f);
            EXPECT_GE (placed.getX(), g - 1.0f);
            EXPECT_LE (placed.getRight(), (float) c.w - g + 1.0f);
            EXPECT_GE (placed.getY(), g - 1.0f);
            EXPECT_LE (placed.getBottom(), (float) c.h - g + 1.0f);
        }
        else
        {
            EXPECT_TRUE (t.isIdentity()) << "no singular transform";
        }

        // Closes the popup, so the next size is tested with a new opening and not with a resize.
        chooser.showPopup();
    }

    // Following the host's size while open.
    host.setSize (1067, 800);
    chooser.showPopup();
    // No call to the chooser in between: the popup must rescale by itself when the host changes.
    host.setSize (1600, 1200);
    EXPECT_NEAR (chooser.getPopup()->getTransform().mat00, expected (1600, 1200), 1e-5f);
    chooser.showPopup();
}

TEST_F (ModeChooserTest, PopupKeysMoveRoundTheRowPickOrClose)
{
    struct Case
    {
        QLSequencerMode current;
        std::vector<int> keys;
        int focusedRow;
        int picked; // -1: none, else the mode
        bool open;
    };

    using K = juce::KeyPress;
    // Left and up go back, right and down go on, and both ends wrap: right from Snake (4) gives
    // Flow (0), up from Flow gives Snake. Return and space pick the focused row and close, even if
    // it is the current mode. Escape closes without a pick.
    const Case cases[] = {
        { QLSequencerMode::binary, { K::leftKey }, 1, -1, true },
        { QLSequencerMode::binary, { K::rightKey }, 3, -1, true },
        { QLSequencerMode::snake, { K::rightKey }, 0, -1, true },
        { QLSequencerMode::flow, { K::upKey }, 4, -1, true },
        { QLSequencerMode::flow, { K::downKey, K::downKey }, 2, -1, true },
        { QLSequencerMode::gated, { K::rightKey, K::returnKey }, 2, (int) QLSequencerMode::binary, false },
        { QLSequencerMode::draw, { K::spaceKey }, 3, (int) QLSequencerMode::draw, false },
        { QLSequencerMode::draw, { K::escapeKey }, 3, -1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.current);
        seq().setFlowMode (true);
        enter (seq(), c.current);
        picks.clear();
        chooser.showPopup();
        auto* popup = chooser.getPopup();
        // The focus has to start on the current mode's row, since the moves in the table are
        // counted from there.
        ASSERT_EQ (popup->getFocusedRow(), QLSequencerModePopup::rowOfMode (c.current));

        for (const auto key : c.keys)
            EXPECT_TRUE (popup->keyPressed (K (key)));

        EXPECT_EQ (popup->getFocusedRow(), c.focusedRow);
        EXPECT_EQ (chooser.isPopupShowing(), c.open);
        if (c.picked < 0)
            EXPECT_TRUE (picks.empty());
        else
            EXPECT_EQ (picks, std::vector<QLSequencerMode> { (QLSequencerMode) c.picked });

        // Sent to closed popups as well, so the object has to survive the key press that closed
        // it.
        EXPECT_FALSE (popup->keyPressed (K ('a'))) << "other keys are not consumed";
        // Needed because showPopup toggles: after a case that has already closed the popup it
        // would open a new one.
        if (chooser.isPopupShowing())
            chooser.showPopup();
    }
}

TEST_F (ModeChooserTest, PopupCardsAtNaturalSizeHaveTheirWidthsPositionsAndLooks)
{
    enter (seq(), QLSequencerMode::binary);
    // Built on its own, without chooser or host, so no scaling applies and the pixel positions
    // below are in natural size.
    QLSequencerModePopup popup (QLSequencerMode::binary);
    ASSERT_EQ (popup.getBounds(), juce::Rectangle<int> (0, 0, 1114, 253));

    // The gaps are 11 pixels: the first card ends at 23 + 204 = 227 and the next starts at 238.
    // The last ends at 886 + 205 = 1091, which leaves the same 23 on the right. The first card is
    // one pixel narrower to make the sum fit.
    const int xs[] = { 23, 238, 454, 670, 886 };
    const int widths[] = { 204, 205, 205, 205, 205 };
    const char* names[] = { "Flow", "Gated", "Binary", "Draw", "Snake" };
    for (int row = 0; row < QLSequencerModePopup::numCards; ++row)
    {
        auto& card = popup.getCard (row);
        EXPECT_EQ (card.getBounds(), juce::Rectangle<int> (xs[row], 23, widths[row], 207)) << row;
        EXPECT_EQ (card.getName(), names[row]);
        EXPECT_EQ (card.getComponentID(), juce::String ("sequencerMode") + names[row]);
        EXPECT_EQ (card.getToggleState(), row == 2);
        // Counted from 1, because 0 means that no explicit order is set.
        EXPECT_EQ (card.getExplicitFocusOrder(), row + 1);
    }

    // Clicks on the shadow margin fall through.
    EXPECT_FALSE (popup.hitTest (11, 100));
    EXPECT_FALSE (popup.hitTest (500, 241));
    EXPECT_FALSE (popup.hitTest (1102, 100));
    EXPECT_TRUE (popup.hitTest (12, 12));
    EXPECT_TRUE (popup.hitTest (1101, 240));

    // At a scale of 1 an image pixel is a component pixel, so component bounds can be used to read
    // the image.
    const auto image = popup.createComponentSnapshot (popup.getLocalBounds(), true, 1.0f);
    widgettest::saveForInspection (image, "sequencer_mode_popup");

    // Needs one pixel of the exact colour, which a drawn shape gives where it covers a pixel
    // fully. Smoothed edges don't match.
    const auto contains = [&image] (juce::Rectangle<int> area, juce::Colour colour)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    return true;
        return false;
    };

    const juce::Colour panel (0xFF343440), card (0xFF474757), current (0xFF505064);
    // x 18 is between the panel's edge at 12 and the first card at 23.
    EXPECT_EQ (image.getPixelAt (18, 120), panel);
    EXPECT_EQ (image.getPixelAt (232, 120), panel) << "the gap between cards";
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the shadow fades out in the margin";
    EXPECT_GT (image.getPixelAt (556, 248).getAlpha(), 0) << "the shadow falls below the panel";

    for (int row = 0; row < QLSequencerModePopup::numCards; ++row)
    {
        SCOPED_TRACE (names[row]);
        const auto& bounds = popup.getCard (row).getBounds();
        const auto on = row == 2;
        // Far enough from the corner to miss its rounding, and clear of the icon and text.
        EXPECT_EQ (image.getPixelAt (bounds.getX() + 4, bounds.getBottom() - 4), on ? current : card);

        // Icon around (W / 2, 0.26 H), name from 0.44 H, description from 0.61 H.
        const auto iconArea = juce::Rectangle<int> (bounds.getCentreX() - 35, bounds.getY() + 35, 70, 40);
        // With H = 207 the name starts at 0.44 x 207 = 91 and the description at 0.61 x 207 = 126.
        // The icon's centre is at 0.26 x 207 = 54, inside the band from 35 to 75.
        const auto nameArea = juce::Rectangle<int> (bounds.getX() + 10, bounds.getY() + 91, bounds.getWidth() - 20, 24);
        const auto textArea =
            juce::Rectangle<int> (bounds.getX() + 10, bounds.getY() + 126, bounds.getWidth() - 20, 70);
        const juce::Colour onColour (0xFFFDF9BC), offColour (0xFFE5E5E6);
        EXPECT_TRUE (contains (iconArea, on ? onColour : offColour));
        // The other colour must be absent too, so an icon drawn partly in the wrong colour fails.
        EXPECT_FALSE (contains (iconArea, on ? offColour : onColour));
        EXPECT_TRUE (contains (nameArea, on ? onColour : offColour));
        // The description has the same colour on every card; only icon and name change on the
        // current one.
        EXPECT_TRUE (contains (textArea, offColour));
        // This band ends at 32, just above the icon area at 35, and is cut by 12 pixels at each
        // side.
        EXPECT_FALSE (contains (bounds.withHeight (30).withY (bounds.getY() + 2).reduced (12, 0), offColour))
            << "nothing above the icon";
    }
}

TEST_F (ModeChooserTest, ChooserPaintsTheModeIconUnderTheArrow)
{
    enter (seq(), QLSequencerMode::draw);
    // The icon comes from the mode the chooser last read, so it has to read the sequencer before
    // it is painted.
    chooser.updateFromSequencer();
    const auto image = widgettest::render (chooser);
    widgettest::saveForInspection (image, "sequencer_mode_chooser");

    const auto count = [&image] (juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y) == colour ? 1 : 0;
        return n;
    };

    const juce::Colour arrow (0xFFB6C1CF), icon (0xFFFDF9BC);
    EXPECT_EQ (image.getPixelAt (48, 2), juce::Colour (0xFF5C5C6E));
    EXPECT_GT (count ({ 0, 0, 96, 48 }, arrow), 0);
    EXPECT_EQ (count ({ 0, 48, 96, 48 }, arrow), 0);
    // The icon may reach up into the lower part of the button's half, so this area starts at 30
    // and not at 48. Arrow and icon have different colours, so the overlap of the areas doesn't
    // disturb the counts.
    EXPECT_GT (count ({ 0, 30, 96, 66 }, icon), 0);
    EXPECT_EQ (count ({ 0, 0, 96, 20 }, icon), 0);

    // Arrow square: min (96, 48, 96 x 0.95 x 0.25 x 0.68 x 0.8 x 0.95) = 11.8 pixels around the button centre.
    const auto* arrowImage = chooser.getMenuButton().getCurrentImage();
    ASSERT_NE (arrowImage, nullptr);
    const auto placed = widgettest::placedBounds (*arrowImage);
    EXPECT_NEAR (placed.getCentreX(), 48.0f, 0.01f);
    EXPECT_NEAR (placed.getCentreY(), 24.0f, 0.01f);
    // The arrow keeps its proportions within the square, so only its longer side has to equal the
    // square's side.
    EXPECT_NEAR (std::max (placed.getWidth(), placed.getHeight()), 96.0f * 0.95f * 0.25f * 0.68f * 0.8f * 0.95f, 0.01f);
}
