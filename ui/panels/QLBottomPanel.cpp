/*
 * Runs a strip of preset slots with an expand button on its left and a clear button on its right.
 * Clicks edit the library inside an undo transaction; quickPresetsChanged then copies the
 * library's slot states into button properties, which the slot look reads while painting. The
 * flash after a long press takes the same route, with a timer writing a brightness property.
 * Expanding is handed to the onExpandClicked callback, and setExpandButtonState shows the outcome.
 */
#include "ui/panels/QLBottomPanel.h"

#include "resources/QLBinaryDataImages.h"
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/foundation/QLTooltipTexts.h"

namespace
{
    constexpr const char* brightnessProperty = "triggerAfterHoldActionBrigth";
    constexpr float flashStartBrightness = 0.5f;

    // Returns null if the resource is absent or cannot be parsed, so callers must test the result.
    std::unique_ptr<juce::Drawable> parseExpandImage()
    {
        int size = 0;
        const auto* data = QLBinaryDataImages::getNamedResource ("SequencerExpand_svg", size);
        if (data == nullptr || size <= 0)
            return {};

        auto image = juce::Drawable::createFromImageData (data, (size_t) size);
        if (image != nullptr)
            image->replaceColour (juce::Colour (0xff313646), juce::Colour (0xffe5e5e6));
        return image;
    }
} // namespace

juce::Colour QLBottomPanel::QLQuickPresetButtonLAF::getCellColour (const juce::Button& button)
{
    const auto& properties = button.getProperties();
    // Loaded wins over occupied, and a button without either property gets the empty colour.
    auto colour = (bool) properties.getWithDefault ("loaded", false)     ? juce::Colour (0xffabaa93)
                  : (bool) properties.getWithDefault ("occupied", false) ? juce::Colour (0xff5f5e5b)
                                                                         : juce::Colour (0xff484857);

    if (const auto* brightness = properties.getVarPointer (brightnessProperty))
    {
        // Each channel moves towards white: 255 - (255 - c) / (1 + v), truncated.
        const auto v = juce::jmax (0.0, (double) *brightness);
        // With v = 0.5 a channel of 72 becomes 255 - 183 / 1.5 = 133; with v = 0 it stays at 72,
        // so a finished flash leaves no trace.
        const auto lift = [v] (juce::uint8 c) { return (juce::uint8) (255.0 - (255.0 - (double) c) / (1.0 + v)); };
        colour =
            juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
    }

    return colour;
}

void QLBottomPanel::QLQuickPresetButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                  const juce::Colour&, bool, bool)
{
    const auto W = (float) button.getWidth();
    const auto H = (float) button.getHeight();
    // The side margin is half a pixel smaller than the top one: a height of 50 gives x = 1.5 and y
    // = 2. The clamp matters below a height of 12.5, where it would turn negative.
    const auto x = juce::jmax (0.0f, 0.04f * H - 0.5f);
    const auto y = 0.04f * H;
    const auto w = juce::jmax (0.0f, W - 2.0f * x);
    const auto h = juce::jmax (0.0f, H - 0.08f * H);

    const auto roundLeft = ! button.isConnectedOnLeft();
    const auto roundRight = ! button.isConnectedOnRight();
    juce::Path path;
    // Only the sides without a neighbour are rounded, so the connected edges set in the
    // constructor shape the row's two ends.
    path.addRoundedRectangle (x, y, w, h, 6.0f, 6.0f, roundLeft, roundRight, roundLeft, roundRight);

    g.setColour (getCellColour (button));
    g.fillPath (path);
}

void QLBottomPanel::QLQuickPresetButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto occupied = (bool) button.getProperties().getWithDefault ("occupied", false);
    g.setColour (occupied ? juce::Colour (0xfffdf9bc) : juce::Colour (0xffb6c1cf));
    g.setFont (getExtraBoldFont (0.39f * (float) button.getHeight(), 0.1f));
    // The slot number appears only once the slot is occupied; until then the cell shows a plus
    // sign.
    g.drawText (occupied ? button.getButtonText() : juce::String ("+"), button.getLocalBounds(),
                juce::Justification::centred, false);
}

