/*
 * Tests the settings panel as the plugin shows it, without audio device or MIDI input controls.
 * The fixture opens an editor, and the tests reach the panel through it and the mappings manager
 * through the processor, so a change made on one side can be checked on the other. Layout is
 * compared with tables of expected bounds at three editor sizes, and painting is checked by
 * sampling a few pixels of a rendered image.
 */
#include "QLSettingsPanelTestSupport.h"
#include "QLTestSupport.h"
#include "QLUiTestSupport.h"
#include "core/QLManager.h"
#include "core/QLMidiMappingsManager.h"
#include "core/QLUndoHistory.h"
#include "ui/foundation/QLControlButton.h"
#include "ui/foundation/QLFontSizeSelector.h"
#include "ui/foundation/QLFonts.h"
#include "ui/panels/QLMidiMappingsList.h"
#include "widgets/QLWidgetTestSupport.h"

namespace
{
    using Rect = juce::Rectangle<int>;
    const juce::Colour panelFill { 0xff373743 };

    /** Where the panel's parts lie at one editor size (worked out from its layout rules by hand). */
    struct Layout
    {
        int editorWidth, editorHeight;
        // The panel's bounds are relative to the editor, the others to the panel. The latter
        // therefore double as pixel positions in an image of the panel.
        Rect panel, channel, channelLabel, fontSize, fontSizeLabel, list, mappingsLabel;
        int listRowHeight, corner;
    };

    // The panel reaches the editor's bottom at each size: 68 + 732 = 800, 85 + 915 = 1000 and 51 +
    // 549 = 600. Changing a layout rule means working out all three entries again.
    const Layout pluginLayouts[] = {
        { 1067,
          800,
          { 0, 68, 1067, 732 },
          { 305, 51, 457, 29 },
          { 71, 54, 213, 22 },
          { 305, 649, 457, 23 },
          { 71, 649, 213, 22 },
          { 305, 93, 457, 543 },
          { 71, 104, 213, 22 },
          29,
          5 },
        { 1333,
          1000,
          { 0, 85, 1333, 915 },
          { 381, 64, 571, 37 },
          { 88, 69, 267, 27 },
          { 381, 812, 571, 28 },
          { 88, 813, 267, 27 },
          { 381, 117, 571, 679 },
          { 88, 131, 267, 27 },
          37,
          7 },
        { 800,
          600,
          { 0, 51, 800, 549 },
          { 229, 38, 342, 22 },
          { 53, 41, 160, 16 },
          { 229, 487, 342, 17 },
          { 53, 487, 160, 16 },
          { 229, 70, 342, 407 },
          { 53, 78, 160, 16 },
          22,
          4 },
    };

    void expectLayout (QLSettingsPanel& panel, const Layout& l)
    {
        // Added to each failure message, since one table entry runs through many checks.
        const auto size = juce::String (l.editorWidth) + "x" + juce::String (l.editorHeight);
        EXPECT_EQ (panel.getBounds(), l.panel) << size;
        EXPECT_EQ (panel.getChannelBox().getBounds(), l.channel) << size;
        EXPECT_EQ (panel.getChannelLabel().getBounds(), l.channelLabel) << size;
        EXPECT_EQ (panel.getFontSizeSelector().getBounds(), l.fontSize) << size;
        EXPECT_EQ (panel.getFontSizeLabel().getBounds(), l.fontSizeLabel) << size;
        EXPECT_EQ (panel.getMappingsList().getBounds(), l.list) << size;
        EXPECT_EQ (panel.getMappingsList().getListBox().getRowHeight(), l.listRowHeight) << size;
        EXPECT_EQ (panel.getMappingsLabel().getBounds(), l.mappingsLabel) << size;
        // The font follows the panel's height and not the label's: for 732 it is 732 * 0.014 *
        // 1.1, about 11.27 pixels.
        EXPECT_FLOAT_EQ (panel.getMappingsLabel().getFont().getHeight(),
                         getExtraBoldFont ((float) l.panel.getHeight() * 0.014f * 1.1f, 0.1f).getHeight())
            << size;
    }

