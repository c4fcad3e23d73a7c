/*
 * Builds the sequencer's main view and keeps its controls and the QLSequencer model in agreement
 * in both directions. A user's gesture runs through a button or slider callback into a sequencer
 * setter, and the model's change callbacks then set the controls without notification, so the loop
 * ends there. Button handlers wrap their write in an undo transaction. The constructor must create
 * the children before the first layout, since resized() and updateModeViews() dereference them
 * without checks. A timer polls for mode changes and live progress, and updateModeViews() decides
 * what is visible and enabled for the current mode.
 */
#include "ui/sequencer/QLSequencerPanel.h"

#include "core/QLConstants.h"
#include "core/QLManager.h"
#include "core/QLUndoHistory.h"
#include "resources/QLBinaryDataImages.h"
#include "ui/foundation/QLAlignedValueLabel.h"
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLFrequencyLabel.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/foundation/QLTooltipTexts.h"
#include "ui/sequencer/QLFilterScale.h"

#include <cmath>

namespace
{
    // Layout, in fractions of the panel's height, inner width or row base, and pixels.
    constexpr float marginRatio = 0.0037f;
    // Share of the row base taken by the top row. A base of 600 pixels gives 93.6 pixels before
    // rounding.
    constexpr float topRowRatio = 0.156f;
    constexpr int gridGap = 2;
    constexpr int rowGap = 2;
    // Inset on both sides of the step area, as a share of the inner width: 1000 pixels leave 26 on
    // the left, 26 on the right and 948 for the steps.
    constexpr float sideInsetRatio = 0.026f;
    constexpr float rangeBarRatio = 0.07f;
    constexpr float stereoSplit = 0.5f;
    // Fractions of the whole panel, not of the inner area. The buttons are 1.5 percent wide,
    // narrower than the 2.6 percent side inset, so they stay clear of the step sliders. On the
    // right, 0.985 + 0.015 ends exactly at the panel's edge.
    const juce::Rectangle<float> shiftLeftBounds { 0.0f, 0.58f, 0.015f, 0.1f };
    const juce::Rectangle<float> shiftRightBounds { 0.985f, 0.58f, 0.015f, 0.1f };
    // Column weights in the order of top.items in resized(): mode selector, stereo pair, rate and
    // steps, signal chain, infinity. They sum to 124.92, so the signal chain gets about three
    // quarters of the width. Reordering the items means reordering these too.
    constexpr float topRowColumns[] = { 5.11f, 5.11f, 13.9f, 94.3f, 6.5f };
    // Weights for the filter and the drive inside the signal chain. They add up to 94.3, the
    // weight of that column in the top row, so both sets share one unit apart from the gaps.
    constexpr float signalChainColumns[] = { 60.0f, 34.3f };

    constexpr juce::uint32 panelArgb = 0xff373743u;
    constexpr juce::uint32 boxArgb = 0xff5c5c6eu;
    constexpr juce::uint32 stereoOnArgb = 0xff4b4b5cu;
    constexpr juce::uint32 stereoTextOnArgb = 0xfffdf9bcu;
    constexpr juce::uint32 lightTextArgb = 0xffe5e5e6u;
    constexpr juce::uint32 lockBackgroundArgb = 0xff474757u;
    constexpr juce::uint32 stepsOffArgb = 0xffb6c1cfu;
    constexpr juce::uint32 infinityStepsOnArgb = 0xffff8694u;
    // JUCE applies a radio group among siblings with the same non-zero id, so MONO and STEREO
    // switch each other off.
    constexpr int stereoRadioGroup = 1000;

    // The caller owns the returned drawable. The pointer is empty when JUCE cannot read the data
    // as an image.
    std::unique_ptr<juce::Drawable> embedded (const char* data, int size)
    {
        return juce::Drawable::createFromImageData (data, (size_t) size);
    }

    // Grid::Fr takes an integer, so the weight is scaled by 1000 to keep three decimals: 5.11
    // becomes 5110. The floor of 1 keeps a tiny weight from making a column vanish.
    juce::Grid::TrackInfo fraction (float f)
    {
        return juce::Grid::TrackInfo (juce::Grid::Fr (juce::jmax (1, juce::roundToInt (f * 1000.0f))));
    }

    // Rounds the edges instead of the size, so that neighbours meet without a gap or an overlap.
    // With x = 0.4 and w = 10.2 the right edge 10.6 rounds to 11, and a neighbour starting at 10.6
    // begins at 11 as well.
    juce::Rectangle<int> roundedEdges (float x, float y, float w, float h)
    {
        const auto left = juce::roundToInt (x), top = juce::roundToInt (y);
        return { left, top, juce::roundToInt (x + w) - left, juce::roundToInt (y + h) - top };
    }

    // Drops the fraction and keeps the lowest eight bits: 64.0 gives 64, while 256.0 would wrap to
    // 0. Callers rely on the slider's range to stay below 256.
    juce::uint8 lowByte (double value)
    {
        return (juce::uint8) ((int) value & 0xff);
    }

    // Stores the countdown as a property on the slider; -1 stands for no running countdown.
    // Setting a property does not repaint, so callers that need the new number on screen repaint
    // the slider themselves.
    void setCounter (juce::Component& slider, int counter)
    {
        slider.getProperties().set ("counter", counter);
    }
} // namespace

//==============================================================================
QLSequencerPanel::QLSequencerPanel (QLManager& m)
    : manager (m)
    , sequencer (m.getSequencer())
    , modeSelection (m)
{
    setComponentID ("sequencerPanel");
    // Lets the panel hold the keyboard focus, so that keyPressed() can receive Escape.
    setWantsKeyboardFocus (true);

    init_sequencerRangeBar();
    init_swingBox();
    init_disintegration_component();
    init_modeSelector();
    init_stereo_button();
    init_quantizationMultiBoxSlider();

    signalChainArea.setComponentID ("signalChainArea");
    // The area is a bare container: clicks in its gaps fall through to the panel, while the filter
    // and the drive inside it still get theirs.
    signalChainArea.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (signalChainArea);

    init_filter_component();
    init_drive1_component();
    // The owner may set onShowDriveSelector at a later time, because it is looked up when the menu
    // is clicked. The argument 0 is the slot number this drive component was created with.
    driveComponent->onMenuClicked = [this]
    {
        if (onShowDriveSelector)
            onShowDriveSelector (0);
    };

    init_infinity_component();
    init_lockButtons();

    leftSliders = std::make_unique<QLSlidersSequencer> (true, manager);
    addAndMakeVisible (*leftSliders);
    rightSliders = std::make_unique<QLSlidersSequencer> (false, manager);
    addChildComponent (*rightSliders);
    rightSliders->setVisible (sequencer.isStereoSequencerActive());

    drawEditor = std::make_unique<QLDrawEditor> (manager);
    addChildComponent (*drawEditor);

    snakeBoard = std::make_unique<QLSnakeComponent> (sequencer);
    addChildComponent (*snakeBoard);

    init_shiftButtons();

    // The model's state through the notification paths, all without notification.
    const auto numSteps = sequencer.getNumSteps();
    rateStepsBox->secondBox->slider->setValue (numSteps, juce::dontSendNotification);
    // The step count goes to the bar before the range. The bar clamps a range to its count, so a
    // range set under a smaller old count could be cut short.
    rangeBar->setNumSteps (numSteps);
    drawEditor->refreshFromSequencer();
    const auto range = sequencer.getSequenceRange();
    rangeBar->setRange (range.getStart(), range.getEnd());
    // This call ends in resized(), which uses the mode selector, the sliders, the snake board and
    // the shift buttons without null checks. It therefore has to follow the creation of the
    // children.
    stereoSequencerActiveChanged (sequencer.isStereoSequencerActive());
    disintegrationActiveChanged (sequencer.isDisintegrationActive());
    disGrowActiveChanged (sequencer.isDisGrowActive());
    disintegrationComponent->getStepsSlider().setValue (sequencer.getDisGrowSteps(), juce::dontSendNotification);
    disintegrationProgressChanged();

    // Both lists ignore a listener that is already registered.
    sequencer.addListener (this);
    manager.getPlayhead().addListener (this);

    // Sets visibility and enablement for the mode the model is already in, and records that mode
    // in the two flags that timerCallback() compares against.
    updateModeViews();
    startTimer (timerIntervalMs);

    leftSliders->repaint();
    rightSliders->repaint();
}

