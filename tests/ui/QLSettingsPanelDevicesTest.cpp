/*
 * Tests the settings panel of the standalone app, with its audio device box and MIDI input list,
 * against fake device types and fake inputs. A test opens devices if it needs them, attaches the
 * holder to the panel, acts through the box, a row click or a change in the fakes, and then checks
 * the result; device changes are flushed first so that pending notifications have arrived. Item
 * IDs in the device box come in blocks of 48 per type, and many expected numbers rest on that.
 * Scan counts on the fake types reveal whether the panel rebuilt its list, and the inputs fake
 * records enabling and routing.
 */
#include "QLSettingsPanelTestSupport.h"
#include "QLTestSupport.h"
#include "QLUiTestSupport.h"
#include "core/QLManager.h"
#include "core/QLMidiMappingsManager.h"
#include "ui/panels/QLMidiMappingsList.h"
#include "widgets/QLWidgetTestSupport.h"

#include <vector>

namespace
{
    using settingstest::drums;
    using settingstest::keys;
    using settingstest::pads;

    // Compared exactly with rendered pixels, so it must match the colour the row paints its dot
    // with.
    const juce::Colour dotColour { 0xfffffee1 };

    // Reads the menu behind the box, because section headings have no item ID and are not among
    // the items that the box counts.
    juce::StringArray sectionHeadings (juce::ComboBox& box)
    {
        juce::StringArray headings;
        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
            if (it.getItem().isSectionHeader)
                headings.add (it.getItem().text);
        return headings;
    }

    /** The item IDs of the box whose text starts with the prefix. */
    std::vector<int> itemIds (juce::ComboBox& box, const juce::String& prefix)
    {
        std::vector<int> ids;
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i).startsWith (prefix))
                ids.push_back (box.getItemId (i));
        return ids;
    }

    class StandaloneSettingsTest : public settingstest::StandaloneFixture
    {
    protected:
        juce::ComboBox& deviceBox() { return *panel->getAudioDeviceBox(); }
        qltest::FakeDeviceType& type (int i) { return holder->deviceManager.type (i); }

        void choose (int itemId)
        {
            // The synchronous notification runs the box's change handler before this call returns;
            // the flush then lets the resulting device change come back to the panel.
            deviceBox().setSelectedId (itemId, juce::sendNotificationSync);
            holder->flush();
        }

        /** Opens a device of the first type, with this input. */
        void useAlpha (const juce::String& input)
        {
            auto& dm = holder->deviceManager;
            // Switches type only when another one is current, closing its device first. A test can
            // therefore call this repeatedly and start each round from the same output.
            if (dm.getCurrentAudioDeviceType() != "Alpha")
            {
                dm.closeAudioDevice();
                dm.setCurrentAudioDeviceType ("Alpha", true);
            }
            juce::AudioDeviceManager::AudioDeviceSetup setup;
            setup.outputDeviceName = "Alpha Out 1";
            setup.inputDeviceName = input;
            // setAudioDeviceSetup returns an error message, so an empty string means that the
            // device opened.
            ASSERT_EQ (dm.setAudioDeviceSetup (setup, true), juce::String());
            holder->flush();
            ASSERT_EQ (deviceBox().getText(), "Alpha Out 1");
        }

        /** The row component of the MIDI input list under a row's centre. */
        juce::Component& midiRow (int row)
        {
            // Row positions here are relative to the list component, which is also what
            // getComponentAt expects. The row must be scrolled into view, or there is no component
            // at its centre.
            auto& list = *panel->getMidiInputsList();
            auto* c = list.getComponentAt (list.getRowPosition (row, true).getCentre());
            // The function returns a reference, so it cannot use an ASSERT macro, which needs a
            // void function.
            if (c == nullptr)
                throw std::runtime_error ("no MIDI input row"); // fails the test
            return *c;
        }

        void clickMidiRow (int row) { widgettest::click (midiRow (row), widgettest::leftButton); }

        /** Whether the row shows the enabled dot, in a fresh image of the panel. */
        bool rowHasDot (int row)
        {
            // Renders anew on each call, so a change in the fake inputs shows up without a repaint
            // request.
            auto& list = *panel->getMidiInputsList();
            const auto image = widgettest::render (*panel);
            // The row position is relative to the list; adding the list's own position turns it
            // into panel coordinates, which are the pixels of the image.
            const auto rowArea = list.getRowPosition (row, true) + list.getPosition();
            // Only the left tenth of the row is searched: a row 457 pixels wide gives a strip of
            // 45.
            const auto dotArea = rowArea.withWidth (rowArea.getWidth() / 10);
            for (int y = dotArea.getY(); y < dotArea.getBottom(); ++y)
                for (int x = dotArea.getX(); x < dotArea.getRight(); ++x)
                    if (image.getPixelAt (x, y) == dotColour)
                        return true;
            return false;
        }
    };
} // namespace

