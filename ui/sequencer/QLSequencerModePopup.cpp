/*
 * Shows the modes as a row of cards and turns a click or key press into one reported pick. A card
 * click and Return or Space end in selectRow, which closes the popup and then calls onResult;
 * Escape and a press outside end in close alone. The arrow keys move focusedRow, which keyPressed
 * first brings in line with the card that holds the focus. Closing only hides the popup; deleting
 * it is left to its owner.
 */
#include "ui/sequencer/QLSequencerModePopup.h"

#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLImageFit.h"
#include "ui/sequencer/QLSequencerModeComponent.h"

namespace
{
    // The cards from left to right, an order that differs from the enum: Binary stands in row 2
    // although its value is 3, and Draw in row 3 with value 2.
    constexpr std::array<QLSequencerMode, QLSequencerModePopup::numCards> rowModes {
        QLSequencerMode::flow, QLSequencerMode::gated, QLSequencerMode::binary, QLSequencerMode::draw,
        QLSequencerMode::snake
    };

    // This table and the descriptions are indexed by mode value, not by row.
    constexpr std::array<const char*, 5> iconNames { "SequencerModeFlow_svg", "SequencerModeGated_svg",
                                                     "SequencerModeDraw_svg", "SequencerModeBinary_svg",
                                                     "SequencerModeSnake_svg" };

    constexpr std::array<const char*, 5> descriptions {
        "Flowing patterns\nwith variable\nfilter steps.",
        "Rhythmic patterns\nwith on/off\nfilter steps.",
        "Draw custom\nfilter curves\nacross the loop.",
        "Random steps at\nminimum or maximum\nfilter frequency.",
        "A little room for play.\nThe clock keeps time.\nYou choose the direction.",
    };

    constexpr juce::uint32 panelColour = 0xFF343440;
    constexpr juce::uint32 outlineColour = 0xFF646478;
    constexpr juce::uint8 shadowAlpha = 0x4C;
    constexpr juce::uint32 cardColour = 0xFF474757;
    constexpr juce::uint32 cardHighlightColour = 0xFF505064;
    constexpr juce::uint32 textOnColour = 0xFFFDF9BC;
    constexpr juce::uint32 textOffColour = 0xFFE5E5E6;
    constexpr float cornerSize = 10.8f;
    constexpr float cardCorner = 9.0f;
    constexpr int cardsLeft = 23;
    constexpr int cardGap = 11;
} // namespace

//==============================================================================
QLSequencerModePopup::Card::Card (int row)
    : juce::Button (QLSequencerModeComponent::getModeName (modeOfRow (row)))
    , mode (modeOfRow (row))
{
    const auto name = QLSequencerModeComponent::getModeName (mode);
    setComponentID ("sequencerMode" + name);
    offIcon = QLSequencerModeComponent::createIcon (iconNames[(size_t) mode], juce::Colour (textOffColour));
    onIcon = QLSequencerModeComponent::createIcon (iconNames[(size_t) mode], juce::Colour (textOnColour));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    // Row 0 gets order 1, because JUCE takes 0 as no explicit order.
    setExplicitFocusOrder (row + 1);
}

QLSequencerModePopup::Card::~Card() = default;

void QLSequencerModePopup::Card::paintButton (juce::Graphics& g, bool isOver, bool isDown)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto on = getToggleState();
    const auto focused = hasKeyboardFocus (true);

    g.setColour (juce::Colour (isOver || isDown || on || focused ? cardHighlightColour : cardColour));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cardCorner);

    if (const auto* icon = on ? onIcon.get() : offIcon.get())
    {
        const auto k = mode == QLSequencerMode::snake ? 0.9f : 1.0f;
        // On a card 207 pixels high 0.22 * h is 45.5, so the cap of 30 applies and the box is 57.6
        // x 36; Snake gets 51.8 x 32.4.
        const auto box = juce::Rectangle<float> (57.6f * k, juce::jmin (0.22f * h, 30.0f) * 1.2f * k)
                             .withCentre ({ w / 2.0f, 0.26f * h });
        QLImageFit::drawWithin (g, *icon, box, 1.0f);
    }

    const auto textWidth = juce::jmax (getWidth() - 20, 0);
    g.setFont (getAvantGardeBoldFont (16.8f, 0.0f));
    g.setColour (juce::Colour (on ? textOnColour : textOffColour));
    g.drawFittedText (getName(), { 10, juce::roundToInt (0.44f * h), textWidth, 24 }, juce::Justification::centred, 1,
                      1.0f);

    g.setFont (getRegularFont (14.4f, 0.1f));
    g.setColour (juce::Colour (textOffColour));
    g.drawFittedText (descriptions[(size_t) mode],
                      { 10, juce::roundToInt (0.61f * h), textWidth, juce::jmax (juce::roundToInt (0.34f * h), 0) },
                      juce::Justification::centred, 3, 1.0f);
}