QLSequencerPanel::~QLSequencerPanel()
{
    // The timer and the two listener lists are cut off first, while the children still exist,
    // because their callbacks dereference those children.
    stopTimer();
    sequencer.removeListener (this);
    manager.getPlayhead().removeListener (this);
    filterComponent->typeSelector->button->removeListener (this);

    // The children go in reverse order of their declaration: shift buttons first, snake board last.
}

//==============================================================================
void QLSequencerPanel::init_sequencerRangeBar()
{
    rangeBar = std::make_unique<QLRangeBar> (manager, sequencer.getSequenceRange(), true);
    rangeBar->setComponentID (QLControlIDs::sequenceRangeBar);
    rangeBar->setTooltip (getTooltipText (QLControlIDs::sequenceRangeBar));
    // The bar opens and commits the undo step around its own drag.
    rangeBar->onRangeChanged = [this] (juce::Range<juce::uint8> r) { sequencer.setSequenceRange (r, false); };
    // resized() uses the same 44 percent of the bar's height as the draw editor's top inset, so a
    // change here has to be made there too.
    rangeBar->trackInsetPercent = 44.0f;
    addAndMakeVisible (*rangeBar);
}

void QLSequencerPanel::init_swingBox()
{
    swingBox = std::make_unique<QLSliderBox> (&manager, false);
    auto& slider = *swingBox->slider;
    slider.setComponentID (QLControlIDs::shuffle);
    // The range is set before the value, since a JUCE slider clamps a value to the range it has at
    // that moment.
    slider.setRange (0.0, 100.0, 0.1);
    slider.setName ("SWING");
    slider.setTooltip (getTooltipText (QLControlIDs::shuffle));
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (boxArgb));
    slider.setTextBoxIsEditable (false);
    // The model holds a fraction and the slider a percentage: 0.25 shows as 25.
    // sliderValueChanged() multiplies by 0.01 on the way back.
    slider.setValue (sequencer.getShuffle() * 100.0, juce::dontSendNotification);
    slider.addListener (this);
    addAndMakeVisible (*swingBox);
}

void QLSequencerPanel::init_disintegration_component()
{
    disintegrationComponent = std::make_unique<QLDisintegrationComponent>();
    auto& dis = *disintegrationComponent;

    auto& disintegrate = dis.getDisintegrateButton();
    disintegrate.addListener (this);
    disintegrate.setComponentID (QLControlIDs::disEnabled);
    disintegrate.setTooltip (getTooltipText (QLControlIDs::disEnabled));
    disintegrate.setToggleState (sequencer.isDisintegrationActive(), juce::dontSendNotification);

    auto& grow = dis.getGrowButton();
    grow.addListener (this);
    grow.setComponentID (QLControlIDs::disGrowEnabled);
    grow.setTooltip (getTooltipText (QLControlIDs::disGrowEnabled));
    grow.setToggleState (sequencer.isDisGrowActive(), juce::dontSendNotification);

    auto& steps = dis.getStepsSlider();
    steps.addListener (this);
    auto& undo = manager.getUndoHistory();
    // A drag sends many value changes. Opening the transaction when it starts and committing it
    // when it ends gathers them into one undo step.
    steps.onDragStart = [&undo] { undo.beginTransaction(); };
    steps.onDragEnd = [&undo] { undo.commitTransaction(); };
    steps.setValue (sequencer.getDisGrowSteps(), juce::dontSendNotification);
    setCounter (steps, -1);
    addAndMakeVisible (dis);
}

void QLSequencerPanel::init_modeSelector()
{
    modeSelector = std::make_unique<QLSequencerModeComponent> (sequencer);
    // The draw editor does not exist yet at this point. The lambda reads the member when it is
    // called, so a mode must not be selected before the constructor has created the editor.
    modeSelection.finishPendingDrawEdits = [this] { drawEditor->finishPendingEdits(); };
    modeSelection.updateModeViews = [this] { updateModeViews(); };
    modeSelection.onSnakeModeSelected = [this]
    {
        if (onSnakeModeSelected)
            onSnakeModeSelected();
    };
    modeSelection.grabSnakeKeyboardFocus = [this] { grabSnakeKeyboardFocus(); };
    // The selector reports the choice and modeSelection carries it out, using the hooks set above
    // to reach back into the panel.
    modeSelector->onModeSelected = [this] (QLSequencerMode mode) { modeSelection.select (mode); };
    addAndMakeVisible (*modeSelector);
}

void QLSequencerPanel::init_stereo_button()
{
    stereoButtons = std::make_unique<QLMultiTextButton>();
    auto& pair = *stereoButtons;
    const char* names[] = { "MONO", "STEREO" };

    for (size_t i = 0; i < 2; ++i)
    {
        auto& button = *pair.buttons[i];
        button.setButtonText (names[i]);
        button.setName (names[i]);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (boxArgb));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (stereoOnArgb));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (stereoTextOnArgb));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (lightTextArgb));
        button.setComponentID (QLControlIDs::stereoSequencers);
        button.setTooltip (getTooltipText (QLControlIDs::stereoSequencers));
        button.setClickingTogglesState (true);
        button.setRadioGroupId (stereoRadioGroup, juce::dontSendNotification);
        button.addListener (this);
        button.getProperties().set ("qlBackgroundMode", "group");

        // Captured by value, so the handler of each button keeps the state that its own button
        // stands for after the loop has ended.
        const auto stereo = i == 1;
        // Only a click that leaves this button on changes the model; clicking the lit one changes nothing.
        button.onClick = [this, stereo]
        {
            // The second test avoids an empty undo step when the model already has this state.
            if (! stereoButtons->buttons[stereo ? 1 : 0]->getToggleState()
                || sequencer.isStereoSequencerActive() == stereo)
                return;

            auto& undo = manager.getUndoHistory();
            undo.beginTransaction();
            sequencer.setStereoSequencerActive (stereo, false);
            undo.commitTransaction();
        };
    }

    pair.buttons[sequencer.isStereoSequencerActive() ? 1 : 0]->setToggleState (true, juce::dontSendNotification);
    pair.look.textWidthFactor = 1.0f;
    pair.look.cornerPercent = 9.0f;
    pair.look.cornerFromWidth = true;
    addAndMakeVisible (pair);
}