TEST_F (StandaloneSettingsTest, StandaloneLayoutAndLooks)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> audio, audioLabel, midi, midiLabel, channel, list;
        int midiRowHeight;
    };

    // The device controls take their room from the mappings list. At 1067 x 800 the audio box sits
    // at y 51, where the plugin panel has its channel box, and the mappings list starts at 268
    // instead of 93. Its bottom stays at 636 in both: 268 + 368 and 93 + 543.
    const Case cases[] = {
        { 1067,
          800,
          { 305, 51, 457, 29 },
          { 71, 54, 213, 22 },
          { 305, 93, 457, 120 },
          { 71, 142, 213, 22 },
          { 305, 226, 457, 29 },
          { 305, 268, 457, 368 },
          26 },
        { 1333,
          1000,
          { 381, 64, 571, 37 },
          { 88, 69, 267, 27 },
          { 381, 117, 571, 151 },
          { 88, 179, 267, 27 },
          { 381, 284, 571, 37 },
          { 381, 337, 571, 459 },
          32 },
        { 800,
          600,
          { 229, 38, 342, 22 },
          { 53, 41, 160, 16 },
          { 229, 70, 342, 90 },
          { 53, 107, 160, 16 },
          { 229, 170, 342, 22 },
          { 229, 202, 342, 275 },
          19 },
    };

    for (const auto& c : cases)
    {
        // Resizing the editor lays out the panel, so the bounds can be read straight away.
        editor->setSize (c.w, c.h);
        EXPECT_EQ (panel->getAudioDeviceBox()->getBounds(), c.audio) << c.w;
        EXPECT_EQ (panel->getAudioDeviceLabel()->getBounds(), c.audioLabel) << c.w;
        EXPECT_EQ (panel->getMidiInputsList()->getBounds(), c.midi) << c.w;
        EXPECT_EQ (panel->getMidiInputLabel()->getBounds(), c.midiLabel) << c.w;
        EXPECT_EQ (panel->getMidiInputsList()->getRowHeight(), c.midiRowHeight) << c.w;
        EXPECT_EQ (panel->getChannelBox().getBounds(), c.channel) << c.w;
        EXPECT_EQ (panel->getMappingsList().getBounds(), c.list) << c.w;

        const auto image = widgettest::render (*panel);
        uitest::saveIfAsked (image, "settings_standalone_" + juce::String (c.w));
        const juce::Colour fill (0xff373743);
        // One pixel inside the left edge at half height meets the fill without touching a corner;
        // three pixels outside must still be transparent.
        EXPECT_EQ (image.getPixelAt (c.midi.getX() + 1, c.midi.getCentreY()), fill) << "the inputs list's panel";
        EXPECT_EQ (image.getPixelAt (c.list.getX() + 1, c.list.getCentreY()), fill) << "the mappings list's panel";
        EXPECT_EQ (image.getPixelAt (c.midi.getX() - 3, c.midi.getCentreY()).getAlpha(), 0);
    }

    EXPECT_EQ (deviceBox().getComponentID(), "audioDevice");
    EXPECT_EQ (&deviceBox().getLookAndFeel(), &panel->getComboLook());
    EXPECT_EQ (deviceBox().getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (panel->getMidiInputsList()->getName(), "midiInputs");
    EXPECT_EQ (panel->getAudioDeviceLabel()->getText(), "Audio Device");
    EXPECT_EQ (panel->getMidiInputLabel()->getText(), "MIDI Input");
    EXPECT_EQ (panel->getMidiInputsList()->findColour (juce::ListBox::backgroundColourId).getAlpha(), 0);
}

