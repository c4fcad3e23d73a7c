/*
 * Shows one effect slot: a menu button, a power button, value boxes and the LINK and PRE/POST
 * buttons, or a single add button while no algorithm is present. The constructor creates every
 * control once; refreshMenu() then reads the sequencer, shows the controls that suit the current
 * algorithm and copies the model's values into the effect sliders without notification. Effect
 * sliders and PRE/POST write back through their callbacks inside an undo transaction. Without a
 * manager there is no sequencer, and the callbacks that need one return early.
 */
#include "ui/sequencer/QLDriveComponent.h"

#include "core/QLConstants.h"
#include "core/QLManager.h"
#include "resources/QLBinaryDataImages.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLTextButton.h"
#include "ui/foundation/QLTooltipTexts.h"
#include "ui/panels/QLDriveSelector.h"

#include <cmath>

namespace
{
    const juce::Colour slateInk (0xff313646);
    const juce::Colour mist (0xffb6c1cf);
    const juce::Colour white (0xffe5e5e6);
    const juce::Colour powerOffColour (0xff8f99a6);
    const juce::Colour slotFill (0xff5c5c6e);

    // Algorithm numbers, counted as in getAlgorithmName(); 0, 1 and 2 (Density, Drive, Crush)
    // appear as plain numbers.
    constexpr int comb = 3, loFi = 4;

    struct EffectBoxSetup
    {
        const char* name;
        bool frequency;
    };

    // The index is the control number k passed to setEffectControl() and effectValueText(), so the
    // order matters. Comb uses 0 and 1, Lo-Fi 2 and 3, Density 4, Drive 5 and Crush 6, which is
    // why TONE occurs twice.
    constexpr EffectBoxSetup effectBoxSetups[QLDriveComponent::numEffectBoxes] = {
        { "CENTER", true }, { "FDBK", false }, { "RATE", true },  { "TONE", false },
        { "HP", false },    { "TONE", false }, { "DEPTH", false }
    };

    /** Positions of the filter and of effect 1 in each chain-order row. */
    struct ChainRow
    {
        int filter, effect1;
    };

    // Whichever of the positions 0 to 2 a row does not name belongs to the remaining stage. Effect
    // 1 comes after the filter in rows 0, 1 and 3, and before it in rows 2, 4 and 5.
    constexpr ChainRow chainRows[6] = { { 0, 1 }, { 0, 2 }, { 1, 0 }, { 1, 2 }, { 2, 0 }, { 2, 1 } };

    int checkedAlgorithm (int algorithm) noexcept
    {
        // Out-of-range numbers become 0, not noAlgorithm: -1 gives 0. The result can therefore
        // index the name and tint tables.
        return algorithm >= 0 && algorithm <= QLDriveComponent::noAlgorithm ? algorithm : 0;
    }

    /** An embedded icon with its composite bounds reset to the content area, recoloured. */
    std::unique_ptr<juce::Drawable> embeddedIcon (const char* data, int size, juce::Colour colour)
    {
        auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);

        if (drawable == nullptr)
            return {};

        if (auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get()))
            composite->resetBoundingBoxToContentArea();

        // Only parts in exactly this colour change; anything drawn in another colour keeps it.
        drawable->replaceColour (slateInk, colour);
        return drawable;
    }

    /** Fits the drawable into a square of the side centred in the area, keeping its proportions. */
    void fitIntoCentredSquare (juce::Drawable* drawable, juce::Rectangle<int> area, float side)
    {
        // Written as a negated comparison so that a NaN side is rejected along with zero and
        // negative ones.
        if (drawable == nullptr || ! (side > 0.0f))
            return;

        const auto square = juce::Rectangle<float> (side, side).withCentre (area.toFloat().getCentre());
        // Empty bounds give no scale to fit by, so the drawable keeps the transform it had.
        if (! drawable->getDrawableBounds().isEmpty())
            drawable->setTransformToFit (square, juce::RectanglePlacement::centred);
    }

    void setUpSharedBox (QLSliderBox& box)
    {
        auto& slider = *box.slider;
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x00000000));
        slider.setTextBoxIsEditable (false);
        slider.getProperties().set ("qlFitValueToWidth", true);
        box.look.valueFontPercent = 65.0f;
        box.look.titleFontFactor = 0.168f;
        // This makes the slider rebuild its text box, so the labels are marked afterwards; a mark
        // set earlier would be lost with the old label.
        slider.lookAndFeelChanged();

        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->getProperties().set ("qlFitValueToWidth", true);
    }
} // namespace