void QLSequencerPanel::init_quantizationMultiBoxSlider()
{
    rateStepsBox = std::make_unique<QLMultiSliderBox> (&sequencer, &manager);
    auto& rate = *rateStepsBox->firstBox;
    auto& steps = *rateStepsBox->secondBox;

    rate.slider->setComponentID (QLControlIDs::sequenceQuantization);
    rate.slider->setName ("RATE");
    // The value is a whole-number index from 0 to 11, shown as a name because of
    // showQuantizationName. Moving it sends the index itself to the sequencer.
    rate.slider->setRange (0.0, 11.0, 1.0);
    rate.slider->showQuantizationName = true;
    rate.look.valueBoxInsetXPercent = 13.0f;
    rate.look.titleInsetXPercent = 14.0f;
    rate.slider->setValue (sequencer.getQuantization(), juce::dontSendNotification);
    rate.slider->setTextBoxIsEditable (false);

    steps.slider->setComponentID (QLControlIDs::sequenceLength);
    steps.slider->setName ("STEPS");
    // Both ends fit in a byte, so lowByte() passes the count on unchanged.
    steps.slider->setRange (2.0, 64.0, 1.0);
    steps.slider->showPlainNumber = true;
    steps.slider->setValue (sequencer.getNumSteps(), juce::dontSendNotification);

    for (auto* box : rateStepsBox->boxes)
    {
        auto& slider = *box->slider;
        slider.setTooltip (getTooltipText (slider.getComponentID()));
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (boxArgb));
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (lightTextArgb));
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (lightTextArgb));
        slider.getProperties().set ("qlFitValueToWidth", true);
        // The value's text box is a Label child of the slider with properties of its own, so the
        // flag is set on both components.
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->getProperties().set ("qlFitValueToWidth", true);
        box->look.valueFontPercent = 58.0f;
        box->look.titleFontFactor = 0.144f;
    }

    rate.slider->onValueChange = [this]
    { sequencer.setQuantization (lowByte (rateStepsBox->firstBox->slider->getValue()), false); };
    // A growing count moves the range's end to the new last step, a shrinking one clamps it.
    steps.slider->onValueChange = [this]
    { sequencer.setNumOfSteps (lowByte (rateStepsBox->secondBox->slider->getValue()), false, true); };
    addAndMakeVisible (*rateStepsBox);
}

void QLSequencerPanel::init_infinity_component()
{
    infinityComponent = std::make_unique<QLInfinityComponent> (&manager);
    auto& button = *infinityComponent->infinityButton;
    button.addListener (this);
    button.setComponentID (QLControlIDs::infinityActive);
    button.setTooltip (getTooltipText (QLControlIDs::infinityActive));
    button.setToggleState (sequencer.isInfinityActive(), juce::dontSendNotification);

    auto& steps = *infinityComponent->stepsSlider;
    steps.addListener (this);
    steps.setValue (sequencer.getInfinitySteps(), juce::dontSendNotification);
    setCounter (steps, -1);
    // The constructor does not call infinityActiveChanged(), so the starting colour is chosen here
    // with the same rule as there. Later switches go through that callback.
    steps.setColour (juce::Slider::textBoxTextColourId,
                     juce::Colour (button.getToggleState() ? infinityStepsOnArgb : stepsOffArgb));
    steps.repaint();
    addAndMakeVisible (*infinityComponent);
}

void QLSequencerPanel::init_lockButtons()
{
    lockButtons = std::make_unique<QLMultiButton> (2, QLveltraceButtonLAF2::horizontal);
    auto& pair = *lockButtons;
    pair.setComponentID ("stepLockControls");
    pair.flexDirection = juce::FlexBox::Direction::row;
    pair.look.cornerPercent = 50.0f;
    pair.imageScale = 1.0f;
    pair.gapPercent = 6.818182f;

    auto& images = QLImageCache::getInstance();

    auto& lock = *pair.buttons[0];
    lock.addListener (this);
    lock.setComponentID (QLControlIDs::lockStepsActive);
    lock.setTooltip (getTooltipText (QLControlIDs::lockStepsActive));
    // The lock keeps its state after a click, and buttonClicked() reads that state. The reset
    // button next to it acts once per click and has no state to keep.
    lock.setClickingTogglesState (true);
    // The first image is for the off state and the fifth for the on state. The empty ones leave
    // JUCE to fall back on the normal image. JUCE copies the drawables, so the cache keeps its
    // own.
    lock.setImages (images.lockdef.get(), nullptr, nullptr, nullptr, images.lockon.get());
    lock.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (lockBackgroundArgb));
    lock.setToggleState (sequencer.isLockStepsActive(), juce::dontSendNotification);
    lock.setName ("LockButton");

    auto& reset = *pair.buttons[1];
    reset.addListener (this);
    reset.setComponentID (QLControlIDs::resetLockSteps);
    reset.setTooltip (getTooltipText (QLControlIDs::resetLockSteps));
    reset.setImages (images.resetdef.get(), nullptr, images.resetdef.get());
    reset.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (lockBackgroundArgb));
    reset.setName ("ResetLockButton");

    // The control panel shows the pair; it stays ours.
    addChildComponent (pair);
}

void QLSequencerPanel::init_shiftButtons()
{
    // Creates a shift button, adds it to the panel and hands ownership to the caller. The click
    // handler copies the panel pointer and the direction, so it stays valid after this lambda has
    // gone. One click is one undo step.
    const auto makeShift = [this] (int direction, const juce::String& id)
    {
        auto button = std::make_unique<QLShiftComponent> (direction);
        button->setComponentID (id);
        button->setTooltip (getTooltipText (id));
        button->onClick = [this, direction]
        {
            auto& undo = manager.getUndoHistory();
            undo.beginTransaction();
            if (direction == QLShiftComponent::shiftLeft)
                sequencer.setMoveSequenceToLeft();
            else
                sequencer.setMoveSequenceToRight();
            undo.commitTransaction();
        };
        addAndMakeVisible (*button);
        return button;
    };

    shiftLeftButton = makeShift (QLShiftComponent::shiftLeft, QLControlIDs::shiftLeftButton);
    shiftRightButton = makeShift (QLShiftComponent::shiftRight, QLControlIDs::shiftRightButton);
}