//==============================================================================
QLSequencerModePopup::QLSequencerModePopup (QLSequencerMode current)
{
    setName ("Choose sequencer mode");
    setComponentID ("sequencerModePopup");
    setWantsKeyboardFocus (true);
    focusedRow = rowOfMode (current);

    for (int row = 0; row < numCards; ++row)
    {
        auto card = std::make_unique<Card> (row);
        addAndMakeVisible (*card);
        card->onClick = [this, row] { selectRow (row); };
        card->setToggleState (card->getMode() == current, juce::dontSendNotification);
        cards[(size_t) row] = std::move (card);
    }

    // Runs resized, which sets the bounds of each card, so it has to come after the loop that
    // creates them.
    setBounds (0, 0, popupWidth, popupHeight);
}

QLSequencerModePopup::~QLSequencerModePopup() = default;

QLSequencerMode QLSequencerModePopup::modeOfRow (int row) noexcept
{
    // A row outside 0..4 is clamped, so -1 gives Flow and 5 gives Snake.
    return rowModes[(size_t) juce::jlimit (0, numCards - 1, row)];
}

int QLSequencerModePopup::rowOfMode (QLSequencerMode mode) noexcept
{
    for (int row = 0; row < numCards; ++row)
        if (rowModes[(size_t) row] == mode)
            return row;
    return 0;
}

void QLSequencerModePopup::close()
{
    exitModalState (0);
    setVisible (false);
}

void QLSequencerModePopup::selectRow (int row)
{
    // A copy: the result may replace this popup.
    auto result = onResult;
    close();

    // Only the local copy, the row and a static function are used from here on, so the callback
    // may delete this popup.
    if (result)
        result (modeOfRow (row));
}

bool QLSequencerModePopup::hitTest (int x, int y)
{
    // At 1114 x 253 this accepts x from 12 to 1101 and y from 12 to 240. A press on the shadow
    // misses the popup and counts as one outside it.
    return x >= shadowMargin && y >= shadowMargin && x < juce::jmax (shadowMargin, getWidth() - shadowMargin)
           && y < juce::jmax (shadowMargin, getHeight() - shadowMargin);
}

void QLSequencerModePopup::resized()
{
    shadowImage = {};

    auto a = getWidth() - 2 * shadowMargin;
    if (a < 23)
        a = 22;
    auto b = getHeight() - 2 * shadowMargin;
    if (b < 23)
        b = 22;
    // 66 is the 11 pixels inside the panel at each side plus four gaps of 11. At the natural width
    // a is 1090, which leaves 1024 for the cards.
    const auto l = a - 66;

    for (int i = 0; i < numCards; ++i)
    {
        // Cutting at i * l / 5 spreads the integer remainder: the cuts 0, 204, 409, 614, 819 and
        // 1024 give one card of 204 pixels and four of 205, and the last ends 23 pixels from the
        // right.
        const auto x0 = i * l / numCards;
        const auto x1 = (i + 1) * l / numCards;
        cards[(size_t) i]->setBounds (cardsLeft + cardGap * i + x0, cardsLeft, x1 - x0, b - 22);
    }
}

void QLSequencerModePopup::paint (juce::Graphics& g)
{
    juce::Path outline;
    // With the edge at 12.5 the one-pixel stroke fills exactly the pixels at 12, the first ones
    // past the shadow margin.
    outline.addRoundedRectangle (12.5f, 12.5f, (float) getWidth() - 25.0f, (float) getHeight() - 25.0f, cornerSize);

    // The blurred shadow is drawn once and reused by later repaints until resized drops it.
    if (! shadowImage.isValid() && getWidth() > 0 && getHeight() > 0)
    {
        shadowImage = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics sg (shadowImage);
        juce::DropShadow (juce::Colours::black.withAlpha (shadowAlpha), 10, { 0, 3 }).drawForPath (sg, outline);
    }

    if (shadowImage.isValid())
        g.drawImageAt (shadowImage, 0, 0);

    g.setColour (juce::Colour (panelColour));
    g.fillPath (outline);
    g.setColour (juce::Colour (outlineColour));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

bool QLSequencerModePopup::keyPressed (const juce::KeyPress& key)
{
    // Tab can move the focus without passing here, so the row is taken from the focused card; with
    // no card focused the last row stands.
    for (int row = 0; row < numCards; ++row)
        if (cards[(size_t) row]->hasKeyboardFocus (true))
            focusedRow = row;

    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey)
    {
        selectRow (focusedRow);
        return true;
    }

    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }

    const auto back = key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey;
    const auto forward = key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey;
    if (! back && ! forward)
        return false;

    // Adding 4 or 6 modulo 5 steps back or forward by one without going negative: back from row 0
    // gives 4, forward from row 4 gives 10 % 5 = 0.
    focusedRow = (focusedRow + (back ? 4 : 6)) % numCards;
    cards[(size_t) focusedRow]->grabKeyboardFocus();
    return true;
}

void QLSequencerModePopup::inputAttemptWhenModal()
{
    // Closing at once would end the modal state during the press, and JUCE would then deliver that
    // press to the component under it; on the chooser's button it would open the popup again. The
    // popup may be deleted within the delay, hence the SafePointer.
    juce::Timer::callAfterDelay (1,
                                 [safeThis = juce::Component::SafePointer<QLSequencerModePopup> (this)]
                                 {
                                     if (safeThis != nullptr)
                                         safeThis->close();
                                 });
}
