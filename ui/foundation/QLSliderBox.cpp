/*
 * Opens an undo transaction when a slider drag starts and commits it when the drag ends, so the
 * changes between count as one step. The value font is kept in the look, not in the slider's
 * label.
 */
#include "ui/foundation/QLSliderBox.h"

#include "core/QLManager.h"

QLSliderBox::QLSliderBox (QLManager* managerToUse, bool)
    : manager (managerToUse)
{
    slider = std::make_unique<QLSliderBoxSlider>();
    slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 0, 0);
    // A press leaves the value alone; dragging then moves it from where it was.
    slider->setSliderSnapsToMousePosition (false);
    slider->setRange (2.0, 64.0, 1.0);
    slider->setLookAndFeel (&look);
    addAndMakeVisible (*slider);

    slider->onDragStart = [this]
    {
        if (manager != nullptr)
            manager->getUndoHistory().beginTransaction();
    };
    slider->onDragEnd = [this]
    {
        if (manager != nullptr)
            manager->getUndoHistory().commitTransaction();
    };
}

QLSliderBox::~QLSliderBox()
{
    // The slider, its label and an open editor go before the look they use.
    slider->setLookAndFeel (nullptr);
    slider.reset();
}

void QLSliderBox::setValueFont (const juce::Font& font)
{
    look.fontOverride = font;

    for (auto* child : slider->getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            // An open editor holds its own copy of the font, so changing the look would not reach
            // it.
            if (auto* editor = label->getCurrentTextEditor())
                editor->applyFontToAllText (font);

            label->repaint();
        }
    }
}

void QLSliderBox::resized()
{
    slider->setBounds (getLocalBounds());
}