//==============================================================================
void QLSequencerPanel::init_filter_component()
{
    filterComponent = std::make_unique<QLFilterComponent> (&manager);
    auto& filter = *filterComponent;
    auto& selector = *filter.typeSelector;

    using namespace QLBinaryDataImages;
    // Both arrays use the order in which the filter type is counted, 0 for LP, 1 for BP and 2 for
    // HP. Changing the order in one array would mix up the lit and unlit images.
    selector.alternateImages[0] = embedded (LPON_svg, LPON_svgSize);
    selector.alternateImages[1] = embedded (BPON_svg, BPON_svgSize);
    selector.alternateImages[2] = embedded (HPON_svg, HPON_svgSize);
    selector.images[0] = embedded (LPOFF_svg, LPOFF_svgSize);
    selector.images[1] = embedded (BPOFF_svg, BPOFF_svgSize);
    selector.images[2] = embedded (HPOFF_svg, HPOFF_svgSize);
    selector.button->addListener (this);
    signalChainArea.addAndMakeVisible (filter);

    // Every value callback writes the model once; the listener calls set the boxes back silently.
    filter.minBox->slider->onValueChange = [this]
    {
        const auto v = filterComponent->minBox->slider->getValue();
        // The two edges are worked out together from the model's current pair and the new minimum,
        // then written in one call, so the model is not given one edge without the other.
        const auto [lo, hi] =
            QLFilterComponent::rangeForMin (sequencer.getMinFilterFrequency(), sequencer.getMaxFilterFrequency(), v);
        // A NaN or infinite value is not written. The refresh below then replaces it in the box
        // with the value the model still holds.
        if (std::isfinite ((float) v))
            sequencer.setFilterFrequencyRange (lo, hi);
        // Needed even though the listener callbacks also refresh: if the write is skipped or
        // changes nothing, this is what puts the box back to the model's value.
        refreshFilterRange();
    };
    filter.maxBox->slider->onValueChange = [this]
    {
        const auto v = filterComponent->maxBox->slider->getValue();
        const auto [lo, hi] =
            QLFilterComponent::rangeForMax (sequencer.getMinFilterFrequency(), sequencer.getMaxFilterFrequency(), v);
        if (std::isfinite ((float) v))
            sequencer.setFilterFrequencyRange (lo, hi);
        refreshFilterRange();
    };
    filter.positionBox->slider->onValueChange = [this]
    {
        // Moving the position yields a new pair of edges based on the current pair. The position
        // shown afterwards is the geometric mean that refreshFilterRange() computes.
        const auto [lo, hi] =
            QLSequencer::filterRangeForPosition (sequencer.getMinFilterFrequency(), sequencer.getMaxFilterFrequency(),
                                                 (float) filterComponent->positionBox->slider->getValue());
        sequencer.setFilterFrequencyRange (lo, hi);
        refreshFilterRange();
    };
    filter.depthBox->slider->onValueChange = [this]
    {
        // Depth is the distance between the edges in percent of the filter scale. It is turned
        // back into two frequencies here, since the model stores edges and no depth.
        const auto [lo, hi] =
            QLFilterComponent::rangeForDepth (sequencer.getMinFilterFrequency(), sequencer.getMaxFilterFrequency(),
                                              filterComponent->depthBox->slider->getValue());
        sequencer.setFilterFrequencyRange (lo, hi);
        refreshFilterRange();
    };
    // Maps 0 to 100 percent onto a resonance of 1 to 15: 50 gives 0.5 * 14 + 1 = 8.
    // filterResonanceChanged() holds the inverse, so both formulas must change together.
    filter.resonanceBox->slider->onValueChange = [this]
    { sequencer.setFilterResonance ((float) (filterComponent->resonanceBox->slider->getValue() * 0.01 * 14.0 + 1.0)); };
    filter.smoothBox->slider->onValueChange = [this]
    { sequencer.setSmooth (filterComponent->smoothBox->slider->getValue() * 0.01); };
    filter.dryWetBox->slider->onValueChange = [this]
    { sequencer.setFilterDryWet (filterComponent->dryWetBox->slider->getValue() * 0.01); };

    // Opening the view writes nothing into the model: every value is set without notification.
    filterResonanceChanged (sequencer.getFilterResonance());
    refreshFilterRange();
    smoothChanged (sequencer.getSmooth());
    dryWetChanged (sequencer.getDryWet());
    filterTypeChanged (sequencer.getFilterType());
}

void QLSequencerPanel::init_drive1_component()
{
    driveComponent = std::make_unique<QLDriveComponent> (&manager, 0);
    auto& slot = *driveComponent;
    slot.refreshMenu();

    auto& power = *slot.powerButton->button;
    power.setComponentID ("Drive1_State");
    power.setTooltip (getTooltipText ("Drive1_State"));
    power.addListener (this);

    slot.driveBox->setComponentID ("Drive1_Value");
    slot.driveBox->slider->setTooltip (getTooltipText ("Drive1_Value"));
    slot.driveBox->slider->addListener (this);

    slot.wetBox->setComponentID ("Drive1_Wet");
    slot.wetBox->slider->setTooltip (getTooltipText ("Drive1_Wet"));
    slot.wetBox->slider->addListener (this);

    auto& link = *slot.linkPrePost->buttons[0];
    link.setComponentID ("Drive1_Link");
    link.setTooltip (getTooltipText ("Drive1_Link"));
    link.addListener (this);

    signalChainArea.addAndMakeVisible (slot);

    // The model's values, shown without notification so that nothing is written back.
    driveActiveChanged (sequencer.isDriveActive());
    driveValueChanged (sequencer.getDriveValue());
    driveMixChanged (sequencer.getDriveMix());
    driveLinkChanged (sequencer.isDriveLink());

    // The new state is the opposite of the model's, not of the button's own toggle state. The
    // button's image then follows through driveActiveChanged().
    power.onClick = [this]
    {
        auto& undo = manager.getUndoHistory();
        undo.beginTransaction();
        sequencer.setDriveActive (! sequencer.isDriveActive());
        undo.commitTransaction();
    };
    // Drive value and mix pass through unscaled, unlike the filter's percentages, so these sliders
    // use the model's own units.
    slot.driveBox->slider->onValueChange = [this]
    { sequencer.setDriveValue ((float) driveComponent->driveBox->slider->getValue()); };
    slot.wetBox->slider->onValueChange = [this]
    { sequencer.setDriveMix ((float) driveComponent->wetBox->slider->getValue()); };
    link.onClick = [this]
    {
        auto& undo = manager.getUndoHistory();
        undo.beginTransaction();
        sequencer.setDriveLink (driveComponent->linkPrePost->buttons[0]->getToggleState());
        undo.commitTransaction();
    };
}

