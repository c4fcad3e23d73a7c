#include "ui/sequencer/QLSequencerPanel.h"

#include "core/QLConstants.h"
#include "core/QLManager.h"
#include "resources/QLBinaryDataImages.h"
#include "ui/foundation/QLAlignedValueLabel.h"
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLFrequencyLabel.h"
#include "ui/foundation/QLSliderBox.h"
#include "ui/foundation/QLTooltipTexts.h"
#include "ui/panels/QLPanelDrawing.h"
#include "ui/sequencer/QLFilterScale.h"

#include <cmath>

namespace
{
    constexpr float marginRatio = 0.0037f;
    constexpr float topRowRatio = 0.156f;
    constexpr int gridGap = 2;

    std::unique_ptr<juce::Drawable> embedded (const char* data, int size)
    {
        return juce::Drawable::createFromImageData (data, (size_t) size);
    }

    juce::Grid::TrackInfo fraction (int f)
    {
        return juce::Grid::TrackInfo (juce::Grid::Fr (f));
    }

    juce::Rectangle<int> roundedEdges (float x, float y, float w, float h)
    {
        const auto left = juce::roundToInt (x), top = juce::roundToInt (y);
        return { left, top, juce::roundToInt (x + w) - left, juce::roundToInt (y + h) - top };
    }
} // namespace

QLSequencerPanel::QLSequencerPanel (QLManager& m)
    : manager (m)
    , sequencer (m.getSequencer())
{
    setComponentID ("sequencerPanel");
    setWantsKeyboardFocus (true);

    lockButtons.flexDirection = juce::FlexBox::Direction::row;
    lockButtons.buttons[0]->setComponentID ("Lock_Steps_Active");
    lockButtons.buttons[1]->setComponentID ("Reset_Lock_Steps");

    flowModeChooser.setComponentID ("Flow_Mode");
    flowModeChooser.addItemList ({ "FLOW OFF", "FLOW ON" }, 1);
    // Shows the first entry without telling anyone: opening the editor writes no model value.
    flowModeChooser.setSelectedItemIndex (0, juce::dontSendNotification);
    addAndMakeVisible (flowModeChooser);

    signalChainArea.setComponentID ("signalChainArea");
    signalChainArea.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (signalChainArea);

    init_filter_component();
    init_drive1_component();
    driveComponent->onMenuClicked = [this]
    {
        if (onShowDriveSelector)
            onShowDriveSelector (0);
    };

    addAndMakeVisible (rangeBar);

    sequencer.addListener (this);
    startTimer (timerIntervalMs);
}

QLSequencerPanel::~QLSequencerPanel()
{
    stopTimer();
    sequencer.removeListener (this);
    filterComponent->typeSelector->button->removeListener (this);
}

//==============================================================================
void QLSequencerPanel::init_filter_component()
{
    filterComponent = std::make_unique<QLFilterComponent> (&manager);
    auto& filter = *filterComponent;
    auto& selector = *filter.typeSelector;

    using namespace QLBinaryDataImages;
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
        const auto [lo, hi] =
            QLFilterComponent::rangeForMin (sequencer.getMinFilterFrequency(), sequencer.getMaxFilterFrequency(), v);
        if (std::isfinite ((float) v))
            sequencer.setFilterFrequencyRange (lo, hi);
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
        const auto [lo, hi] =
            QLSequencer::filterRangeForPosition (sequencer.getMinFilterFrequency(), sequencer.getMaxFilterFrequency(),
                                                 (float) filterComponent->positionBox->slider->getValue());
        sequencer.setFilterFrequencyRange (lo, hi);
        refreshFilterRange();
    };
    filter.depthBox->slider->onValueChange = [this]
    {
        const auto [lo, hi] =
            QLFilterComponent::rangeForDepth (sequencer.getMinFilterFrequency(), sequencer.getMaxFilterFrequency(),
                                              filterComponent->depthBox->slider->getValue());
        sequencer.setFilterFrequencyRange (lo, hi);
        refreshFilterRange();
    };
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

    power.onClick = [this]
    {
        auto& undo = manager.getUndoHistory();
        undo.beginTransaction();
        sequencer.setDriveActive (! sequencer.isDriveActive());
        undo.commitTransaction();
    };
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