//==============================================================================
QLDriveComponent::QLDriveComponent (QLManager* managerToUse, int slotIndex)
    : manager (managerToUse)
    , slot (slotIndex)
{
    // This can run before the boxes exist because the menu icon's tint depends only on the manager
    // and the slot.
    initialiseMenu();

    powerButton = std::make_unique<QLMultiStateButton> (1, std::make_unique<QLTextButton>());
    powerButton->drawBackground = false;
    addAndMakeVisible (*powerButton);

    // DRIVE and WET show the value x 100; their grid is the single-precision 0.001.
    driveBox = std::make_unique<QLSliderBox> (manager, false);
    wetBox = std::make_unique<QLSliderBox> (manager, false);
    for (auto* box : { driveBox.get(), wetBox.get() })
    {
        box->slider->setRange (0.0, 1.0, (double) 0.001f);
        box->slider->setName (box == driveBox.get() ? "DRIVE" : "WET");
        addAndMakeVisible (*box);
        boxes.push_back (box);
    }

    // The clamp affects just this lookup: a slot below 0 takes the first set of IDs, one above 1
    // the second.
    const auto slotIds = QLControlIDs::effectControlIds[(size_t) juce::jlimit (0, 1, slot)];

    for (int k = 0; k < numEffectBoxes; ++k)
    {
        auto box = std::make_unique<QLSliderBox> (manager, false);
        auto& slider = *box->slider;
        const auto& id = slotIds[(size_t) k];
        slider.setComponentID (id);
        slider.setName (effectBoxSetups[k].name);
        slider.setTooltip (getTooltipText (id));
        // An interval of 0 means no snapping, so the slider moves continuously.
        slider.setRange (0.0, 1.0, 0.0);
        slider.textFromValueFunction = [k] (double v) { return effectValueText (k, v); };

        if (effectBoxSetups[k].frequency)
        {
            slider.getProperties().set ("qlFrequencyUnits", true);
            // One sample for each form that effectValueText() gives a frequency: a plain number,
            // one decimal with "k", and whole thousands with "k".
            box->sampleTexts = { "999", "9.9k", "48k" };
        }

        // Values that refreshMenu() copies from the model do not come back through here, as they
        // are set without notification.
        slider.onValueChange = [this, k]
        {
            auto* sequencer = getSequencer();

            if (sequencer == nullptr)
                return;

            // Joins a drag's undo step; a change outside any gets one of its own.
            auto& undo = manager->getUndoHistory();
            const auto began = ! undo.isTransactionOpen();

            if (began)
                undo.beginTransaction();

            sequencer->setEffectControl (slot, k, (float) effectBoxes[(size_t) k]->slider->getValue());

            if (began)
                undo.commitTransaction();
        };

        // Starts hidden; refreshMenu() shows the box once its algorithm is current.
        addChildComponent (*box);
        // The list does not own the boxes. The pointer stays valid after the move below, which
        // changes the owner and not the object.
        boxes.push_back (box.get());
        effectBoxes[(size_t) k] = std::move (box);
    }

    for (auto* box : boxes)
        setUpSharedBox (*box);

    linkPrePost = std::make_unique<QLMultiTextButton>();
    for (auto& button : linkPrePost->buttons)
    {
        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff474757));
        button->setColour (juce::TextButton::textColourOffId, white);
        button->getProperties().set ("qlBackgroundMode", "textBounds");
    }

    auto& link = *linkPrePost->buttons[0];
    link.setButtonText ("LINK");
    link.setName ("LINK");
    link.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));

    auto& prePost = *linkPrePost->buttons[1];
    prePost.setName ("PREPOST");
    prePost.setComponentID ("Drive1_PrePost");
    prePost.setTooltip (getTooltipText ("Drive1_PrePost"));
    prePost.getProperties().set ("qlDrawBackgroundWhenOff", true);
    prePost.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff474757));
    linkPrePost->look.fontFactor = 0.394666642f;
    addAndMakeVisible (*linkPrePost);

    prePost.onClick = [this]
    {
        auto* sequencer = getSequencer();

        if (sequencer == nullptr)
            return;

        // The button has already toggled itself when onClick runs, so its state is what the user
        // asks for, not what the model holds.
        const auto wantsPost = linkPrePost->buttons[1]->getToggleState();

        // A click that already matches the model (not yet shown) changes nothing.
        if (wantsPost != isPostOrder (sequencer->getSignalChainOrder()))
        {
            auto& undo = manager->getUndoHistory();
            const auto began = ! undo.isTransactionOpen();

            if (began)
                undo.beginTransaction();

            // Row 0 puts the filter first and effect 1 second (post); row 2 swaps them (pre).
            sequencer->setSignalChainOrder (wantsPost ? 0 : 2);

            if (began)
                undo.commitTransaction();
        }

        // Reads the order back, so the button shows what the sequencer holds rather than what was
        // clicked.
        refreshPrePostLabel();
    };

    refreshPrePostLabel();
}