//==============================================================================
juce::String QLSequencerPanel::widestDigitText (const juce::String& text, const juce::Font& font)
{
    auto widest = juce::String::charToString ('0');
    auto widestWidth = font.getStringWidthFloat (widest);

    for (char digit = '1'; digit <= '9'; ++digit)
    {
        const auto candidate = juce::String::charToString (digit);
        const auto width = font.getStringWidthFloat (candidate);

        if (width > widestWidth)
        {
            widest = candidate;
            widestWidth = width;
        }
    }

    juce::String result;
    for (auto character : text)
        result << (juce::CharacterFunctions::isDigit (character) ? widest : juce::String::charToString (character));
    return result;
}

// Shrinks the caller's font until the longest sample text of this box fits its label. It never
// enlarges the font, so passing one font through several boxes ends with a size that suits them
// together. A slider without a label child leaves the font as it was.
void QLSequencerPanel::fitValueFont (const QLSliderBox& box, juce::Font& font)
{
    auto& slider = *box.slider;
    const auto names = slider.showQuantizationName;

    // The texts to fit are the box's own samples plus either the quantization names or the texts
    // of the slider's two range ends.
    juce::StringArray candidates (box.sampleTexts);
    if (names)
        candidates.addArray (quantizationNames);
    else
        candidates.addArray (
            { slider.getTextFromValue (slider.getMinimum()), slider.getTextFromValue (slider.getMaximum()) });

    for (auto* child : slider.getChildren())
    {
        auto* label = dynamic_cast<juce::Label*> (child);

        if (label == nullptr)
            continue;

        // These two label types may use their full bounds for the text. For other labels the
        // border is taken off first.
        const auto wholeLabel =
            dynamic_cast<QLFrequencyLabel*> (label) != nullptr || dynamic_cast<QLAlignedValueLabel*> (label) != nullptr;
        const auto area =
            wholeLabel ? label->getLocalBounds() : label->getBorderSize().subtractedFrom (label->getLocalBounds());

        auto widest = 0.0f;
        for (const auto& candidate : candidates)
        {
            const auto text = names ? candidate : widestDigitText (candidate, font);
            // The longest unit is tested first. "kHz" also contains "Hz" and "k", so another order
            // would leave part of the unit in the number.
            const juce::String suffix = text.contains ("kHz")  ? "kHz"
                                        : text.contains ("Hz") ? "Hz"
                                        : text.contains ("k")  ? "k"
                                                               : "";
            const auto number = suffix.isEmpty() ? text : text.replaceFirstOccurrenceOf (suffix, {});
            // The unit is measured at 0.55 of the number's height, and the limits keep that height
            // within what a JUCE font accepts.
            const auto unitFont = font.withHeight (juce::jlimit (0.1f, 10000.0f, 0.55f * font.getHeight()));
            widest = juce::jmax (widest, font.getStringWidthFloat (number) + unitFont.getStringWidthFloat (suffix));
        }

        // Two pixels of the width stay free. A label 52 pixels wide with a widest text of 100
        // gives 50 / 100 = 0.5, so a 30 pixel font drops to 15. The floors of 1 prevent a division
        // by zero and a negative factor.
        const auto fit =
            juce::jmin (1.0f, juce::jmax ((float) area.getWidth() - 2.0f, 1.0f) / juce::jmax (widest, 1.0f));
        // At least one pixel high, even for labels without area, and never larger than before.
        const auto fitted = juce::jmin (juce::jmax ((float) area.getHeight(), 1.0f), font.getHeight() * fit);
        font.setHeight (juce::jmin (font.getHeight(), juce::jmax (1.0f, fitted)));
    }
}

void QLSequencerPanel::applyValueFont()
{
    // The infinity component is created after the rate box, the filter and the drive, so its
    // presence means that the boxes used below exist. Without height there is nothing to fit, and
    // the previous font stays in place.
    if (infinityComponent == nullptr || signalChainArea.getHeight() <= 0)
        return;

    // Starting size before any shrinking: an area 100 pixels high begins at 30.
    auto font = getAvantGardeBoldFont (0.3f * (float) signalChainArea.getHeight(), 0.0f);

    std::vector<QLSliderBox*> boxes (rateStepsBox->boxes);
    boxes.insert (boxes.end(), filterComponent->boxes.begin(), filterComponent->boxes.end());
    boxes.insert (boxes.end(), driveComponent->boxes.begin(), driveComponent->boxes.end());

    // The same font goes through the boxes by reference and can only get smaller. It is handed out
    // after this loop and the infinity step below, which gives the boxes one common size.
    for (auto* box : boxes)
        fitValueFont (*box, font);

    // The infinity counter: the number with a countdown of the same width on each side.
    auto& steps = *infinityComponent->stepsSlider;
    const auto sample = widestDigitText ("16", font);
    const auto height = font.getHeight();
    const auto w1 = font.getStringWidthFloat (sample);
    const auto w2 = font.withHeight (0.55f * height).getStringWidthFloat (sample);
    // Example: at height 20 with a sample 24 wide, a countdown is 13.2 wide and the total is 24 +
    // 2 * (13.2 + 2) = 54.4. A usable width of 40 then scales the font by 0.735 to about 14.7,
    // provided the slider's height allows it.
    const auto needed = w1 + 2.0f * (w2 + 0.1f * height);
    const auto sw = (float) juce::jmax (1, steps.getWidth() - 2);
    const auto sh = (float) juce::jmax (1, steps.getHeight() - 2);
    font.setHeight (height * juce::jmin (1.0f, sw / juce::jmax (needed, 1.0f), sh / juce::jmax (height, 1.0f)));

    for (auto* box : boxes)
        box->setValueFont (font);

    infinityComponent->look.customFont = font;
    steps.repaint();
}

//==============================================================================
void QLSequencerPanel::refreshFilterRange()
{
    // Reads both edges back from the model and derives position and depth from them, so the four
    // boxes cannot drift apart. The silent updates matter: a notification would run the boxes'
    // handlers, which write the model and call this method again.
    const auto lo = sequencer.getMinFilterFrequency();
    const auto hi = sequencer.getMaxFilterFrequency();
    auto& filter = *filterComponent;
    filter.minBox->slider->setValue (lo, juce::dontSendNotification);
    filter.maxBox->slider->setValue (hi, juce::dontSendNotification);
    // The geometric mean is the midpoint on a logarithmic axis: 100 and 10000 give 1000, not 5050.
    filter.positionBox->slider->setValue (std::sqrt (lo * hi), juce::dontSendNotification);
    // Edges at scale positions 0.2 and 0.7 show as a depth of 50.
    const auto depth = (float) ((QLFilterScale::positionOf (hi) - QLFilterScale::positionOf (lo)) * 100.0);
    filter.depthBox->slider->setValue (depth, juce::dontSendNotification);
    filter.repaint();
}

void QLSequencerPanel::dryWetChanged (double dryWet)
{
    filterComponent->dryWetBox->slider->setValue (dryWet * 100.0, juce::dontSendNotification);
}

void QLSequencerPanel::smoothChanged (double smooth)
{
    filterComponent->smoothBox->slider->setValue (smooth * 100.0, juce::dontSendNotification);
}

void QLSequencerPanel::minFilterFrequencyChanged (float)
{
    refreshFilterRange();
}