    /** Checks the rounded fill behind an area: the fill just inside, rounded off at the very corner. */
    void expectRoundedFill (const juce::Image& image, Rect area, int corner)
    {
        // The middles of the left and bottom edges lie clear of the rounding. The very corner must
        // not be fully opaque, while the point one radius in from both sides must already have the
        // full fill.
        EXPECT_EQ (image.getPixelAt (area.getX() + 1, area.getCentreY()), panelFill) << area.toString();
        EXPECT_EQ (image.getPixelAt (area.getCentreX(), area.getBottom() - 1), panelFill) << area.toString();
        EXPECT_LT (image.getPixelAt (area.getX(), area.getY()).getAlpha(), 0xff) << area.toString();
        EXPECT_EQ (image.getPixelAt (area.getX() + corner, area.getY() + corner), panelFill) << area.toString();
        EXPECT_EQ (image.getPixelAt (area.getX() - 2, area.getCentreY()).getAlpha(), 0) << "transparent outside";
    }

    class SettingsPanelTest : public editortest::EditorFixture
    {
    protected:
        // Looks up the panel through the editor each time, so it must not be called once a test
        // has reset the editor.
        QLSettingsPanel& panel() { return *editor->getSettingsPanel(); }
        QLMidiMappingsManager& mappings() { return processor->getManager().getMidiMappingsManager(); }
    };
} // namespace

TEST_F (SettingsPanelTest, PluginPanelHasNoDeviceControlsAndIgnoresAHolder)
{
    EXPECT_EQ (panel().getAudioDeviceBox(), nullptr);
    EXPECT_EQ (panel().getMidiInputsList(), nullptr);
    EXPECT_EQ (panel().getAudioDeviceLabel(), nullptr);
    EXPECT_EQ (panel().getMidiInputLabel(), nullptr);
    EXPECT_EQ (panel().findChildWithID ("audioDevice"), nullptr);
    for (auto* child : panel().getChildren())
        EXPECT_NE (child->getName(), "midiInputs");

    settingstest::TestHolder holder (settingstest::threeTypes());
    // The plugin panel has nowhere to show devices, so attaching, refreshing and broadcasting must
    // leave both its type names and the holder's scan count alone.
    panel().attachStandaloneHolder (holder);
    panel().refreshAudioDeviceList();
    holder.broadcast();
    EXPECT_TRUE (panel().getDeviceTypeNames().isEmpty());
    // A holder already scans its types while it is built. A second one that is never attached
    // supplies that baseline, so the test needs no fixed number.
    settingstest::TestHolder untouched (settingstest::threeTypes());
    EXPECT_EQ (holder.deviceManager.type (0).scans, untouched.deviceManager.type (0).scans)
        << "only the manager's own first scans";

    // Closes the editor while the holder is still alive, then broadcasts once more to show that
    // the destroyed panel is not called.
    editor.reset();
    holder.broadcast();
}

TEST_F (SettingsPanelTest, PluginLayoutAtSeveralEditorSizes)
{
    for (const auto& l : pluginLayouts)
    {
        editor->setSize (l.editorWidth, l.editorHeight);
        expectLayout (panel(), l);

        const auto image = widgettest::render (panel());
        uitest::saveIfAsked (image, "settings_plugin_" + juce::String (l.editorWidth));
        expectRoundedFill (image, l.list, l.corner);
        // The sample lies four pixels left of the channel box, in the gap between it and its
        // label.
        EXPECT_EQ (image.getPixelAt (l.channel.getX() - 4, l.channel.getCentreY()).getAlpha(), 0)
            << "nothing painted beside the controls";
    }
}

TEST_F (SettingsPanelTest, LabelsAndTheirLook)
{
    const std::pair<juce::Label*, const char*> labels[] = { { &panel().getMappingsLabel(), "MIDI Mappings" },
                                                            { &panel().getChannelLabel(), "MIDI Map Channel" },
                                                            { &panel().getFontSizeLabel(), "Font Size" } };
    for (const auto& [label, text] : labels)
    {
        EXPECT_EQ (label->getText(), juce::String (text));
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xffb6c1cf));
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centredRight);
        // Both start as true, so the checks for false only pass if the label really reports that
        // it ignores the mouse.
        bool self = true, children = true;
        label->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
    }
}

