/*
 * Creates two text buttons that share one look, tags each with its index and the group size, and
 * lays them out in equal shares inside percentage margins. Unlike a group that paints its own
 * segments, this one has no paint(), so a change of direction repaints the buttons themselves.
 */
#include "ui/foundation/QLMultiTextButton.h"

QLMultiTextButton::QLMultiTextButton()
{
    for (int i = 0; i < 2; ++i)
    {
        auto button = std::make_unique<juce::TextButton>();
        button->setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
        button->getProperties().set ("qlGroupButtonIndex", i);
        button->getProperties().set ("qlGroupButtonCount", 2);
        button->setLookAndFeel (&look);
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }
}

QLMultiTextButton::~QLMultiTextButton()
{
    // The look is destroyed before the buttons, being declared after them, so they drop it first.
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);

    while (! buttons.empty())
        buttons.pop_back();
}

void QLMultiTextButton::setDirection (QLveltraceButtonLAF2::Direction direction)
{
    look.direction = direction;

    for (auto& button : buttons)
        button->repaint();
}

void QLMultiTextButton::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    auto inner = getLocalBounds().toFloat().reduced (marginXPercent * 0.01f * w, marginYPercent * 0.01f * h);
    inner.setSize (juce::jmax (inner.getWidth(), 0.0f), juce::jmax (inner.getHeight(), 0.0f));

    auto allGrouped = ! buttons.empty();
    // One button in another background mode is enough to keep the plain margins.
    for (auto& button : buttons)
        allGrouped = allGrouped && button->getProperties()["qlBackgroundMode"].toString() == "group";

    if (allGrouped)
    {
        // The rounded group reaches slightly beyond the margins.
        const auto grow = 0.053f * inner.getHeight();
        // An inner height of 100 grows by 5.3 at the top and at the bottom, to 110.6; the width
        // stays as it is.
        inner = { inner.getX(), inner.getY() - grow, inner.getWidth(),
                  juce::jmax (inner.getHeight() + 2.0f * grow, 0.0f) };
    }

    juce::FlexBox box;
    box.flexDirection = flexDirection;

    for (auto& button : buttons)
    {
        juce::FlexItem item (*button);
        item.flexGrow = 1.0f;
        box.items.add (item);
    }

    box.performLayout (inner);
}