void QLSequencerPanel::maxFilterFrequencyChanged (float)
{
    refreshFilterRange();
}

void QLSequencerPanel::filterResonanceChanged (float resonance)
{
    // Inverse of the mapping in init_filter_component(): 1 shows as 0, 8 as 50 and 15 as 100.
    filterComponent->resonanceBox->slider->setValue ((resonance - 1.0) * 100.0 / 14.0, juce::dontSendNotification);
}

void QLSequencerPanel::filterTypeChanged (juce::uint8 type)
{
    auto& selector = *filterComponent->typeSelector;
    // Only 0 to 2 have images, so a larger type is shown as type 0. The model's value is not
    // touched.
    selector.currentState = type <= 2 ? (int) type : 0;
    selector.repaint();
}

void QLSequencerPanel::driveValueChanged (float value)
{
    driveComponent->driveBox->slider->setValue (value, juce::dontSendNotification);
}

void QLSequencerPanel::driveActiveChanged (bool active)
{
    // The image flag belongs to the button alone. setPowerState() tells the drive component as a
    // whole about the same state.
    auto& power = *driveComponent->powerButton;
    power.useAlternateImages = active;
    power.repaint();
    driveComponent->setPowerState (active);
}

void QLSequencerPanel::driveMixChanged (float mix)
{
    driveComponent->wetBox->slider->setValue (mix, juce::dontSendNotification);
}

void QLSequencerPanel::driveLinkChanged (bool link)
{
    driveComponent->linkPrePost->buttons[0]->setToggleState (link, juce::dontSendNotification);
}

void QLSequencerPanel::driveStereoChanged (bool)
{
}

void QLSequencerPanel::numOfStepsChanged (juce::uint8 numSteps)
{
    rateStepsBox->secondBox->slider->setValue (numSteps, juce::dontSendNotification);
    // The count reaches the bar before the draw editor reads the sequencer again. A changed range
    // arrives separately through sequenceRangeChanged().
    rangeBar->setNumSteps (numSteps);
    drawEditor->refreshFromSequencer();
}

void QLSequencerPanel::sequenceRangeChanged (juce::Range<unsigned char> range)
{
    // The bar clamps the range to its step count, the end never before the start.
    rangeBar->setRange (range.getStart(), range.getEnd());
}

void QLSequencerPanel::quantizationChanged (juce::uint8, bool)
{
    // The slider takes the index the sequencer holds now, not the value passed to the callback.
    rateStepsBox->firstBox->slider->setValue (sequencer.getQuantization(), juce::dontSendNotification);
}

void QLSequencerPanel::infinityStepsChanged (juce::uint8 steps)
{
    infinityComponent->stepsSlider->setValue (steps, juce::dontSendNotification);
}

void QLSequencerPanel::infinityActiveChanged (bool active)
{
    infinityComponent->infinityButton->setToggleState (active, juce::dontSendNotification);
    auto& steps = *infinityComponent->stepsSlider;
    steps.setColour (juce::Slider::textBoxTextColourId, juce::Colour (active ? infinityStepsOnArgb : stepsOffArgb));
    steps.repaint();
    infinityComponent->repaint();
    // Switching infinity off during playback sets the counter to -1 here, so the countdown does
    // not stay on its last number.
    updateInfinityCountdown (manager.getPlayhead().isPlaying());
}

void QLSequencerPanel::infinityProgressChanged()
{
    updateInfinityCountdown (manager.getPlayhead().isPlaying());
    infinityComponent->stepsSlider->repaint();
}

void QLSequencerPanel::stereoSequencerActiveChanged (bool stereo)
{
    const auto mode = sequencer.getMode();
    // Stereo alone is not enough: the right-hand sliders also stay hidden in draw and snake mode
    // and while the drive selector covers the step area.
    rightSliders->setVisible (stereo && mode != QLSequencer::Mode::draw && mode != QLSequencer::Mode::snake
                              && ! driveSelectorShown);
    drawEditor->refreshFromSequencer();
    stereoButtons->buttons[0]->setToggleState (! stereo, juce::dontSendNotification);
    stereoButtons->buttons[1]->setToggleState (stereo, juce::dontSendNotification);
    // resized() halves the slider area in stereo and gives the left sliders the full height in
    // mono, so the switch needs a new layout even at an unchanged panel size.
    resized();

    // The leftmost tenth of the panel: a width of 1000 repaints 100 pixels over the full height. A
    // panel without a size gives an empty strip and skips the repaint.
    const auto strip =
        juce::Rectangle<int> (0, 0, juce::jmin (getWidth(), juce::roundToInt (0.1f * (float) getWidth())), getHeight());
    if (! strip.isEmpty())
        repaint (strip);
}

void QLSequencerPanel::lockStepsActiveChanged (bool active)
{
    lockButtons->buttons[0]->setToggleState (active, juce::dontSendNotification);
}

void QLSequencerPanel::shuffleChanged (double shuffle)
{
    swingBox->slider->setValue (shuffle * 100.0, juce::dontSendNotification);
}

void QLSequencerPanel::disintegrationActiveChanged (bool active)
{
    auto& dis = *disintegrationComponent;
    dis.getDisintegrateButton().setToggleState (active, juce::dontSendNotification);
    dis.updateStepsColour();
    updateGrowCountdown (manager.getPlayhead().isPlaying());
    dis.repaint();
}

void QLSequencerPanel::disGrowActiveChanged (bool active)
{
    auto& dis = *disintegrationComponent;
    dis.getGrowButton().setToggleState (active, juce::dontSendNotification);
    dis.updateStepsColour();
    updateGrowCountdown (manager.getPlayhead().isPlaying());
    dis.repaint();
}

void QLSequencerPanel::disGrowStepsSizeChanged (juce::uint8 steps)
{
    disintegrationComponent->getStepsSlider().setValue (steps, juce::dontSendNotification);
    // A new step size can change the countdown, so it is read again here and the slider repainted.
    disintegrationProgressChanged();
}

void QLSequencerPanel::disintegrationProgressChanged()
{
    updateGrowCountdown (manager.getPlayhead().isPlaying());
    disintegrationComponent->getStepsSlider().repaint();
}

void QLSequencerPanel::playingChanged (bool playing)
{
    updateInfinityCountdown (playing);
    updateGrowCountdown (playing);
    infinityComponent->stepsSlider->repaint();
    disintegrationComponent->getStepsSlider().repaint();
}

// Counts down from the step setting by the progress made: 16 steps with a progress of 3 give 13.
// The playing state is an argument so that playingChanged() can pass on the value it was given
// instead of asking the playhead.
void QLSequencerPanel::updateInfinityCountdown (bool playing)
{
    const auto counter = playing && sequencer.isInfinityActive()
                             ? (int) sequencer.getInfinitySteps() - sequencer.getInfinityProgress()
                             : -1;
    setCounter (*infinityComponent->stepsSlider, counter);
}