TEST_F (StandaloneSettingsTest, OneHeadingPerTypeAndTheOpenDeviceSelected)
{
    // A refresh without a holder has no device manager to ask, so it must leave the box empty.
    panel->refreshAudioDeviceList();
    EXPECT_EQ (deviceBox().getNumItems(), 0) << "nothing before a holder attaches";

    openDevices();
    attach();
    EXPECT_EQ (panel->getDeviceTypeNames(), juce::StringArray ({ "Alpha", "Beta", "Gamma" }));
    EXPECT_EQ (sectionHeadings (deviceBox()), juce::StringArray ({ "Alpha", "Beta", "Gamma" }));
    // Alpha fills its block of 48, Beta adds two outputs and Gamma one. The three headings are not
    // counted.
    EXPECT_EQ (deviceBox().getNumItems(), 48 + 2 + 1);
    // An ID is the type's index times 48, plus the device's index, plus 1. Beta starts at 1 * 48 +
    // 0 + 1 = 49 and Gamma at 2 * 48 + 0 + 1 = 97, although Beta leaves most of its block unused.
    EXPECT_EQ (itemIds (deviceBox(), "Beta"), (std::vector<int> { 49, 50 }));
    EXPECT_EQ (itemIds (deviceBox(), "Gamma"), (std::vector<int> { 97 }));
    EXPECT_EQ (deviceBox().getSelectedId(), 1);
    EXPECT_EQ (deviceBox().getText(), "Alpha Out 1");
}

TEST_F (StandaloneSettingsTest, AttachingWhileThePanelIsSelectedFillsTheList)
{
    openDevices();
    // The panel becomes visible before it has a holder, so attaching has to fill the box by itself
    // rather than wait for the panel to be shown.
    processor->getManager().setExtraPanel (2);
    ASSERT_TRUE (panel->isVisible());
    EXPECT_EQ (deviceBox().getNumItems(), 0);

    panel->attachStandaloneHolder (*holder);
    EXPECT_EQ (deviceBox().getNumItems(), 51);
    EXPECT_EQ (deviceBox().getText(), "Alpha Out 1");
}

TEST_F (StandaloneSettingsTest, NothingSelectedWhenNoDeviceIsOpen)
{
    // With no device opened, the box still lists every output, but its selected ID is 0, which in
    // a ComboBox means no selection.
    attach();
    EXPECT_EQ (deviceBox().getNumItems(), 51);
    EXPECT_EQ (deviceBox().getSelectedId(), 0);
    EXPECT_EQ (deviceBox().getText(), juce::String());
}

