/*
 * Draws sliders as filled boxes with a title or icon and lays an editable value label over them.
 * The kind from getLabelKind() decides both which label class is created and which existing label
 * still fits, so the two switches must change together. The title and the value box are placed
 * separately but both follow titleOnTop, and the label's font is derived from its own height when
 * it is painted.
 */
#include "ui/foundation/QLBoxSliderLAF.h"

#include "ui/foundation/QLAlignedValueLabel.h"
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLFrequencyLabel.h"
#include "ui/foundation/QLImageFit.h"
#include "ui/foundation/QLTooltipTexts.h"

#include <cmath>

namespace
{
    juce::String tooltipOf (const juce::String& controlId)
    {
        const auto& texts = getTooltipTexts();
        const auto found = texts.find (controlId);
        return found != texts.end() ? found->second : juce::String();
    }
} // namespace

QLBoxSliderLAF::LabelKind QLBoxSliderLAF::getLabelKind (juce::Slider& slider)
{
    const auto id = slider.getComponentID();

    // Tested before the tooltips, so the property turns any slider into a frequency one, whatever
    // its id.
    if (id == "Min_Frequency_Filter" || id == "Max_Frequency_Filter" || id == "Filter Position"
        || (bool) slider.getProperties().getWithDefault ("qlFrequencyUnits", false))
        return LabelKind::frequency;

    const auto tip = tooltipOf (id);

    // Compares tooltip texts, not ids: a control that shares its text with one of these three gets
    // the aligned label too, so editing a text can change the label class.
    if (tip == tooltipOf ("Resonance") || tip == tooltipOf ("Smoother") || tip == tooltipOf ("Dry_Wet"))
        return LabelKind::aligned;

    return LabelKind::fixed;
}

bool QLBoxSliderLAF::isMatchingLabel (juce::Slider& slider, juce::Label& label) const
{
    if (label.getComponentID() != slider.getComponentID())
        return false;

    switch (getLabelKind (slider))
    {
        case LabelKind::frequency: return dynamic_cast<QLFrequencyLabel*> (&label) != nullptr;
        case LabelKind::aligned: return dynamic_cast<QLAlignedValueLabel*> (&label) != nullptr;
        case LabelKind::fixed: break;
    }
    // Both special labels are also QLFixedLabels, so the first cast alone would accept them for a
    // plain slider.
    return dynamic_cast<QLFixedLabel*> (&label) != nullptr && dynamic_cast<QLFrequencyLabel*> (&label) == nullptr
           && dynamic_cast<QLAlignedValueLabel*> (&label) == nullptr;
}

juce::Font QLBoxSliderLAF::getLabelFont (juce::Label& label)
{
    // An override is returned as it is, without the height limit or the width fitting below.
    if (fontOverride.has_value())
        return *fontOverride;

    const auto h = (float) label.getHeight();
    auto font = getAvantGardeBoldFont (valueFontPercent * 0.01f * h, 0.1f);
    font.setHeight (juce::jmin (juce::jmax (h, 1.0f), font.getHeight()));

    if ((bool) label.getProperties().getWithDefault ("qlFitValueToWidth", false))
    {
        const auto textWidth = font.getStringWidthFloat (label.getText());
        const auto border = label.getBorderSize();
        // The aligned label paints across its full width and ignores the border, so its text may
        // use all of it.
        const auto width = dynamic_cast<QLAlignedValueLabel*> (&label) != nullptr
                               ? label.getWidth()
                               : label.getWidth() - border.getLeftAndRight();
        // Leaves 2 pixels spare and stays at 1 or more, so the scaled height cannot reach zero.
        // With 50 available, a text 100 wide at height 20 is drawn at height 10.
        const auto available = juce::jmax ((float) width - 2.0f, 1.0f);

        if (textWidth > available)
            font.setHeight (font.getHeight() * available / textWidth);
    }
    return font;
}

void QLBoxSliderLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int, int, float, float, float,
                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The size comes from the slider itself, not from the arguments, so the fill also covers the
    // area under the value box.
    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();
    lastBounds = { 0.0f, 0.0f, w, h };
    const auto r = 0.09f * w;
    const auto name = slider.getName();

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));

    if (name == "RATE" || name == "STEPS")
    {
        // RATE rounds only its left corners and STEPS only its right ones, so the two can stand
        // side by side as one box.
        const auto left = name == "RATE";
        juce::Path path;
        path.addRoundedRectangle ((float) x, (float) y, w, h, r, r, left, ! left, left, ! left);
        g.fillPath (path);
    }
    else
    {
        g.fillRoundedRectangle (lastBounds, r);
    }

    if (name.isNotEmpty())
    {
        // The inset shifts the centred title sideways: in a slider 100 wide, 5 gives the area 10
        // to 100 and -5 gives 0 to 90.
        const auto inset = (int) (w * titleInsetXPercent * 0.01f);
        // Each part is cut to whole pixels on its own: height 64 with the title on top and no
        // offset gives 12 + 1 = 13, where one cut of the sum would give 14.
        const auto top = (int) (h * (titleOnTop ? 0.2f : 0.65f)) + (int) (h * (titleOffsetYPercent * 0.01f + 0.02f));
        const juce::Rectangle<int> area (inset + std::abs (inset), top,
                                         juce::jmax (slider.getWidth() - 2 * std::abs (inset), 0), slider.getHeight());

        g.setColour (slider.findColour (juce::Slider::textBoxBackgroundColourId));
        g.setFont (getAvantGardeBoldFont (h * titleFontFactor, 0.1f));
        g.drawFittedText (name, area, juce::Justification::centredTop, 1);
    }
    else if (icon != nullptr)
    {
        // The margin follows the height alone; the box then moves slightly left and down by about
        // a fifth of its height.
        auto box = lastBounds.reduced (0.245f * lastBounds.getHeight());
        box = box.translated (-0.05f * box.getWidth(), 0.21f * box.getHeight());
        QLImageFit::drawWithin (g, *icon, box, iconOpacity);
    }
}

juce::Label* QLBoxSliderLAF::createSliderTextBox (juce::Slider& slider)
{
    QLFixedLabel* label = nullptr;
    const auto name = slider.getName();

    switch (getLabelKind (slider))
    {
        case LabelKind::frequency:
        {
            auto* frequencyLabel = new QLFrequencyLabel (name, name);
            frequencyLabel->ownerSlider = &slider;
            label = frequencyLabel;
            break;
        }
        case LabelKind::aligned: label = new QLAlignedValueLabel (name, name); break;
        case LabelKind::fixed: label = new QLFixedLabel (name, name); break;
    }

    // isMatchingLabel() compares this id, so a label without it would never match its slider.
    label->setComponentID (slider.getComponentID());
    label->setBorderSize (juce::BorderSize<int> (0));
    // Copied because getLabelFont() sees only the label, not the slider.
    label->getProperties().set ("qlFitValueToWidth",
                                (bool) slider.getProperties().getWithDefault ("qlFitValueToWidth", false));
    label->setTooltip (tooltipOf (slider.getComponentID()));
    label->setJustificationType (juce::Justification::centredBottom);

    // Fully transparent, so the box painted by drawLinearSlider() shows through, also while
    // editing.
    const juce::Colour clear (0x00000000);
    const auto text = slider.findColour (juce::Slider::textBoxTextColourId);
    label->setColour (juce::Label::outlineWhenEditingColourId, clear);
    label->setColour (juce::Label::backgroundColourId, clear);
    label->setColour (juce::Label::backgroundWhenEditingColourId, clear);
    label->setColour (juce::Label::textColourId, text);
    label->setColour (juce::TextEditor::textColourId, text);
    label->setColour (juce::TextEditor::highlightedTextColourId, text);
    return label;
}

juce::Slider::SliderLayout QLBoxSliderLAF::getSliderLayout (juce::Slider& slider)
{
    const auto w = slider.getWidth();
    const auto h = slider.getHeight();
    const auto ix = (int) ((float) w * valueBoxInsetXPercent * 0.01f);
    const auto iy = (int) ((float) h * valueBoxInsetYFactor);
    // With the title below, the value box moves up by a fifth of the height to make room: height
    // 60 and a zero offset factor give -12 - 1.2, cut to -13.
    const auto offset = (titleOnTop ? 0.0f : -0.2f * (float) h) + (valueBoxOffsetYFactor - 0.02f) * (float) h;

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, w, h };
    // The horizontal inset works as it does for the title, and the size is held at zero or more
    // when the insets exceed the slider.
    layout.textBoxBounds = { ix + std::abs (ix), iy + (int) offset, juce::jmax (w - 2 * std::abs (ix), 0),
                             juce::jmax (h - 2 * iy, 0) };
    return layout;
}
