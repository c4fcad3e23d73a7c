/*
 * Draws the image of the current state itself and lays a transparent inner button over the whole
 * area to catch clicks. Nothing here changes currentState; paint() reads it afresh each time.
 */
#include "ui/foundation/QLMultiStateButton.h"

#include "ui/foundation/QLImageFit.h"

QLMultiStateButton::QLMultiStateButton (int states, std::unique_ptr<juce::Button>&& innerButton)
    : numStates (states)
    , button (std::move (innerButton))
{
    // Both sets get their full number of empty slots here, so paint() can index them by state; a
    // slot left null draws no image.
    alternateImages.resize ((size_t) maxStates);
    images.resize ((size_t) maxStates);

    if (button != nullptr)
    {
        const juce::Colour clear (0x00000000);
        button->setColour (juce::TextButton::buttonOnColourId, clear);
        button->setColour (juce::TextButton::buttonColourId, clear);
        button->setColour (juce::TextButton::textColourOnId, clear);
        button->setColour (juce::TextButton::textColourOffId, clear);
        button->setColour (juce::ComboBox::outlineColourId, clear);
        button->setLookAndFeel (&look);
        addAndMakeVisible (*button);
    }
}

QLMultiStateButton::~QLMultiStateButton()
{
    // look is declared after button and is destroyed first, so the button is detached from it
    // here.
    if (button != nullptr)
        button->setLookAndFeel (nullptr);

    button.reset();
}

juce::Rectangle<float> QLMultiStateButton::getImageBox() const noexcept
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto bw = imageWidthFactor * w;
    const auto bh = imageHeightFactor * h;
    // At width 100 with a width factor of 0.5 and an offset of 0.1, the box starts at 10 + 25 =
    // 35.
    return { imageOffsetFactor * w + (w - bw) / 2.0f, (h - bh) / 2.0f, bw, bh };
}

void QLMultiStateButton::paint (juce::Graphics& g)
{
    if (drawBackground)
        g.fillAll (backgroundColour);

    if (currentState < 0 || currentState >= maxStates)
        return;

    const auto& set = useAlternateImages ? alternateImages : images;

    if (auto* image = set[(size_t) currentState].get())
        QLImageFit::drawWithin (g, *image, getImageBox(), 1.0f);
}

void QLMultiStateButton::resized()
{
    if (button != nullptr)
        button->setBounds (getLocalBounds());
}