void QLSequencerPanel::fitValueFont (const QLSliderBox& box, juce::Font& font)
{
    auto& slider = *box.slider;
    const auto names = slider.showQuantizationName;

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

        const auto wholeLabel =
            dynamic_cast<QLFrequencyLabel*> (label) != nullptr || dynamic_cast<QLAlignedValueLabel*> (label) != nullptr;
        const auto area =
            wholeLabel ? label->getLocalBounds() : label->getBorderSize().subtractedFrom (label->getLocalBounds());

        auto widest = 0.0f;
        for (const auto& candidate : candidates)
        {
            const auto text = names ? candidate : widestDigitText (candidate, font);
            const juce::String suffix = text.contains ("kHz")  ? "kHz"
                                        : text.contains ("Hz") ? "Hz"
                                        : text.contains ("k")  ? "k"
                                                               : "";
            const auto number = suffix.isEmpty() ? text : text.replaceFirstOccurrenceOf (suffix, {});
            const auto unitFont = font.withHeight (juce::jlimit (0.1f, 10000.0f, 0.55f * font.getHeight()));
            widest = juce::jmax (widest, font.getStringWidthFloat (number) + unitFont.getStringWidthFloat (suffix));
        }

        const auto fit =
            juce::jmin (1.0f, juce::jmax ((float) area.getWidth() - 2.0f, 1.0f) / juce::jmax (widest, 1.0f));
        // At least one pixel high, even for labels without area, and never larger than before.
        const auto fitted = juce::jmin (juce::jmax ((float) area.getHeight(), 1.0f), font.getHeight() * fit);
        font.setHeight (juce::jmin (font.getHeight(), juce::jmax (1.0f, fitted)));
    }
}

void QLSequencerPanel::applyValueFont()
{
    if (signalChainArea.getHeight() <= 0)
        return;

    auto font = getAvantGardeBoldFont (0.3f * (float) signalChainArea.getHeight(), 0.0f);

    for (auto* box : filterComponent->boxes)
        fitValueFont (*box, font);
    for (auto* box : driveComponent->boxes)
        fitValueFont (*box, font);

    for (auto* box : filterComponent->boxes)
        box->setValueFont (font);
    for (auto* box : driveComponent->boxes)
        box->setValueFont (font);
}

//==============================================================================
void QLSequencerPanel::refreshFilterRange()
{
    const auto lo = sequencer.getMinFilterFrequency();
    const auto hi = sequencer.getMaxFilterFrequency();
    auto& filter = *filterComponent;
    filter.minBox->slider->setValue (lo, juce::dontSendNotification);
    filter.maxBox->slider->setValue (hi, juce::dontSendNotification);
    filter.positionBox->slider->setValue (std::sqrt (lo * hi), juce::dontSendNotification);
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
    filterComponent->resonanceBox->slider->setValue ((resonance - 1.0) * 100.0 / 14.0, juce::dontSendNotification);
}

void QLSequencerPanel::filterTypeChanged (juce::uint8 type)
{
    auto& selector = *filterComponent->typeSelector;
    selector.currentState = type <= 2 ? (int) type : 0;
    selector.repaint();
}

void QLSequencerPanel::driveValueChanged (float value)
{
    driveComponent->driveBox->slider->setValue (value, juce::dontSendNotification);
}