TEST_F (SettingsPanelTest, ChannelBoxShowsAndSetsTheMappingChannel)
{
    auto& box = panel().getChannelBox();
    EXPECT_EQ (box.getComponentID(), "midiMapChannel");
    // OMNI plus the 16 MIDI channels.
    EXPECT_EQ (box.getNumItems(), 17);
    EXPECT_EQ (&box.getLookAndFeel(), &panel().getComboLook());
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), panelFill);

    struct Case
    {
        int channel;
        const char* text;
    };

    // From manager to box: the text must have changed by the time the setter returns, as nothing
    // is flushed in between.
    for (const auto& c : { Case { 16, "16" }, Case { 0, "OMNI" }, Case { 1, "1" } })
    {
        mappings().setMidiInputChannel (c.channel);
        EXPECT_EQ (box.getText(), juce::String (c.text)) << c.channel;
    }

    for (const auto& c : { Case { 16, "16" }, Case { 0, "OMNI" }, Case { 7, "7" } })
    {
        // From box to manager: IDs are the channel plus 1, because a ComboBox keeps 0 for no
        // selection. OMNI, channel 0, is therefore ID 1 and channel 16 is ID 17.
        box.setSelectedId (c.channel + 1, juce::sendNotificationSync);
        EXPECT_EQ (mappings().getMidiInputChannel(), c.channel) << c.text;
        EXPECT_EQ (box.getText(), juce::String (c.text));
    }
}

TEST_F (SettingsPanelTest, ResetAllClearsEveryAssignmentWithoutAnUndoStep)
{
    auto& button = panel().getResetAllButton();
    // The bounds and font numbers below hold only for this size, where the panel is 1067 wide and
    // 732 high.
    editor->setSize (1067, 800);
    EXPECT_EQ (button.getComponentID(), "Reset_Midi_Maps");
    EXPECT_EQ (button.getName(), "Reset All");
    EXPECT_EQ (button.getTooltip(), juce::String());
    EXPECT_FALSE (button.getClickingTogglesState());
    EXPECT_FLOAT_EQ (button.textWidthPercent, 55.0f);
    EXPECT_NE (button.getNormalImage(), nullptr);
    EXPECT_NE (button.getDownImage(), nullptr);

    // x = list right 762 + rnd(0.018 W) = 781; width max(rnd(0.084 W), text width / 0.55 + 4); the label's y and
    // height.
    const auto textWidth = getRegularFont (732.0f * 0.014f * 1.1f, 0.1f).getStringWidthFloat ("Reset All");
    // 0.084 * 1067 = 89.6 rounds to the minimum of 90. Dividing the text width by 0.55 gives the
    // width at which the text fills the 55 percent checked above.
    const auto width = std::max (90, juce::roundToInt (textWidth / 0.55f) + 4);
    EXPECT_EQ (button.getBounds(), Rect (781, 104, width, 22));
    // The scale applied to 0.35 of the button's height, 22 * 0.35 = 7.7, must give the labels'
    // font height of about 11.27, which makes it about 1.464.
    EXPECT_NEAR ((double) button.getProperties()["controlButtonFontScale"], 732.0 * 0.014 * 1.1 / (22.0 * 0.35), 1e-4);

    auto& undo = processor->getManager().getUndoHistory();
    // Counted before the assignments, so the comparison at the end covers both the setters and the
    // reset.
    const auto entries = undo.getNumEntries();
    for (int i = 0; i < 10; ++i)
    {
        // Controllers go to mappings 0 to 9 and notes to mappings 20 to 29, so the reset has to
        // clear both kinds.
        mappings().setControllerCC (i, i);
        mappings().setControllerNote (i + 20, 60 + i);
    }

    widgettest::click (button, widgettest::leftButton);

    // Goes through every mapping and not just the twenty set above, so a reset that disturbed
    // another one would show.
    for (int i = 0; i < QLMidiMappingsManager::numMappings; ++i)
    {
        EXPECT_EQ (mappings().getMapping (i).cc, QLMidiMapping::unassigned) << i;
        EXPECT_EQ (mappings().getMapping (i).note, QLMidiMapping::unassigned) << i;
    }
    EXPECT_EQ (undo.getNumEntries(), entries);
    // An unchanged entry count could hide a transaction that was begun and never closed, so that
    // is checked separately.
    EXPECT_FALSE (undo.isTransactionOpen());
    EXPECT_FALSE (button.getToggleState());
}