void QLSequencerPanel::updateGrowCountdown (bool playing)
{
    // Disintegration and grow share one slider and one countdown, so either of them being active
    // keeps the number on show.
    const auto counter = playing && (sequencer.isDisintegrationActive() || sequencer.isDisGrowActive())
                             ? sequencer.getDisintegrationCountdown()
                             : -1;
    setCounter (disintegrationComponent->getStepsSlider(), counter);
}

//==============================================================================
void QLSequencerPanel::buttonClicked (juce::Button* button)
{
    auto& undo = manager.getUndoHistory();
    auto& selector = *filterComponent->typeSelector;

    // Buttons are told apart by address. Those that match no branch, such as the stereo pair and
    // the drive's power button, do their work in their own onClick handlers.
    if (button == lockButtons->buttons[0].get())
    {
        undo.beginTransaction();
        sequencer.setLockStepsActive (button->getToggleState(), false);
        undo.commitTransaction();
    }
    else if (button == lockButtons->buttons[1].get())
    {
        undo.beginTransaction();
        sequencer.resetLockSteps();
        undo.commitTransaction();
    }
    else if (button == infinityComponent->infinityButton.get())
    {
        const auto on = button->getToggleState();
        undo.beginTransaction();
        sequencer.setInfinityActive (on, false);
        undo.commitTransaction();
    }
    else if (button == &disintegrationComponent->getDisintegrateButton())
    {
        undo.beginTransaction();
        sequencer.setDisintegrationActive (button->getToggleState(), false);
        undo.commitTransaction();
    }
    else if (button == &disintegrationComponent->getGrowButton())
    {
        undo.beginTransaction();
        sequencer.setDisGrowActive (button->getToggleState(), false);
        undo.commitTransaction();
    }
    else if (button == selector.button.get())
    {
        undo.beginTransaction();
        const auto state = selector.currentState;
        // Steps through 0, 1, 2 and back to 0; a state outside that range also restarts at 0. The
        // selector changes before the model is written, so filterTypeChanged() then finds it on
        // the same number.
        selector.currentState = state >= 0 && state < 2 ? state + 1 : 0;
        selector.repaint();
        sequencer.setFilterType ((juce::uint8) selector.currentState);
        undo.commitTransaction();
    }
}

void QLSequencerPanel::sliderValueChanged (juce::Slider* slider)
{
    if (slider == swingBox->slider.get())
    {
        // The slider is in percent and the model takes a fraction: 37.5 becomes 0.375.
        sequencer.setShuffle (slider->getValue() * 0.01, false);
    }
    else if (slider == infinityComponent->stepsSlider.get())
    {
        sequencer.setInfinitySteps (lowByte (slider->getValue()), false);
        // infinityStepsChanged() sets the slider's value but not its counter, so the countdown is
        // worked out here. With a progress of 3, going from 16 steps to 8 moves it from 13 to 5.
        updateInfinityCountdown (manager.getPlayhead().isPlaying());
        slider->repaint();
    }
    else if (slider == &disintegrationComponent->getStepsSlider())
    {
        sequencer.setDisGrowStepsSize (lowByte (slider->getValue()), false);
        updateGrowCountdown (manager.getPlayhead().isPlaying());
        slider->repaint();
    }
}

void QLSequencerPanel::timerCallback()
{
    // Catches mode changes that did not come through the selector. The two flags hold the mode
    // last shown. A switch between steps and binary does not trigger the update, as those two
    // modes have the same visible views.
    const auto mode = sequencer.getMode();
    if ((mode == QLSequencer::Mode::draw) != inDrawMode || (mode == QLSequencer::Mode::snake) != inSnakeMode)
        updateModeViews();

    snakeBoard->refreshFromEngine();
    modeSelector->updateFromSequencer();
    driveComponent->refreshMenu();

    // The response is refreshed only while the filter is on screen, which saves the work when the
    // panel or one of its parents is hidden.
    if (filterComponent->isShowing())
        filterComponent->refreshResponse (sequencer.getSampleRate());
}

void QLSequencerPanel::updateModeViews()
{
    using Mode = QLSequencer::Mode;
    const auto mode = sequencer.getMode();
    // The old flag is saved before it is overwritten, because the end of the method needs to know
    // whether snake mode was entered or left.
    const auto wasSnake = inSnakeMode;
    inSnakeMode = mode == Mode::snake;
    inDrawMode = mode == Mode::draw;

    modeSelector->updateFromSequencer();

    // While the drive selector is open, the views of the step area are hidden in every mode. The
    // top row keeps its visibility.
    const auto shown = ! driveSelectorShown;
    const auto stepsOrBinary = mode == Mode::steps || mode == Mode::binary;
    rangeBar->setVisible (mode != Mode::snake && shown);
    snakeBoard->setVisible (mode == Mode::snake && shown);
    drawEditor->setVisible (mode == Mode::draw && shown);
    leftSliders->setVisible (stepsOrBinary && shown);
    rightSliders->setVisible (stepsOrBinary && shown && sequencer.isStereoSequencerActive());
    shiftLeftButton->setVisible (stepsOrBinary && shown);
    shiftRightButton->setVisible (stepsOrBinary && shown);

    snakeBoard->refreshFromEngine();
    drawEditor->refreshFromSequencer();

    // Controls that the current mode does not use stay visible but are disabled, so the top row
    // keeps its arrangement when the mode changes.
    lockButtons->setEnabled (stepsOrBinary);
    infinityComponent->setEnabled (mode != Mode::snake);
    stereoButtons->setEnabled (mode != Mode::snake);
    rateStepsBox->secondBox->setEnabled (mode != Mode::snake);
    disintegrationComponent->setEnabled (mode != Mode::draw);
    swingBox->setEnabled (mode != Mode::draw);

    // The panel's own size may stay the same in a mode change, and JUCE would then not call
    // resized() by itself. The call is needed because the layout depends on the mode.
    resized();

    // Entering or leaving snake mode concerns the owner's layout and the panel's corners, so the
    // owner is told and the whole panel repainted. Switches among the other modes stay within the
    // panel.
    if (inSnakeMode != wasSnake)
    {
        if (onLayoutChanged)
            onLayoutChanged();
        repaint();
    }
}

//==============================================================================
bool QLSequencerPanel::isSnakeMode() const noexcept
{
    // Asks the sequencer itself. The flag inSnakeMode can lag behind until updateModeViews() has
    // run.
    return sequencer.getMode() == QLSequencer::Mode::snake;
}

// Has no effect in snake mode or when the state is already right, so the owner gets no needless
// layout call. Pending drawing edits are finished before the editor changes size.
void QLSequencerPanel::setExpanded (bool shouldBeExpanded)
{
    if (isSnakeMode() || expanded == shouldBeExpanded)
        return;

    drawEditor->finishPendingEdits();
    // Set before the owner is told, because a size change made in onLayoutChanged() runs
    // resized(), which reads this flag.
    expanded = shouldBeExpanded;
    if (onLayoutChanged)
        onLayoutChanged();
    resized();
    repaint();
}