TEST_F (StandaloneSettingsTest, ChoosingAnItemSwitchesTypeAndOutputAndKeepsAnInput)
{
    openDevices();
    attach();

    struct Case
    {
        const char* currentInput;
        int itemId;
        const char *type, *output, *input;
    };

    // Decoding reverses the ID rule: for 50, (50 - 1) / 48 = 1 picks Beta and (50 - 1) % 48 = 1
    // picks its second output. For 48 the same sums give type 0 and index 47, the last place in
    // Alpha's block.
    const Case cases[] = {
        { "Alpha Mic", 48, "Alpha", "Alpha Out 48", "Alpha Mic" },    // the block's 48th item; input kept
        { "Shared In", 50, "Beta", "Beta Out 2", "Shared In" },       // the same-named input of the new type
        { "Alpha Mic", 49, "Beta", "Beta Out 1", "Beta Line" },       // else the new type's default input
        { "Alpha Mic", 97, "Gamma", "Gamma Duplex", "Gamma Duplex" }, // one device both ways
    };

    for (const auto& c : cases)
    {
        // The previous case may have left Beta or Gamma open, so each one returns to Alpha with
        // its own starting input.
        useAlpha (c.currentInput);
        choose (c.itemId);

        const auto setup = holder->deviceManager.getAudioDeviceSetup();
        EXPECT_EQ (holder->deviceManager.getCurrentAudioDeviceType(), juce::String (c.type)) << c.itemId;
        EXPECT_EQ (setup.outputDeviceName, juce::String (c.output)) << c.itemId;
        EXPECT_EQ (setup.inputDeviceName, juce::String (c.input)) << c.itemId;
        // The setup holds only names; this proves that a device is really open behind them.
        ASSERT_NE (holder->deviceManager.getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (deviceBox().getSelectedId(), c.itemId) << "the box follows the new device";
    }
}

TEST_F (StandaloneSettingsTest, BroadcastsRebuildOnlyAfterAChange)
{
    openDevices();
    attach();
    // Holds the expected count. Each ++scans below demands exactly one more scan, and a plain
    // scans demands none, so a double rebuild fails as well.
    auto scans = type (0).scans;

    holder->broadcast();
    EXPECT_EQ (type (0).scans, scans) << "nothing changed: no rebuild";

    auto setup = holder->deviceManager.getAudioDeviceSetup();
    // The device names stay the same here, so a changed buffer size alone must count as a new
    // setup.
    setup.bufferSize = 256;
    holder->deviceManager.setAudioDeviceSetup (setup, true);
    holder->flush();
    EXPECT_EQ (type (0).scans, ++scans) << "a new setup";

    holder->broadcast();
    EXPECT_EQ (type (0).scans, scans);

    // The output is added before the type reports, so the rebuild finds it. It takes the next free
    // ID in Beta's block, 48 + 2 + 1 = 51.
    type (1).outputs.add ("Beta Out 3");
    type (1).reportListChange();
    holder->flush();
    EXPECT_EQ (type (0).scans, ++scans) << "a type reported a new list";
    EXPECT_EQ (itemIds (deviceBox(), "Beta"), (std::vector<int> { 49, 50, 51 }));

    holder->deviceManager.closeAudioDevice();
    holder->flush();
    EXPECT_EQ (type (0).scans, ++scans) << "the device closed";
    EXPECT_EQ (deviceBox().getSelectedId(), 0);

    // The closed state must be remembered too: a second broadcast without a device is again no
    // change.
    holder->broadcast();
    EXPECT_EQ (type (0).scans, scans);

    panel->refreshAudioDeviceList();
    EXPECT_EQ (type (0).scans, ++scans) << "showing the panel always rebuilds";
}

namespace
{
    class CrowdedTypeTest : public StandaloneSettingsTest
    {
    protected:
        // Replaces the fixture's device types with one that overflows its block and one that
        // follows it.
        std::vector<qltest::FakeTypeSpec> deviceTypes() override
        {
            auto many = qltest::numberedNames ("Many", 60);
            // Blank names go in at the front and between "Many 9" and "Many 10". They must be
            // skipped without using up an ID, so "Many 48" gets ID 48 although it stands at index
            // 49 of this list.
            many.insert (0, {});
            many.insert (10, {});
            return { { "Crowded", many, { "Crowded In" } }, { "Next", { "Next Out" }, { "Next In" } } };
        }
    };
} // namespace

TEST_F (CrowdedTypeTest, EveryItemStaysInItsOwnTypesBlock)
{
    attach();

    const auto crowded = itemIds (deviceBox(), "Many");
    ASSERT_EQ (crowded.size(), 48u) << "at most 48 named devices a type";
    // The IDs must run from 1 to 48 without a gap, so neither a blank name nor the twelve surplus
    // devices may shift them.
    for (size_t i = 0; i < crowded.size(); ++i)
        EXPECT_EQ (crowded[i], (int) i + 1);
    EXPECT_EQ (deviceBox().getItemText (47), "Many 48");
    EXPECT_EQ (itemIds (deviceBox(), "Next"), (std::vector<int> { 49 }));
    for (int i = 0; i < deviceBox().getNumItems(); ++i)
        EXPECT_TRUE (deviceBox().getItemText (i).isNotEmpty());

    // The first ID after the full block must reach the next type and not the 49th device of
    // "Crowded".
    choose (49);
    EXPECT_EQ (holder->deviceManager.getCurrentAudioDeviceType(), "Next");
    EXPECT_EQ (holder->deviceManager.getAudioDeviceSetup().outputDeviceName, "Next Out");
    EXPECT_EQ (holder->deviceManager.getAudioDeviceSetup().inputDeviceName, "Next In");

    choose (48); // the last item of the first block switches back to its own type
    EXPECT_EQ (holder->deviceManager.getCurrentAudioDeviceType(), "Crowded");
    EXPECT_EQ (holder->deviceManager.getAudioDeviceSetup().outputDeviceName, "Many 48");
    EXPECT_EQ (holder->deviceManager.getAudioDeviceSetup().inputDeviceName, "Crowded In");
    EXPECT_EQ (deviceBox().getSelectedId(), 48);
}

TEST_F (StandaloneSettingsTest, DotsMarkExactlyTheEnabledInputs)
{
    inputs.enabled = { pads.identifier };
    attach();
    EXPECT_FALSE (rowHasDot (0));
    EXPECT_TRUE (rowHasDot (1));
    EXPECT_FALSE (rowHasDot (2));

    // The fake is changed without any notification, so the dots can only be right if the rows look
    // up the enabled state when they paint.
    inputs.enabled = { keys.identifier, drums.identifier };
    EXPECT_TRUE (rowHasDot (0));
    EXPECT_FALSE (rowHasDot (1));
    EXPECT_TRUE (rowHasDot (2));
}

TEST_F (StandaloneSettingsTest, NoDotsAndNoSwitchingWithoutAHolder)
{
    // The input is enabled in the fake, yet it gets no dot, because without a holder there is
    // nowhere to route it.
    inputs.enabled = { pads.identifier };
    EXPECT_FALSE (rowHasDot (1));
    clickMidiRow (0);
    EXPECT_EQ (inputs.enableCalls, 0);
}

TEST_F (StandaloneSettingsTest, AClickEnablesAndRoutesOrDisablesAndUnroutesOnce)
{
    attach();
    auto* collector = &holder->collector;

    // Row 0 is the keys input. Enabling it must also register the holder's collector as the
    // callback for that identifier.
    clickMidiRow (0);
    EXPECT_EQ (inputs.enabled, juce::StringArray (keys.identifier));
    EXPECT_EQ (inputs.enableCalls, 1);
    ASSERT_EQ (inputs.added.size(), 1u);
    EXPECT_EQ (inputs.added[0].identifier, keys.identifier);
    EXPECT_EQ (inputs.added[0].callback, collector);
    EXPECT_TRUE (inputs.removed.empty());
    EXPECT_TRUE (rowHasDot (0));

    // The second click has to unroute the same pair of identifier and callback. The counts from
    // the first click must not move, which shows that nothing was enabled or routed again on the
    // way.
    clickMidiRow (0);
    EXPECT_TRUE (inputs.enabled.isEmpty());
    EXPECT_EQ (inputs.disableCalls, 1);
    ASSERT_EQ (inputs.removed.size(), 1u);
    EXPECT_EQ (inputs.removed[0].identifier, keys.identifier);
    EXPECT_EQ (inputs.removed[0].callback, collector);
    EXPECT_EQ (inputs.added.size(), 1u);
    EXPECT_EQ (inputs.enableCalls, 1);
    EXPECT_FALSE (rowHasDot (0));
}

TEST_F (StandaloneSettingsTest, AnInputThatCannotBeOpenedStaysWithoutADot)
{
    inputs.unopenable = { pads.identifier };
    attach();

    clickMidiRow (1);
    // The attempt is counted, but the input does not become enabled. Routing must therefore depend
    // on the outcome and not on the click.
    EXPECT_EQ (inputs.enableCalls, 1);
    EXPECT_TRUE (inputs.enabled.isEmpty());
    EXPECT_TRUE (inputs.added.empty()) << "nothing routed";
    EXPECT_FALSE (rowHasDot (1));
}

TEST_F (StandaloneSettingsTest, TheListFollowsTheWatcherAndKeepsItsLastRows)
{
    attach();
    auto& list = *panel->getMidiInputsList();
    auto& watcher = processor->getManager().getMidiManager();
    // The height of the viewport's content is the number of rows times the row height, so it shows
    // how many rows the list holds, even those out of view.
    const auto contentHeight = [&list] { return list.getViewport()->getViewedComponent()->getHeight(); };
    widgettest::render (*panel);
    EXPECT_EQ (contentHeight(), 3 * list.getRowHeight());

    const juce::MidiDeviceInfo flute { "Flute", "midi-flute" };
    inputs.devices = { keys, pads, drums, flute };
    // Calls the watcher's timer function directly, so the test does not have to wait for the
    // timer.
    watcher.timerCallback();
    EXPECT_EQ (contentHeight(), 4 * list.getRowHeight()) << "the new input's row, at once";

    inputs.devices = {};
    watcher.timerCallback();
    EXPECT_EQ (contentHeight(), 4 * list.getRowHeight()) << "an emptied list keeps the last rows";

    // Row 3 still shows the flute, which is no longer in the fake's device list. The click must
    // check the current devices rather than rely on the row.
    clickMidiRow (3);
    EXPECT_EQ (inputs.enableCalls, 0) << "an input the system no longer lists is never enabled";
    EXPECT_TRUE (inputs.enabled.isEmpty());
}

TEST_F (StandaloneSettingsTest, NothingOfThePanelIsLeftRegisteredAfterTheEditorCloses)
{
    openDevices();
    attach();
    const auto scans = type (0).scans;

    // Destroys the panel as well, so from here on the test may only use the holder, the inputs and
    // the processor. Everything the panel may have listened to is then triggered in turn: a
    // listener left behind would be called on a destroyed object or cause another scan.
    editor.reset();

    holder->broadcast();
    type (0).reportListChange();
    holder->flush();
    inputs.devices = { keys };
    processor->getManager().getMidiManager().timerCallback();
    auto& mappings = processor->getManager().getMidiMappingsManager();
    mappings.setMidiInputChannel (5);
    mappings.setControllerCC (0, 3);
    mappings.resetMappingsList();
    // Gives queued asynchronous messages time to be delivered before the count is compared.
    qltest::pumpMessages (20);

    EXPECT_EQ (type (0).scans, scans) << "no rebuild by the closed panel";
}

TEST_F (StandaloneSettingsTest, ARemovedDeviceTypeLeavesTheListAndIsNotTouchedAgain)
{
    openDevices();
    attach();
    // Removing Gamma also destroys it, so the panel must drop its pointer without calling the
    // type, and type (2) must not be used afterwards.
    holder->deviceManager.removeAudioDeviceType (&type (2));
    holder->broadcast();
    EXPECT_EQ (panel->getDeviceTypeNames(), juce::StringArray ({ "Alpha", "Beta" }));
    EXPECT_EQ (sectionHeadings (deviceBox()), juce::StringArray ({ "Alpha", "Beta" }));

    editor.reset(); // unregisters from the types that remain, and only from them
    type (1).reportListChange();
    holder->flush();
}
