/*
 * Draws a slider as a bare number with an optional countdown, and styles the editor in which the
 * number is typed. The slider's text box is a label that draws nothing and serves to open that
 * editor, whose setup runs from the label's onEditorShow. Layout and drawing both record the
 * slider's size in lastSliderBounds, because the editor's font and background are computed without
 * access to the slider. Sliders sharing one instance would therefore share the size recorded last.
 */
#include "ui/sequencer/QLInfinitySliderLAF.h"

#include "ui/foundation/QLFonts.h"

namespace
{
    const juce::Colour counterColour { 0xffe5e5e6u };
    const juce::Colour editorBackground { 0xff5c5c6eu };
} // namespace

QLInfinitySliderLAF::QLInfinitySliderLAF (float textScaleToUse)
    : textScale (textScaleToUse)
{
}

QLInfinitySliderLAF::~QLInfinitySliderLAF() = default;

int QLInfinitySliderLAF::getCounter (const juce::Slider& slider)
{
    // Since 0 is a count that is still drawn, a missing property must read as a negative number.
    return (int) slider.getProperties().getWithDefault ("counter", -1);
}

juce::Font QLInfinitySliderLAF::getEditorFont() const
{
    // A custom font of height 20 at scale 0.7 gives 14. Without one, a slider 40 high gives 0.35 x
    // 40 x 0.7 = 9.8.
    if (customFont.has_value())
        return customFont->withHeight (customFont->getHeight() * textScale);

    return getExtraBoldFont (0.35f * lastSliderBounds.getHeight() * textScale, 0.1f);
}

void QLInfinitySliderLAF::prepareEditor (juce::TextEditor& editor) const
{
    editor.setJustification (juce::Justification::horizontallyCentred | juce::Justification::top);
    editor.setFont (getEditorFont());
    // The label has already put its text into the editor, and setFont alone affects only text
    // added later.
    editor.applyFontToAllText (getEditorFont());
    editor.setColour (juce::TextEditor::highlightedTextColourId, counterColour);
    editor.setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000u));
    editor.setColour (juce::CaretComponent::caretColourId, counterColour);
    // Only digits reach the text, so what is typed always reads back as the whole number it shows.
    editor.setInputRestrictions (0, "0123456789");
}

void QLInfinitySliderLAF::fillTextEditorBackground (juce::Graphics& g, int, int height, juce::TextEditor&)
{
    // The width of the ellipse comes from the editor's height, not its width. For a 100 x 40
    // slider and an editor 34 high, k is 6, so the ellipse is 22 wide and 20 high at (39, 9). The
    // lower limits of 0 keep a very low editor from giving negative sizes.
    const auto e = (float) height;
    const auto b = lastSliderBounds;
    const auto k = 0.15f * b.getHeight();
    const auto side = juce::jmax (0.0f, e - 2.0f * k);

    g.setColour (editorBackground);
    g.fillEllipse (b.getX() + (b.getWidth() - e) / 2.0f + k, b.getY() + (b.getHeight() - e) / 2.0f + k, side,
                   juce::jmax (0.0f, e - 2.0f * k - 0.05f * b.getHeight()));
}

void QLInfinitySliderLAF::drawLabel (juce::Graphics&, juce::Label&)
{
    // The number is drawn by drawLinearSlider.
}

void QLInfinitySliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                            juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto w = slider.getWidth();
    const auto h = slider.getHeight();
    const auto wf = (float) w;
    const auto hf = (float) h;
    // Recorded here too, so an editor opened after a repaint uses the size just drawn.
    lastSliderBounds = { 0.0f, 0.0f, wf, hf };

    const auto value = slider.getValue();
    const auto text = juce::String ((int) value);
    const auto counter = getCounter (slider);
    const auto textColour = slider.findColour (juce::Slider::textBoxTextColourId);

    if (customFont.has_value())
    {
        const auto font = customFont->withHeight (customFont->getHeight() * textScale);
        g.setFont (font);
        g.setColour (textColour);
        g.drawText (text, lastSliderBounds, juce::Justification::centred, false);

        if (counter >= 0)
        {
            const auto counterFont = font.withHeight (font.getHeight() * 0.55f);
            // The countdown starts right of the centred number, a tenth of the font height away:
            // in a slider 100 wide, a number 12 wide at font height 14 puts it at 50 + 6 + 1.4 =
            // 57.4.
            const auto x = wf / 2.0f + font.getStringWidthFloat (text) / 2.0f + 0.1f * font.getHeight();
            const auto y = (hf - font.getHeight()) / 2.0f;
            g.setFont (counterFont);
            g.setColour (counterColour);
            g.drawText (juce::String (counter),
                        juce::Rectangle<float> (x, y, juce::jmax (0.0f, wf - x), counterFont.getHeight()),
                        juce::Justification::centredLeft, false);
        }

        // Returns before saveState, so the save and restore below stay paired.
        return;
    }

    juce::Path clip;
    clip.addRoundedRectangle (0.0f, 0.0f, wf, hf, hf / 2.0f);
    g.saveState();
    g.reduceClipRegion (clip);

    g.setFont (getExtraBoldFont (0.35f * hf * textScale, 0.1f));
    g.setColour (textColour);
    g.drawFittedText (text, { 0, 0, w, h }, juce::Justification::centred, 1);

    if (counter >= 0)
    {
        // A two-digit number is wider, so the countdown moves further right. At scale 0.7 in a 100
        // x 40 slider it starts at 53 for one digit and at 55 for two.
        const auto k = value >= 10.0 ? 19.0f : 11.0f;
        const auto left = juce::roundToInt (wf / 2.0f + k * textScale * 0.01f * hf);
        const auto top = juce::roundToInt (0.12f * hf);
        g.setFont (getRegularFont (0.295f * hf * textScale, 0.1f));
        g.setColour (counterColour);
        g.drawFittedText (juce::String (counter), juce::Rectangle<int>::leftTopRightBottom (left, top, w, h),
                          juce::Justification::topLeft, 1);
    }

    g.restoreState();
}

juce::Label* QLInfinitySliderLAF::createSliderTextBox (juce::Slider& slider)
{
    // The slider takes ownership of the returned label. The colours are copied from the slider at
    // this moment.
    auto* label = juce::LookAndFeel_V2::createSliderTextBox (slider);
    label->setComponentID (slider.getComponentID());
    label->setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0x00000000u));
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));

    // The editor is set up once when it opens, never while it paints.
    label->onEditorShow = [this, label]
    {
        if (auto* editor = label->getCurrentTextEditor())
            prepareEditor (*editor);
    };

    return label;
}

juce::Slider::SliderLayout QLInfinitySliderLAF::getSliderLayout (juce::Slider& slider)
{
    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();
    lastSliderBounds = { 0.0f, 0.0f, w, h };

    auto layout = juce::LookAndFeel_V2::getSliderLayout (slider);
    // The base layout is kept except for the text box, which covers the lower 85 percent: a height
    // of 40 gives a top of 6 and a height of 34.
    layout.textBoxBounds = { 0, juce::roundToInt (0.15f * h), juce::roundToInt (w), juce::roundToInt (0.85f * h) };
    return layout;
}
