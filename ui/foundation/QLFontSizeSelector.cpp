/*
 * Offers the extra font height as a radio group and applies a choice to the whole window at once.
 * A click runs chooseSize(), which stores and saves the setting before relayoutWindow() walks the
 * component tree, so that layouts reading it see the new value.
 */
#include "ui/foundation/QLFontSizeSelector.h"

#include "ui/foundation/QLGlobalSettings.h"

namespace
{
    void relayoutChildren (juce::Component& parent)
    {
        // A layout may add or remove children: walk a guarded copy of the list.
        juce::Array<juce::Component::SafePointer<juce::Component>> children;
        for (auto* child : parent.getChildren())
            children.add (child);

        for (auto& child : children)
        {
            if (child == nullptr)
                continue;

            relayoutChildren (*child);

            // Called directly because a new font size leaves the bounds unchanged, and setting
            // equal bounds would not trigger a layout. The pointer is tested again since laying
            // out the subtree may have deleted the child.
            if (child != nullptr)
                child->resized();
            if (child != nullptr)
                child->repaint();
        }
    }
} // namespace

QLFontSizeSelector::QLFontSizeSelector()
{
    static constexpr const char* texts[] = { "DEFAULT", "+10%", "+20%" };

    for (int i = 0; i < (int) buttons.size(); ++i)
    {
        auto button = std::make_unique<QLTextButton>();
        button->setLookAndFeel (&look);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff373743));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff3d3d49));
        button->setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
        button->setButtonText (texts[i]);
        button->setRadioGroupId (radioGroup);
        button->setClickingTogglesState (true);
        button->setTriggeredOnMouseDown (true);
        addAndMakeVisible (*button);
        // The framework also sends a click to the button that the radio group turns off.
        button->onClick = [this, i]
        {
            if (buttons[(size_t) i]->getToggleState())
                chooseSize (i);
        };
        buttons[(size_t) i] = std::move (button);
    }

    // Integer division maps a stored 10 to button 1 and 15 also to 1, while 35 gives 3 and is
    // limited to 2. No notification is sent, so opening the panel neither saves nor lays out
    // anything.
    const auto selected = juce::jlimit (0, 2, QLGlobalSettings::getInstance().getExtraFontHeight() / 10);
    buttons[(size_t) selected]->setToggleState (true, juce::dontSendNotification);
}

QLFontSizeSelector::~QLFontSizeSelector()
{
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);
}

void QLFontSizeSelector::chooseSize (int index)
{
    auto& settings = QLGlobalSettings::getInstance();
    settings.setExtraFontHeight (10 * index);
    settings.save();
    relayoutWindow();
}

void QLFontSizeSelector::relayoutWindow()
{
    auto* top = getTopLevelComponent();
    relayoutChildren (*top);
    top->resized();
    top->repaint();
}

void QLFontSizeSelector::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff373743));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.19999999f * (float) getHeight());
}

void QLFontSizeSelector::resized()
{
    const auto w = (float) getWidth();

    for (int i = 0; i < (int) buttons.size(); ++i)
    {
        // Each right edge uses the same formula as the next left edge, so rounding leaves no gap
        // or overlap: a width of 100 gives edges 0, 33, 67 and 100.
        const auto left = juce::roundToInt (w * (float) i / 3.0f);
        const auto right = juce::roundToInt (w * (float) (i + 1) / 3.0f);
        buttons[(size_t) i]->setBounds (left, 0, right - left, getHeight());
    }
}
