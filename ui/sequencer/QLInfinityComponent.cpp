/*
 * Builds a toggle above a draggable step count and draws the box behind them. A click on the
 * toggle recolours the number and repaints the lit panel, while the arrow buttons change the count
 * through the slider, so its listeners hear them as they hear a drag. The toggle's icon area is
 * computed here from the size of the whole box and handed to the button as a callback.
 */
#include "ui/sequencer/QLInfinityComponent.h"

#include "core/QLManager.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/sequencer/QLImageBoxButton.h"

namespace
{
    const juce::Colour boxColour { 0xff5c5c6eu };
    const juce::Colour litColour { 0xff474757u };
    const juce::Colour stepsOnColour { 0xffff8694u };
    const juce::Colour stepsOffColour { 0xffb6c1cfu };
    const juce::Colour transparent { 0x00000000u };

    std::unique_ptr<juce::DrawableButton> makeArrowButton (const juce::String& name, const juce::Drawable* normal,
                                                           const juce::Drawable* down)
    {
        auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
        button->setImages (normal, nullptr, down);
        // An arrow has no hover image, and its toggled-on background is transparent so that the
        // box shows through.
        button->setColour (juce::DrawableButton::backgroundOnColourId, transparent);
        return button;
    }
} // namespace

QLInfinityComponent::QLInfinityComponent (QLManager* manager)
{
    auto& images = QLImageCache::getInstance();

    auto button = std::make_unique<QLImageBoxButton> ("infinity Button");
    // The callback reads the sizes when it is called, so the icon follows later layouts.
    button->imageBox = [this] { return getIconBox(); };
    infinityButton = std::move (button);
    infinityButton->setComponentID ("Infinity_Active");
    infinityButton->setImages (images.infinityOff.get(), nullptr, nullptr, nullptr, images.infinityOn.get());
    infinityButton->setClickingTogglesState (true);
    // The lit background is painted by this component behind the button; an opaque colour here
    // would cover it.
    infinityButton->setColour (juce::DrawableButton::backgroundOnColourId, transparent);
    infinityButton->onClick = [this]
    {
        updateStepsColour();
        repaint();
    };
    addAndMakeVisible (*infinityButton);

    stepsSlider = std::make_unique<juce::Slider> (juce::Slider::LinearBarVertical, juce::Slider::TextBoxLeft);
    // A press leaves the value alone, and a drag changes it relative to where it started.
    stepsSlider->setSliderSnapsToMousePosition (false);
    stepsSlider->setRange (1.0, 16.0, 1.0);
    // Silent: a queued notification would write the panel's value back into the model.
    stepsSlider->setValue (1.0, juce::dontSendNotification);
    stepsSlider->setComponentID ("Infinity_Steps");
    stepsSlider->setLookAndFeel (&look);
    // Reads the toggle and colours the slider, so both must exist by now.
    updateStepsColour();
    addAndMakeVisible (*stepsSlider);

    if (manager != nullptr)
    {
        // The callbacks keep a reference to the history, so the manager must outlive the slider.
        auto& undo = manager->getUndoHistory();
        stepsSlider->onDragStart = [&undo] { undo.beginTransaction(); };
        stepsSlider->onDragEnd = [&undo] { undo.commitTransaction(); };
    }

    incButton = makeArrowButton ("IncButton", images.rightArrowOff.get(), images.rightArrowOn.get());
    decButton = makeArrowButton ("DecButton", images.leftArrowOff.get(), images.leftArrowOn.get());
    // Sends a notification like a drag, but without drag start and end, so no undo transaction is
    // opened here. At the maximum nothing is sent.
    incButton->onClick = [this]
    {
        if (stepsSlider->getValue() < stepsSlider->getMaximum())
            stepsSlider->setValue (stepsSlider->getValue() + 1.0, juce::sendNotification);
    };
    decButton->onClick = [this]
    {
        if (stepsSlider->getValue() > stepsSlider->getMinimum())
            stepsSlider->setValue (stepsSlider->getValue() - 1.0, juce::sendNotification);
    };
    addAndMakeVisible (*incButton);
    addAndMakeVisible (*decButton);
}

QLInfinityComponent::~QLInfinityComponent()
{
    // The arrow callbacks use the slider, so the arrows go first; the slider goes while its look
    // is still alive.
    decButton.reset();
    incButton.reset();
    stepsSlider.reset();
    infinityButton.reset();
}

void QLInfinityComponent::updateStepsColour()
{
    stepsSlider->setColour (juce::Slider::textBoxTextColourId,
                            infinityButton->getToggleState() ? stepsOnColour : stepsOffColour);
    stepsSlider->repaint();
}

juce::Rectangle<float> QLInfinityComponent::getIconBox() const
{
    // With the default proportions, a 100 x 80 box has a 100 x 40 button and an icon box of 55 x
    // 22 at (22.5, 9).
    const auto w = imageProportions[0] * (float) getWidth();
    const auto h = imageProportions[1] * 0.5f * (float) getHeight();
    return { ((float) infinityButton->getWidth() - w) / 2.0f, ((float) infinityButton->getHeight() - h) / 2.0f, w, h };
}

void QLInfinityComponent::paint (juce::Graphics& g)
{
    const auto corner = 0.05f * (float) getHeight();

    g.setColour (boxColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);

    if (! infinityButton->getToggleState())
        return;

    juce::Path lit;
    // Only the top corners are rounded, to match the box; the lower edge meets the number and
    // stays square.
    lit.addRoundedRectangle (0.0f, 0.0f, (float) infinityButton->getWidth(), (float) infinityButton->getHeight(),
                             corner, corner, true, true, false, false);
    g.setColour (litColour);
    g.fillPath (lit);
}

void QLInfinityComponent::resized()
{
    const auto h = (float) getHeight();
    const auto b = juce::roundToInt (juce::jmin (h, buttonProportion * h));

    infinityButton->setBounds (0, 0, getWidth(), b);
    // The slider takes what the rounded button height leaves, so no gap opens: a height of 51
    // splits into 26 and 25.
    stepsSlider->setBounds (0, b, getWidth(), getHeight() - b);
    // The icon box follows the whole box, so refit it even where the button kept its size.
    infinityButton->resized();
}
