/*
 * Lays out two toggle buttons above a vertical bar slider and paints the box behind them. Clicking
 * a button flips its toggle state and repaints the whole box, since paint() draws the lit row from
 * the two states. The proportions are read again at each layout and icon fit, so a changed one
 * shows after the next resized().
 */
#include "ui/sequencer/QLDisintegrationComponent.h"

#include "ui/foundation/QLImageCache.h"
#include "ui/sequencer/QLImageBoxButton.h"

namespace
{
    const juce::Colour boxColour { 0xff5c5c6eu };
    const juce::Colour litRowColour { 0xff474757u };
    const juce::Colour stepsOnColour { 0xfffbc9a8u };
    const juce::Colour stepsOffColour { 0xffb6c1cfu };
} // namespace

QLDisintegrationComponent::QLDisintegrationComponent()
{
    addDrawableButton (disintegrateButton, "Dis_Enabled", "disintegrate", "disintegrate_on");
    addDrawableButton (growButton, "Dis_Grow_Enabled", "grow", "grow_on");

    stepsSlider = std::make_unique<juce::Slider> (juce::Slider::LinearBarVertical, juce::Slider::TextBoxLeft);
    // A drag changes the value by the distance moved instead of jumping to the pointer.
    stepsSlider->setSliderSnapsToMousePosition (false);
    stepsSlider->setRange (1.0, 64.0, 1.0);
    stepsSlider->setValue (1.0, juce::dontSendNotification);
    stepsSlider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff8f99a6u));
    stepsSlider->setComponentID ("Dis_Grow_Steps");
    stepsSlider->setLookAndFeel (&look);
    addAndMakeVisible (*stepsSlider);
}

// Members go in reverse order: the slider before its look, then the buttons.
QLDisintegrationComponent::~QLDisintegrationComponent() = default;

// Calling this with a filled slot replaces the button: the old one stops being a child before the
// move destroys it. Handlers set on the old button go with it.
void QLDisintegrationComponent::addDrawableButton (std::unique_ptr<juce::DrawableButton>& slot, const juce::String& id,
                                                   const juce::String& offImage, const juce::String& onImage)
{
    auto button = std::make_unique<QLImageBoxButton> (id);
    auto* raw = button.get();
    // The lambda lives inside the button that raw points to, so the pointer cannot outlast its
    // target.
    button->imageBox = [this, raw] { return getIconBox (*raw); };
    button->setImages (QLImageCache::getDrawable (offImage), nullptr, nullptr, nullptr,
                       QLImageCache::getDrawable (onImage));
    // The lit row is painted by this box, behind the buttons.
    button->setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000u));
    button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000u));
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button->setComponentID (id);
    button->setClickingTogglesState (true);
    button->onClick = [this] { repaint(); };

    if (slot != nullptr)
        removeChildComponent (slot.get());

    slot = std::move (button);
    addAndMakeVisible (*slot);
}

// The click handler from addDrawableButton() repaints the box but does not call this, so it has to
// be called separately once a toggle has changed. Both buttons and the slider must exist.
void QLDisintegrationComponent::updateStepsColour()
{
    const auto on = disintegrateButton->getToggleState() || growButton->getToggleState();
    stepsSlider->setColour (juce::Slider::textBoxTextColourId, on ? stepsOnColour : stepsOffColour);
    stepsSlider->repaint();
}

juce::Rectangle<float> QLDisintegrationComponent::getIconBox (const juce::DrawableButton& button) const
{
    // The icon size comes from this component, its position from the button. In a 200 x 100 box
    // with 100 x 50 buttons the icon is 70 x 17.5; the disintegrate icon starts at x = 15 + 5 =
    // 20, the grow icon at 15 - 5 = 10.
    const auto w = iconWidthProportion * (float) getWidth();
    const auto h = iconHeightProportion * topRowProportion * (float) getHeight();
    const auto bw = (float) button.getWidth();
    const auto offset = (&button == disintegrateButton.get() ? disintegrateIconOffset : growIconOffset) * bw;
    return { (bw - w) / 2.0f + offset, ((float) button.getHeight() - h) / 2.0f, w, h };
}

void QLDisintegrationComponent::paint (juce::Graphics& g)
{
    const auto corner = 0.049999997f * (float) getWidth();

    g.setColour (boxColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);

    if (! disintegrateButton->getToggleState() && ! growButton->getToggleState())
        return;

    const auto dis = disintegrateButton->getBounds().toFloat();
    const auto grow = growButton->getBounds().toFloat();
    const auto left = juce::jmin (dis.getX(), grow.getRight());

    juce::Path row;
    // Only the two top corners are rounded, matching the box's own corners; the bottom edge stays
    // square where it meets the slider.
    row.addRoundedRectangle (left, dis.getY(), juce::jmax (grow.getRight() - dis.getX(), 0.0f), dis.getHeight(), corner,
                             corner, true, true, false, false);
    g.setColour (litRowColour);
    g.fillPath (row);
}

void QLDisintegrationComponent::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // jmin caps the row at the full height should the proportion exceed 1. The second button and
    // the slider take what is left by subtraction, so rounding opens no gap between them.
    const auto t = juce::roundToInt (juce::jmin (h, topRowProportion * h));
    const auto l = juce::roundToInt (juce::jmin (w, splitProportion * w));

    disintegrateButton->setBounds (0, 0, l, t);
    growButton->setBounds (l, 0, getWidth() - l, t);
    stepsSlider->setBounds (0, t, getWidth(), getHeight() - t);

    // The icon boxes follow the whole box, so refit them even where a button kept its size.
    disintegrateButton->resized();
    growButton->resized();
}
