/*
 * Builds a group of image buttons, lays them out with a flex box and paints the coloured segment
 * shapes behind them. The constructor gives each button its place in the group as properties and
 * attaches the shared look. Painting is split: the group's paint() fills the segments, while each
 * button draws its image inside the box it gets back from getImageBoxFor(). A state change in a
 * button therefore repaints the whole group.
 */
#include "ui/foundation/QLMultiButton.h"

#include "ui/foundation/QLImageFit.h"

/** A segment that takes its image box from the group, so the framework's own fitting places the
    image whenever it lays the button out or switches the image. */
class QLMultiButton::SegmentButton : public juce::DrawableButton
{
public:
    explicit SegmentButton (QLMultiButton& ownerToUse)
        : juce::DrawableButton ("Button", juce::DrawableButton::ImageFitted)
        , owner (ownerToUse)
    {
    }

    juce::Rectangle<float> getImageBounds() const override { return owner.getImageBoxFor (*this); }

private:
    QLMultiButton& owner;
};

QLMultiButton::QLMultiButton (int numButtons, QLveltraceButtonLAF2::Direction direction)
{
    look.direction = direction;

    for (int i = 0; i < numButtons; ++i)
    {
        auto button = std::make_unique<SegmentButton> (*this);
        button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0xff474757));
        button->setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0xff3e3e4a));
        button->setColour (juce::DrawableButton::textColourOnId, juce::Colour (0xfffdf9bc));
        button->setColour (juce::DrawableButton::textColourId, juce::Colour (0xffe5e5e6));
        button->setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
        button->getProperties().set ("qlGroupButtonIndex", i);
        button->getProperties().set ("qlGroupButtonCount", numButtons);
        button->getProperties().set ("qlDrawGroupBackgroundInParent", true);
        // The segment colour depends on the button's state but is painted by the group, so
        // repainting the button alone would leave the old colour on screen.
        button->onStateChange = [this] { repaint(); };
        button->setLookAndFeel (&look);
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }
}

QLMultiButton::~QLMultiButton()
{
    // look is declared after buttons and so is destroyed before them; the buttons must let go of
    // it first.
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);

    while (! buttons.empty())
        buttons.pop_back();
}

void QLMultiButton::setDirection (QLveltraceButtonLAF2::Direction direction)
{
    look.direction = direction;
    repaint();
}

juce::Rectangle<float> QLMultiButton::getImageBoxFor (const juce::Component& button) const
{
    // The minimum of 1 keeps the division below valid for an empty group. With 3 buttons, a 40 x
    // 90 button and imageScale 0.5, the box is 20 x 15 and starts at (10, 37.5).
    const auto n = (float) juce::jmax ((int) buttons.size(), 1);
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto boxWidth = w * imageScale;
    const auto boxHeight = (h / n) * imageScale;
    return QLImageFit::usable ({ (w - boxWidth) / 2.0f, (h - boxHeight) / 2.0f, boxWidth, boxHeight });
}

void QLMultiButton::paint (juce::Graphics& g)
{
    const auto n = (int) buttons.size();
    const auto groupCorner = look.cornerPercent * 0.01f * (float) getHeight();
    const auto row = flexDirection == juce::FlexBox::Direction::row;

    for (int i = 0; i < n; ++i)
    {
        auto& button = *buttons[(size_t) i];
        const auto r = button.getBounds().toFloat();

        g.setColour (QLveltraceButtonLAF2::getSegmentColour (button, button.isDown()));

        if (n == 1)
        {
            g.fillRoundedRectangle (r, look.cornerPercent * 0.01f * r.getHeight());
        }
        else
        {
            const auto first = i == 0;
            const auto last = i == n - 1;
            juce::Path path;
            // The flags run top left, top right, bottom left, bottom right. In a row the first
            // segment rounds its left side and the last its right; in a column they round the top
            // and the bottom. Inner edges stay square.
            path.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), groupCorner, groupCorner, first,
                                      row ? last : first, row ? first : last, last);
            g.fillPath (path);
        }

        if (button.getName() == "pingPongButton1")
        {
            // One pill under the three motion buttons.
            g.setColour (juce::Colour (0xff474757));
            g.fillRoundedRectangle (r.getX(), r.getY(), juce::jmax (3.0f * r.getWidth(), 0.0f), r.getHeight(),
                                    r.getHeight() / 2.0f);
        }
    }
}

void QLMultiButton::resized()
{
    juce::FlexBox box;
    box.flexDirection = flexDirection;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;

    const auto row = flexDirection == juce::FlexBox::Direction::row;
    // At a height of 100, 2 percent gives 2 pixels, and 0.3 percent would round to 0 but is raised
    // to 1. A column gets no gap.
    const auto gap =
        row && gapPercent > 0.0f ? juce::jmax (1, juce::roundToInt (gapPercent * 0.01f * (float) getHeight())) : 0;

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        juce::FlexItem item (*buttons[i]);
        item.flexGrow = 1.0f;
        item.flexShrink = 1.0f;

        // The margin sits on the right of each button but the last, so the row ends flush with the
        // group.
        if (gap > 0 && i + 1 < buttons.size())
            item.margin = juce::FlexItem::Margin (0.0f, (float) gap, 0.0f, 0.0f);

        box.items.add (item);
    }

    box.performLayout (getLocalBounds());
}
