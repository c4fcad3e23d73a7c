/*
 * Paints buttons as parts of a joined group, with the shape chosen from properties stored on each
 * button. Text buttons reach drawGroupBackground through drawButtonBackground, which may skip the
 * fill, and image buttons through drawDrawableButton. The fill then takes one of four shapes: a
 * patch behind the text, a segment of a stacked group, a slice of the parent's area, or a plain
 * rounded rectangle.
 */
#include "ui/foundation/QLveltraceButtonLAF2.h"

#include "ui/foundation/QLFonts.h"

namespace
{
    // A missing property reads as a void value that would convert to 0 and pass for the first
    // segment, so the type is checked before the number is used.
    bool holdsInt (const juce::var& value)
    {
        return value.isInt() || value.isInt64();
    }

    bool isActive (const juce::Button& button, bool down)
    {
        return (down && ! button.getClickingTogglesState()) || button.getToggleState();
    }
} // namespace

float QLveltraceButtonLAF2::cornerFor (juce::Rectangle<float> area) const noexcept
{
    return cornerPercent * 0.01f * (cornerFromWidth ? area.getWidth() : area.getHeight());
}

juce::Colour QLveltraceButtonLAF2::getSegmentColour (const juce::Button& button, bool down)
{
    return button.findColour (isActive (button, down) ? juce::DrawableButton::backgroundOnColourId
                                                      : juce::DrawableButton::backgroundColourId);
}

void QLveltraceButtonLAF2::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                 const juce::Colour& backgroundColour, bool, bool down)
{
    const auto& properties = button.getProperties();
    const auto mode = properties["qlBackgroundMode"].toString();
    const auto whenOff = (bool) properties.getWithDefault ("qlDrawBackgroundWhenOff", false);

    // In this mode an inactive button stays bare unless qlDrawBackgroundWhenOff is set; the other
    // modes are filled in both states.
    if (mode == "textBounds" && ! isActive (button, down) && ! whenOff)
        return;

    drawGroupBackground (g, button, backgroundColour);
}

void QLveltraceButtonLAF2::drawGroupBackground (juce::Graphics& g, juce::Component& button, const juce::Colour& colour)
{
    const auto& properties = button.getProperties();
    const auto mode = properties["qlBackgroundMode"].toString();
    const auto index = properties["qlGroupButtonIndex"];
    const auto count = properties["qlGroupButtonCount"];
    const auto hasPosition = holdsInt (index) && holdsInt (count);
    const auto bounds = button.getLocalBounds().toFloat();

    g.setColour (colour);

    if (auto* textButton = dynamic_cast<juce::TextButton*> (&button); textButton != nullptr && mode == "textBounds")
    {
        // Uses the height of the font that will be drawn, so the patch follows the text size and
        // not the button's height.
        const auto f = getTextButtonFont (*textButton, button.getHeight()).getHeight();
        const auto t = juce::Rectangle<float> (0.0f, (bounds.getHeight() - f) / 2.0f, bounds.getWidth(), f)
                           .getIntersection (bounds);
        // A 100 by 50 button with a font height of 10 has its text band at y = 20; the patch
        // becomes x 10, y 15, 80 by 20, with corners of 8.
        g.fillRoundedRectangle (t.getX() + 0.1f * t.getWidth(), t.getY() - 0.5f * t.getHeight(), 0.8f * t.getWidth(),
                                2.0f * t.getHeight(), 0.08f * t.getWidth());
        return;
    }

    if (mode == "group")
    {
        if (hasPosition && (int) count > 1)
        {
            const auto first = (int) index == 0;
            const auto last = (int) index == (int) count - 1;
            juce::Path path;
            // The flags run top left, top right, bottom left, bottom right: the first segment
            // rounds its top and the last its bottom, so this mode suits groups stacked from top
            // to bottom. With a count of 3, index 1 stays square.
            path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                      cornerFor (bounds), cornerFor (bounds), first, first, last, last);
            g.fillPath (path);
        }
        else
        {
            g.fillRoundedRectangle (bounds, cornerFor (bounds));
        }
        return;
    }

    if (auto* parent = button.getParentComponent(); parent != nullptr && hasPosition && (int) count >= 2)
    {
        // Every segment fills the whole group, clipped to itself: one continuous background.
        const auto area = button.getLocalArea (parent, parent->getLocalBounds()).toFloat();
        // The corner comes from the parent's area, so all segments agree on it: 7 percent of a
        // height of 100 gives 7, however the buttons divide that area.
        g.fillRoundedRectangle (area, cornerFor (area));
        return;
    }

    // Reached without a parent, without a valid position, or with a count below 2: the button is
    // drawn as a group of its own.
    g.fillRoundedRectangle (bounds, cornerFor (bounds));
}

juce::Font QLveltraceButtonLAF2::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    static const juce::StringArray avantGardeNames { "BYPASS", "LINK", "PREPOST", "STEREO", "MONO" };
    const auto height = (float) buttonHeight * fontFactor;

    // Matched against the component's name, not its visible text. This returns before the halving
    // below, so these buttons keep the full height in either direction.
    if (avantGardeNames.contains (button.getName()))
        return getAvantGardeBoldFont (height, 0.1f);

    // Rotated text gets half the size: a height of 40 with a factor of 0.2 gives 8 when horizontal
    // and 4 when vertical.
    return getExtraBoldFont (direction != horizontal ? height / 2.0f : height, 0.1f);
}

void QLveltraceButtonLAF2::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();

    g.setFont (getTextButtonFont (button, h));
    g.setColour (button.findColour (down || button.getToggleState() ? juce::TextButton::textColourOnId
                                                                    : juce::TextButton::textColourOffId));

    if (direction == horizontal)
    {
        // A width of 100 with a factor of 0.7 leaves 70 for the text, starting at 15; the text is
        // squeezed into one line there.
        const auto tw = (int) ((float) w * textWidthFactor);
        g.drawFittedText (button.getButtonText(), { (w - tw) / 2, 0, tw, h }, juce::Justification::centred, 1);
    }
    else if (direction == vertical)
    {
        g.addTransform (
            juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, (float) (w / 2), (float) (h / 2)));
        // After the quarter turn the rectangle's width runs along the button's height, so it is
        // made twice the button's width. Starting at minus half the width keeps it centred on the
        // pivot: a width of 30 spans -15 to 45, with its middle at 15.
        g.drawText (button.getButtonText(), juce::Rectangle<int> ((int) (-0.5f * (float) w), 0, 2 * w, h),
                    juce::Justification::centred, true);
    }
}

// With qlDrawGroupBackgroundInParent set, no segment is painted here; otherwise the fill uses the
// DrawableButton colours.
void QLveltraceButtonLAF2::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool down)
{
    // The image is the button's child; the framework draws it (at 0.4 opacity when disabled).
    if (! (bool) button.getProperties().getWithDefault ("qlDrawGroupBackgroundInParent", false))
        drawGroupBackground (g, button, getSegmentColour (button, down));
}
