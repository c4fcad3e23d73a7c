/*
 * Draws the closed box and places its text, with measures taken from the box's current size. The
 * arrow image is looked up through findImage on each paint, so replacing that function takes
 * effect at the next repaint.
 */
#include "ui/panels/QLComboBoxLAF.h"

#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLImageCache.h"

QLComboBoxLAF::QLComboBoxLAF (float indent)
    : textIndentPercent (indent)
    , findImage ([] (const juce::String& key) { return QLImageCache::getDrawable (key); })
{
}

QLComboBoxLAF::~QLComboBoxLAF() = default;

void QLComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box)
{
    const auto W = (float) width, H = (float) height;
    const juce::Rectangle<float> body (0.0f, 0.12f * H, W, std::max (0.0f, H - 0.24f * H));

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (body, 0.15f * body.getHeight());

    // Calling an empty std::function would throw, hence the test; a null result leaves just the
    // body.
    auto* pointer = findImage != nullptr ? findImage ("pointer_down") : nullptr;

    if (pointer == nullptr)
        return;

    const auto side = 0.2f * body.getHeight();
    // The 0.4 offset plus half the 0.2 side centres the square vertically: H = 50 puts its middle
    // at 25.
    const juce::Rectangle<float> square (W - 0.466f * body.getHeight() - side, body.getY() + 0.4f * body.getHeight(),
                                         side, side);

    if (! square.isEmpty())
        pointer->drawWithin (g, square, juce::RectanglePlacement::centred, 1.0f);
}

juce::Font QLComboBoxLAF::getComboBoxFont (juce::ComboBox& box)
{
    return getExtraBoldFont ((float) juce::roundToInt ((float) box.getHeight() * 27.0f / 100.0f), 0.1f);
}

void QLComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto W = box.getWidth(), H = box.getHeight();
    const auto x = juce::roundToInt ((float) W * textIndentPercent / 100.0f);
    // A 200 by 30 box with a 5 percent indent gives x = 10 and width 163.
    label.setBounds (x, 1, std::max (0, W - x - H + 3), std::max (0, H - 2));
    label.setFont (getComboBoxFont (box));
}