void QLSequencerPanel::driveActiveChanged (bool active)
{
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

void QLSequencerPanel::buttonClicked (juce::Button* button)
{
    auto& selector = *filterComponent->typeSelector;

    if (button != selector.button.get())
        return;

    auto& undo = manager.getUndoHistory();
    undo.beginTransaction();
    const auto state = selector.currentState;
    selector.currentState = state >= 0 && state < 2 ? state + 1 : 0;
    selector.repaint();
    sequencer.setFilterType ((juce::uint8) selector.currentState);
    undo.commitTransaction();
}

void QLSequencerPanel::sliderValueChanged (juce::Slider*)
{
}

void QLSequencerPanel::timerCallback()
{
    driveComponent->refreshMenu();

    if (filterComponent->isShowing())
        filterComponent->refreshResponse (sequencer.getSampleRate());
}

//==============================================================================
bool QLSequencerPanel::isSnakeMode() const noexcept
{
    return sequencer.getMode() == QLSequencer::Mode::snake;
}

void QLSequencerPanel::setExpanded (bool shouldBeExpanded)
{
    if (isSnakeMode() || expanded == shouldBeExpanded)
        return;

    expanded = shouldBeExpanded;
    if (onLayoutChanged)
        onLayoutChanged();
    resized();
    repaint();
}

void QLSequencerPanel::grabSnakeKeyboardFocus()
{
    if (isSnakeMode() && isShowing() && juce::Component::getCurrentlyModalComponent() == nullptr)
        grabKeyboardFocus();
}

void QLSequencerPanel::setDriveSelectorShown (bool shown, int slot)
{
    auto& menu = driveComponent->getMenuButton();
    const auto toggled = shown && slot == 0;

    if (menu.getToggleState() != toggled)
    {
        menu.setToggleState (toggled, juce::dontSendNotification);
        driveComponent->resized();
    }

    if (driveSelectorShown == shown)
        return;

    driveSelectorShown = shown;

    if (shown)
        filterComponent->closeRangePopup();

    driveComponent->refreshMenu();
}

void QLSequencerPanel::visibilityChanged()
{
    if (! isVisible())
        filterComponent->closeRangePopup();
}

void QLSequencerPanel::paint (juce::Graphics& g)
{
    QLPanelDrawing::drawPanel (g, getLocalBounds().toFloat());
}

void QLSequencerPanel::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto m = marginRatio * h;
    const auto iw = juce::jmax (0.0f, w - 2.0f * m);
    const auto ih = juce::jmax (0.0f, h - 2.0f * m);

    // The rows keep their normal heights while the panel covers the header and control panel.
    auto b = ih;
    if ((expanded || isSnakeMode()) && normalLayoutHeight > 0)
        b = (1.0f - 2.0f * marginRatio) * (float) normalLayoutHeight;

    const auto t = juce::jmin (ih, topRowRatio * b);

    juce::Grid top;
    top.templateColumns = { fraction (5110), fraction (5110), fraction (13900), fraction (94300), fraction (6500) };
    top.templateRows = { fraction (1) };
    top.columnGap = top.rowGap = juce::Grid::Px (gridGap);
    // The flow chooser takes the first three cells of the top row.
    top.items = { juce::GridItem (flowModeChooser).withColumn ({ juce::GridItem::Span (3), {} }),
                  juce::GridItem (signalChainArea), juce::GridItem() };
    top.performLayout (roundedEdges (m, m, iw, t));

    juce::Grid chain;
    chain.templateColumns = { fraction (60000), fraction (34300) };
    chain.templateRows = { fraction (1) };
    chain.columnGap = chain.rowGap = juce::Grid::Px (gridGap);
    chain.items = { juce::GridItem (*filterComponent), juce::GridItem (*driveComponent) };
    chain.performLayout (signalChainArea.getLocalBounds());

    applyValueFont();

    // The step area: the range bar along the bottom edge.
    const auto inset = juce::roundToInt (0.02f * w);
    const auto barHeight =
        juce::roundToInt (0.07f * (float) (normalLayoutHeight >= 1 ? normalLayoutHeight : getHeight()));
    rangeBar.setBounds (inset, juce::jmax (0, getHeight() - inset - barHeight), juce::jmax (0, getWidth() - 2 * inset),
                        barHeight);
}