QLDriveComponent::~QLDriveComponent() = default;

//==============================================================================
QLSequencer* QLDriveComponent::getSequencer() const noexcept
{
    return manager != nullptr ? &manager->getSequencer() : nullptr;
}

// An algorithm is reported only for slot 0 while effect 0 is loaded; every other case gives
// noAlgorithm, for which refreshMenu() shows the add button.
int QLDriveComponent::getModelAlgorithm() const noexcept
{
    auto* sequencer = getSequencer();

    if (sequencer == nullptr || slot != 0 || ! sequencer->isEffectLoaded (0))
        return noAlgorithm;

    return checkedAlgorithm (sequencer->getDriveAlgorithm());
}

juce::String QLDriveComponent::getAlgorithmName (int algorithm)
{
    static const char* const names[] = { "Density", "Drive", "Crush", "Comb", "Lo-Fi", "None" };
    return names[checkedAlgorithm (algorithm)];
}

juce::Colour QLDriveComponent::getAlgorithmTint (int algorithm)
{
    static const juce::uint32 tints[] = { 0xffb0d7ff, 0xffffb1b1, 0xffffd9b1, 0xff9cffdd, 0xffe0b7ff, 0xffe5e5e6 };
    return juce::Colour (tints[checkedAlgorithm (algorithm)]);
}

juce::String QLDriveComponent::effectValueText (int k, double v)
{
    auto x = (float) v;
    const auto kIndex = (size_t) juce::jlimit (0, numEffectBoxes - 1, k);
    // jlimit lets a NaN through and it cannot be rounded to a number, so non-finite input shows
    // the control's default instead.
    x = std::isfinite (x) ? juce::jlimit (0.0f, 1.0f, x) : QLSequencer::effectControlDefaults[kIndex];

    if (k == 0 || k == 2)
    {
        // Both scales are exponential: k = 0 runs from 45 to 3200 and k = 2 from 300 to 48000. At
        // x = 0.5 they give about 379.5, shown as "379", and about 3795, shown as "3.8k".
        const auto f = k == 0 ? 45.0f * std::pow (71.111115f, x) : 300.0f * std::pow (160.0f, x);

        // The limits sit where rounding would add a digit: 999.4 shows "999" but 999.6 shows
        // "1.0k", and 9940 shows "9.9k" but 9960 shows "10k".
        if (f < 999.5f)
            return juce::String (juce::roundToInt (f));
        if (f < 9950.0f)
            return juce::String (f * 0.001f, 1) + "k";
        return juce::String (juce::roundToInt (f * 0.001f)) + "k";
    }

    // Maps 0..1 to -72..82; the middle, 0.5, gives 77 - 72 = 5.
    if (k == 1)
        return juce::String (juce::roundToInt (154.0f * x - 72.0f));

    return juce::String (juce::roundToInt (100.0f * x));
}

bool QLDriveComponent::isPostOrder (int order) noexcept
{
    // An order outside 0..5 is read as row 0, which counts as post.
    const auto& row = chainRows[order >= 0 && order <= 5 ? order : 0];
    return row.effect1 > row.filter;
}

//==============================================================================
void QLDriveComponent::menuClicked()
{
    if (onMenuClicked)
        onMenuClicked();
}

void QLDriveComponent::initialiseMenu()
{
    const auto n = juce::String (slot + 1);
    setComponentID ("driveSlot" + n);
    createMenuIcon();

    menuButton.setComponentID ("driveMenu" + n);
    menuButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
    menuButton.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
    menuButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    menuButton.onClick = [this] { menuClicked(); };
    addAndMakeVisible (menuButton);

    addEffectButton.setComponentID ("addEffect" + n);
    addEffectButton.setTooltip ("Choose an effect for this slot.");
    addEffectButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
    addEffectButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    const auto plus = embeddedIcon (QLBinaryDataImages::EffectAdd_svg, QLBinaryDataImages::EffectAdd_svgSize,
                                    juce::Colour (0xff969dac));
    // The button makes its own copy of the drawable, so plus may go at the end of this function.
    addEffectButton.setImages (plus.get());
    addEffectButton.onClick = [this] { menuClicked(); };
    addChildComponent (addEffectButton);
}