void QLSequencerPanel::setDriveSelectorShown (bool shown, int slot)
{
    auto& menu = driveComponent->getMenuButton();
    // The menu button lights up for slot 0 alone, the slot of this panel. This comes before the
    // early return below, so moving from one slot to another while the selector stays open still
    // updates the button.
    const auto toggled = shown && slot == 0;

    if (menu.getToggleState() != toggled)
    {
        menu.setToggleState (toggled, juce::dontSendNotification);
        driveComponent->resized();
    }

    if (driveSelectorShown == shown)
        return;

    driveSelectorShown = shown;

    // Edits are finished and popups closed before updateModeViews() hides the views they belong
    // to.
    if (shown)
    {
        drawEditor->finishPendingEdits();
        drawEditor->hideShapeBrowser();
        closeModePopup();
        filterComponent->closeRangePopup();
    }

    updateModeViews();
    driveComponent->refreshMenu();
}

void QLSequencerPanel::grabSnakeKeyboardFocus()
{
    // JUCE gives the keyboard focus to components that are on screen, so a board that is not
    // showing is left alone.
    if (! isSnakeMode() || ! snakeBoard->isShowing())
        return;

    auto* board = snakeBoard.get();
    // Another modal component keeps the keyboard, unless it contains the board or lets events
    // through to it.
    if (auto* modal = juce::Component::getCurrentlyModalComponent(); modal != nullptr && modal != board
                                                                     && ! modal->isParentOf (board)
                                                                     && ! modal->canModalEventBeSentToComponent (board))
        return;

    // Typing in a value box keeps its focus.
    if (dynamic_cast<juce::TextInputTarget*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return;

    board->grabKeyboardFocus();
}

void QLSequencerPanel::closeModePopup()
{
    // The popup may not exist or may be hidden; both cases leave nothing to close.
    if (auto* popup = modeSelector->getPopup(); popup != nullptr && popup->isVisible())
        popup->close();
}

void QLSequencerPanel::visibilityChanged()
{
    // Tidies up when the panel gets hidden, so that no popup stays open and no drawing edit stays
    // pending. Becoming visible needs no work here.
    if (isVisible())
        return;

    closeModePopup();
    drawEditor->hideShapeBrowser();
    filterComponent->closeRangePopup();
    drawEditor->finishPendingEdits();
}

bool QLSequencerPanel::keyPressed (const juce::KeyPress& key)
{
    // Escape leaves the expanded layout, except while the drive selector is open. Returning false
    // passes other keys on to the parent components.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && expanded && ! driveSelectorShown)
    {
        setExpanded (false);
        return true;
    }

    return false;
}

void QLSequencerPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (juce::Colour (panelArgb));
    // With a height of 600 the second fill starts at 60, well below the 6 pixel corners, so it
    // squares the bottom corners and leaves the top ones round.
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);

    // Square bottom corners where the bottom bar joins the panel; all four stay round in snake mode.
    if (! isSnakeMode())
        g.fillRect (juce::Rectangle<float> (0.0f, 0.1f * h, w, juce::jmax (0.0f, 0.9f * h)));
}

// Works from top to bottom: the top row first, then y and r hold the start and height of what is
// left. The minimums against r keep sizes from going negative in a very small panel.
void QLSequencerPanel::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto m = marginRatio * h;
    const auto iw = juce::jmax (0.0f, w - 2.0f * m);
    const auto ih = juce::jmax (0.0f, h - 2.0f * m);

    // In the expanded and snake layouts the rows keep their normal heights; the step area takes the rest.
    auto b = ih;
    // With a normal height of 600 the base is 595.56 and the top row about 92.9 pixels, even if
    // the panel has grown to 1000, where its own height would give about 154.8. Until normalHeight
    // has been set, the current height serves as the base.
    if ((expanded || isSnakeMode()) && normalHeight > 0)
        b = (1.0f - 2.0f * marginRatio) * (float) normalHeight;

    const auto t = juce::jmin (ih, topRowRatio * b);

    juce::Grid top;
    for (auto f : topRowColumns)
        top.templateColumns.add (fraction (f));
    top.templateRows = { juce::Grid::TrackInfo (juce::Grid::Fr (1)) };
    top.columnGap = top.rowGap = juce::Grid::Px (gridGap);
    top.items = { juce::GridItem (*modeSelector), juce::GridItem (*stereoButtons), juce::GridItem (*rateStepsBox),
                  juce::GridItem (signalChainArea), juce::GridItem (*infinityComponent) };
    top.performLayout (roundedEdges (m, m, iw, t));

    juce::Grid chain;
    for (auto f : signalChainColumns)
        chain.templateColumns.add (fraction (f));
    chain.templateRows = { juce::Grid::TrackInfo (juce::Grid::Fr (1)) };
    chain.columnGap = chain.rowGap = juce::Grid::Px (gridGap);
    chain.items = { juce::GridItem (*filterComponent), juce::GridItem (*driveComponent) };
    // The top grid must be laid out first, since this one divides the bounds it has just given to
    // signalChainArea.
    chain.performLayout (signalChainArea.getLocalBounds());

    // Fitting the text needs the final label sizes, so it follows both grids.
    applyValueFont();

    auto r = ih - t;
    const auto g = juce::jmin (r, (float) rowGap);
    r -= g;
    auto y = m + t + g;

    // The board gets the full inner width without side insets, because the shift buttons are
    // hidden in snake mode.
    snakeBoard->setBounds (roundedEdges (m, y, iw, r));

    const auto s = sideInsetRatio * iw;
    const auto x1 = m + s;
    const auto w1 = juce::jmax (0.0f, iw - 2.0f * s);

    // Taken from the row base, so the bar keeps its height in the expanded layout. A base of
    // 595.56 gives 0.07 * (595.56 - 92.9 - 2), about 35 pixels.
    const auto rb = juce::jmin (r, rangeBarRatio * (b - topRowRatio * b - (float) rowGap));
    rangeBar->setBounds (roundedEdges (x1, y, w1, rb));
    y += rb;
    r -= rb;

    drawEditor->setBounds (roundedEdges (x1, y, w1, r));
    // Uses the bar's rounded pixel height: 35 pixels give an inset of 15.4.
    drawEditor->setTopInset ((float) rangeBar->getHeight() * 44.0f * 0.01f);

    if (sequencer.isStereoSequencerActive())
    {
        // In stereo the right-hand sliders take the lower half and the left-hand ones keep the
        // upper: 400 pixels split into 200 and 200. In mono the hidden right-hand sliders keep
        // their old bounds.
        const auto hr = juce::jmin (r, stereoSplit * r);
        rightSliders->setBounds (roundedEdges (x1, y + r - hr, w1, hr));
        r -= hr;
    }

    leftSliders->setBounds (roundedEdges (x1, y, w1, r));

    // Placed relative to the whole panel, so these two do not depend on the margins or on the y
    // and r used above.
    shiftLeftButton->setBoundsRelative (shiftLeftBounds);
    shiftRightButton->setBoundsRelative (shiftRightBounds);
}