QLBottomPanel::QLBottomPanel (QLManager& m)
    : manager (m)
{
    setComponentID ("quickLoadPanel");

    const auto tooltip = getTooltipText ("Quick_Preset_1");
    for (int k = 0; k < numSlotButtons; ++k)
    {
        auto button = std::make_unique<QLTextButton>();
        button->setButtonText (juce::String (k + 1));
        button->setLookAndFeel (&slotLook);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->setComponentID ("Quick_Preset_" + juce::String (k + 1));
        button->setTooltip (tooltip);
        button->setClickingTogglesState (false);
        button->setTriggeredOnMouseDown (false);
        button->longPressEnabled = true;
        // The first slot joins only to its right and the last only to its left; those in between
        // join on both sides.
        button->setConnectedEdges (k == 0 ? juce::Button::ConnectedOnRight
                                   : k == numSlotButtons - 1
                                       ? juce::Button::ConnectedOnLeft
                                       : juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        addAndMakeVisible (*button);

        // Copied into the callbacks by value, because the loop variable is gone when they run.
        const auto slot = (juce::uint8) k;
        button->onRelease = [this, slot]
        { runAsUndoStep ([this, slot] { manager.getLibraryManager().quickPresetClicked (slot); }); };
        // A long press overwrites the slot as one undo step; the flash stays outside that step
        // because it changes only the display.
        button->onLongPress = [this, slot] (const juce::MouseEvent*)
        {
            runAsUndoStep ([this, slot] { manager.getLibraryManager().overwriteQuickPreset (slot); });
            startFlash (slot);
        };
        slotButtons[(size_t) k] = std::move (button);
    }

    clearButton = std::make_unique<QLDrawableButton>();
    clearButton->imageMarginPercent = 28;
    clearButton->imageScale = 1.35f;
    clearButton->setComponentID ("quickPresetsClear");
    clearButton->setImages (QLImageCache::getDrawable ("library_clear_off"), nullptr,
                            QLImageCache::getDrawable ("library_clear_on"));
    clearButton->onClick = [this] { runAsUndoStep ([this] { manager.getLibraryManager().clearAllQuickPresets(); }); };
    addAndMakeVisible (*clearButton);

    expandButton.imageMarginPercent = clearButton->imageMarginPercent;
    expandButton.imageScale = 0.9f;
    expandButton.setComponentID ("sequencerExpand");
    if (auto normal = parseExpandImage())
    {
        // Recolouring a copy keeps the normal image light. It searches for the light colour
        // because parseExpandImage has already replaced the dark one.
        auto on = normal->createCopy();
        on->replaceColour (juce::Colour (0xffe5e5e6), juce::Colour (0xfffdf9bc));
        expandButton.setImages (normal.get(), nullptr, nullptr, nullptr, on.get());
    }
    expandButton.onClick = [this]
    {
        if (onExpandClicked)
            onExpandClicked();
    };

    setExpandButtonState (false);
    addAndMakeVisible (expandButton);

    // Fills in the current slot states right away, since the panel has not yet been registered for
    // changes.
    quickPresetsChanged();

    // Registered last, when all the buttons exist, because a notification may reach code that
    // dereferences them.
    manager.getSequencer().addListener (this);
    manager.getLibraryManager().addListener (this);
    manager.addListener (this);
}

// Notifications and the timer stop before the buttons go, and the slot look is detached from its
// buttons. The manager, its sequencer and its library must still be alive here.
QLBottomPanel::~QLBottomPanel()
{
    manager.getSequencer().removeListener (this);
    manager.getLibraryManager().removeListener (this);
    manager.removeListener (this);
    stopTimer();

    for (auto& button : slotButtons)
        button->setLookAndFeel (nullptr);
}

void QLBottomPanel::setExpandButtonState (bool expanded)
{
    const juce::String text = expanded ? "Restore sequencer size" : "Expand sequencer";
    // Sent without notification, so mirroring the state does not set off the button's own
    // listeners.
    expandButton.setToggleState (expanded, juce::dontSendNotification);
    expandButton.setTooltip (text);
    expandButton.setName (text);
}

// The edit runs at once between begin and commit, so everything it records can be undone together.
void QLBottomPanel::runAsUndoStep (const std::function<void()>& edit)
{
    auto& undo = manager.getUndoHistory();
    undo.beginTransaction();
    edit();
    undo.commitTransaction();
}

void QLBottomPanel::startFlash (int slot)
{
    // A flash that moves on leaves its slot at rest, not part-bright.
    if (isTimerRunning() && flashSlot != slot)
        setSlotBrightness (flashSlot, flashRestBrightness);

    // A second long press on the same slot restarts the fade from the top. Only state is set here;
    // the first visible change comes with the first timer tick.
    flashSlot = (juce::uint8) slot;
    flashBrightness = flashStartBrightness;
    flashRestBrightness = 0.0f;
    flashStepsLeft = flashSteps;
    flashStep = -1.0f / 60.0f;
    startTimer (flashIntervalMs);
}

void QLBottomPanel::setSlotBrightness (int slot, float brightness)
{
    // Guards the array access below; a slot outside the row is ignored.
    if (slot < 0 || slot >= numSlotButtons)
        return;

    auto& button = *slotButtons[(size_t) slot];
    button.getProperties().set (brightnessProperty, (double) brightness);
    button.repaint();
}

// Each tick lowers the brightness by a sixtieth: from 0.5 the first tick shows about 0.483 and the
// next about 0.467, as long as steps remain.
void QLBottomPanel::timerCallback()
{
    auto value = flashRestBrightness;
    if (flashStepsLeft > 0)
    {
        --flashStepsLeft;
        // Skipped on the last tick, so the value lands exactly on the rest brightness wherever the
        // steps had brought it.
        if (flashStepsLeft > 0)
            value = flashBrightness + flashStep;
        flashBrightness = value;
    }

    setSlotBrightness (flashSlot, value);

    // Runs after the final value has been written, so the slot is at rest before the ticks end.
    if (flashStepsLeft == 0 && isTimerRunning())
        stopTimer();
}

void QLBottomPanel::quickPresetsChanged()
{
    // Every slot is refreshed from one snapshot, which must hold an entry for each button.
    const auto states = manager.getLibraryManager().getQuickPresetStates();
    for (int k = 0; k < numSlotButtons; ++k)
    {
        auto& button = *slotButtons[(size_t) k];
        button.getProperties().set ("occupied", states[(size_t) k].occupied);
        button.getProperties().set ("loaded", states[(size_t) k].loaded);
        button.repaint();
    }
}

void QLBottomPanel::paint (juce::Graphics& g)
{
    const auto corner = (float) juce::roundToInt (0.01f * (float) getWidth());
    juce::Path path;
    // Only the bottom corners are rounded, by one percent of the width: 8 at a width of 800.
    path.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), corner, corner, false, false, true,
                              true);
    g.setColour (juce::Colour (0xff373743));
    g.fillPath (path);
}

void QLBottomPanel::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();
    const auto y = (int) (0.3 * (double) H);
    const auto h = (int) (0.46235 * (double) H);
    const auto m = juce::roundToInt (0.03f * (float) W);
    const auto a = juce::jmax (0, W - 2 * m);
    // At a width of 800, m is 24, a is 752 and e is 47, so the slots share s = 658 starting at b =
    // 71.
    const auto e = a / 16;
    const auto s = juce::jmax (0, a - 2 * e);
    const auto b = e + m;

    expandButton.setBounds (0, y, b, h);
    for (int k = 0; k < numSlotButtons; ++k)
    {
        // Both edges come from the same formula, so neighbours meet without gaps and the remainder
        // is spread out: four buttons over 10 pixels would be 2, 3, 2 and 3 wide.
        const auto x0 = k * s / numSlotButtons;
        const auto x1 = (k + 1) * s / numSlotButtons;
        slotButtons[(size_t) k]->setBounds (b + x0, y, x1 - x0, h);
    }
    // Takes whatever remains up to the right edge, so it also absorbs the pixels lost in dividing
    // by 16; in the example it spans 729 to 800.
    clearButton->setBounds (b + s, y, W - (b + s), h);
}