void QLDriveComponent::createMenuIcon()
{
    const auto normal =
        embeddedIcon (QLBinaryDataImages::SequencerModeMenu_svg, QLBinaryDataImages::SequencerModeMenu_svgSize, mist);
    if (normal == nullptr)
        return;

    auto normalOn = normal->createCopy();
    // This works because the icon was just drawn in mist: the copy swaps that colour for the
    // algorithm's tint and serves as the toggled-on image.
    normalOn->replaceColour (mist, getAlgorithmTint (getModelAlgorithm()));
    menuButton.setImages (normal.get(), nullptr, nullptr, nullptr, normalOn.get());
}

void QLDriveComponent::refreshPrePostLabel()
{
    auto* sequencer = getSequencer();
    // Without a sequencer order 0 is assumed, so the button reads POST.
    const auto post = isPostOrder (sequencer != nullptr ? sequencer->getSignalChainOrder() : 0);
    auto& button = *linkPrePost->buttons[1];
    button.setToggleState (post, juce::dontSendNotification);

    const juce::String text (post ? "POST" : "PRE");
    if (button.getButtonText() != text)
    {
        button.setButtonText (text);
        button.repaint();
    }
}

// The PRE/POST label and the effect values are refreshed on every call. Icons, visibility, layout
// and power colours are redone only when the algorithm differs from shownAlgorithm, so frequent
// calls stay cheap.
void QLDriveComponent::refreshMenu()
{
    refreshPrePostLabel();

    auto* sequencer = getSequencer();
    const auto current = getModelAlgorithm();

    if (current != shownAlgorithm)
    {
        shownAlgorithm = current;
        // The new images lack the fit that resized() applies, so a layout has to follow.
        createMenuIcon();
        resized();

        const auto tint = getAlgorithmTint (current);
        powerButton->alternateImages[0] = QLDriveSelector::createAlgorithmIcon (current, tint);
        powerButton->images[0] = QLDriveSelector::createAlgorithmIcon (current, mist);
        powerButton->repaint();

        const auto name = getAlgorithmName (current);
        powerButton->button->setName (name + " power");
        menuButton.setTooltip ("Choose effect (" + name + ")");

        const auto loaded = current != noAlgorithm;
        addEffectButton.setVisible (! loaded);
        powerButton->setVisible (loaded);
        menuButton.setVisible (loaded);
        wetBox->setVisible (loaded);
        linkPrePost->setVisible (loaded);
        // Density, Drive and Crush share the DRIVE box and add one box of their own; Comb and
        // Lo-Fi replace it with a pair. Thus no two visible boxes claim the same column in
        // resized().
        driveBox->setVisible (current == 0 || current == 1 || current == 2);
        effectBoxes[0]->setVisible (current == comb);
        effectBoxes[1]->setVisible (current == comb);
        effectBoxes[2]->setVisible (current == loFi);
        effectBoxes[3]->setVisible (current == loFi);
        effectBoxes[4]->setVisible (current == 0);
        effectBoxes[5]->setVisible (current == 1);
        effectBoxes[6]->setVisible (current == 2);

        resized();
        const auto active =
            sequencer != nullptr && (slot == 0 ? sequencer->isDriveActive() : sequencer->isDrive2Active());
        setPowerState (active);
    }

    if (sequencer == nullptr)
        return;

    for (int k = 0; k < numEffectBoxes; ++k)
    {
        auto& slider = *effectBoxes[(size_t) k]->slider;

        // A slider held by the mouse keeps the user's value; writing the model's value now would
        // pull the thumb away mid-drag.
        if (! slider.isMouseButtonDown())
            slider.setValue (sequencer->getEffectControl (slot, k), juce::dontSendNotification);
    }
}

void QLDriveComponent::setPowerState (bool on)
{
    const auto algorithm = getModelAlgorithm();
    // Off wins over everything and gives grey. When on, the algorithm's tint is used, or white if
    // there is none.
    const auto colour = ! on ? powerOffColour : algorithm != noAlgorithm ? getAlgorithmTint (algorithm) : white;

    for (auto* box : boxes)
    {
        box->slider->setColour (juce::Slider::textBoxTextColourId, colour);
        box->slider->setColour (juce::Slider::textBoxBackgroundColourId, colour);
        box->repaint();
    }

    for (auto& button : linkPrePost->buttons)
    {
        // The on and off text colours are equal, so the text shows the power state and not the
        // button's toggle state.
        button->setColour (juce::TextButton::textColourOnId, colour);
        button->setColour (juce::TextButton::textColourOffId, colour);
        button->repaint();
    }

    repaint();
}

//==============================================================================
void QLDriveComponent::paint (juce::Graphics& g)
{
    g.setColour (slotFill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.055f * (float) getHeight());
}

void QLDriveComponent::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto boxHeight = 0.74f * h;
    const auto y = juce::roundToInt ((h - boxHeight) / 2.0f);
    const auto hr = juce::roundToInt (boxHeight);
    int c[5] = { 0 };
    // Column edges are rounded once and widths taken as differences, so neighbours meet exactly. A
    // width of 502 gives edges at 100, 201, 301 and 402.
    for (int i = 1; i <= 4; ++i)
        c[i] = juce::roundToInt ((float) i * w / 5.0f);

    const juce::Rectangle<int> column1 (c[1], y, juce::jmax (0, c[2] - c[1]), hr);
    const juce::Rectangle<int> column2 (c[2], y, juce::jmax (0, c[3] - c[2]), hr);
    // Boxes of different algorithms are stacked in the same column; visibility decides which one
    // appears.
    for (auto* box : { driveBox.get(), effectBoxes[0].get(), effectBoxes[2].get() })
        box->setBounds (column1);
    for (auto k : { 1, 3, 4, 5, 6 })
        effectBoxes[(size_t) k]->setBounds (column2);
    wetBox->setBounds (c[3], y, juce::jmax (0, c[4] - c[3]), hr);

    const auto b0 = 0.86f * (float) c[1];
    // At a height of 100, hr is 74, the menu button gets 24 and the power button the remaining 50.
    // jmin keeps that remainder from going negative.
    const auto m = juce::jmin (hr, juce::roundToInt (0.24f * h));
    const auto bx = juce::roundToInt (((float) c[1] - b0) / 2.0f);
    menuButton.setBounds (bx, y, juce::roundToInt (b0), m);
    powerButton->setBounds (bx, y + m, juce::roundToInt (b0), hr - m);

    const auto b4 = 0.86f * (w - (float) c[4]);
    linkPrePost->setBounds (juce::roundToInt ((float) c[4] + (w - (float) c[4] - b4) / 2.0f), 0, juce::roundToInt (b4),
                            getHeight());

    // LINK is centred on WET's name line; PRE/POST mirrors it from the bottom.
    const auto s = wetBox->slider->getHeight();
    // Needs wetBox's bounds, so it must follow their assignment. The factor 0.168 is the
    // titleFontFactor from setUpSharedBox(), and half of it reaches the middle of the title. With
    // h = 100 and s = 74, yc is 13 + 48 + 1 + 6.2 = 68.2, so LINK starts at 53 and PRE/POST at 17.
    const auto yc = (float) wetBox->getY() + (float) (int) (0.65f * (float) s) + (float) (int) (0.02f * (float) s)
                    + 0.5f * 0.168f * (float) wetBox->getHeight();
    const auto pairWidth = linkPrePost->getWidth();
    linkPrePost->buttons[0]->setBounds (0, juce::roundToInt (yc - 0.15f * h), pairWidth, juce::roundToInt (0.3f * h));
    linkPrePost->buttons[1]->setBounds (0, juce::roundToInt (h - yc - 0.15f * h), pairWidth,
                                        juce::roundToInt (0.3f * h));

    addEffectButton.setBounds (getLocalBounds());

    const auto density = slot == 0 && getModelAlgorithm() == 0;
    const auto pw = (float) powerButton->getWidth();
    const auto ph = (float) powerButton->getHeight();
    // Density's icon is drawn 10 % larger: 30.25 instead of 27.5 at a height of 100, unless the
    // button is smaller. Dividing the side by width and height separately keeps the image area
    // square in pixels, and the zero tests avoid dividing by an empty button's size.
    const auto side = juce::jmin (ph, pw, 0.275f * h * (density ? 1.1f : 1.0f));
    powerButton->imageWidthFactor = pw > 0.0f ? side / pw : 0.0f;
    powerButton->imageHeightFactor = ph > 0.0f ? side / ph : 0.0f;
    powerButton->imageOffsetFactor = 0.0f;

    // A drawable button fits its image itself when its size changes, so this fit must come after
    // the setBounds() calls above.
    fitIntoCentredSquare (menuButton.getCurrentImage(), menuButton.getLocalBounds(),
                          juce::jmin (0.1292f * h, (float) menuButton.getWidth(), (float) menuButton.getHeight()));
    fitIntoCentredSquare (addEffectButton.getCurrentImage(), addEffectButton.getLocalBounds(), 0.1725f * h);
}
