/*
 * Turns clicks and holds into sequencer calls and mirrors the sequencer's state back onto the
 * controls. The constructor registers as listener, builds the children and then pulls the current
 * values, so the panel is right before the first callback. Clicks pass through buttonClicked and
 * runAsUndoStep, while INSTANT and FREEZE use press and release callbacks that open no undo
 * transaction here. The callbacks set the controls without notification, so showing a change does
 * not send it back as a new edit.
 */
#include "ui/panels/QLControlPanel.h"

#include "resources/QLBinaryDataImages.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/foundation/QLTooltipTexts.h"
#include "ui/sequencer/QLComplexitySlider.h"

#include <array>
#include <functional>
#include <utility>

namespace
{
    // Turning on a button switches off its siblings with the same id, so the generator choice and
    // the motion choice need different ids.
    constexpr int generatorRadioGroup = 1002;
    constexpr int motionRadioGroup = 1001;

    /** The complexity slider's parts, held by value or by owning pointer. */
    template <typename T>
    T& part (T& p)
    {
        return p;
    }
    // The more specialised overload wins for an owning pointer, so the caller gets a plain
    // reference either way. The pointer must not be null.
    template <typename T>
    T& part (std::unique_ptr<T>& p)
    {
        return *p;
    }

    // The id serves both as component ID and as tooltip key. pressedShowsOn puts the "on" image
    // into the pressed slot too, which suits buttons whose toggle state does not follow clicks.
    std::unique_ptr<QLControlButton> makeButton (const char* name, const char* id, juce::Drawable* normal,
                                                 juce::Drawable* on, bool pressedShowsOn)
    {
        auto button = std::make_unique<QLControlButton> (name);
        button->setComponentID (id);
        button->setTooltip (getTooltipText (id));
        if (pressedShowsOn)
            button->setImages (normal, nullptr, on, nullptr, on);
        else
            button->setImages (normal, nullptr, nullptr, nullptr, on);
        return button;
    }

    // Returns null when the resource is absent or cannot be parsed; callers must test the result.
    std::unique_ptr<juce::Drawable> parseFreezeImage()
    {
        int size = 0;
        const auto* data = QLBinaryDataImages::getNamedResource ("Freeze_svg", size);
        if (data == nullptr || size <= 0)
            return {};

        auto image = juce::Drawable::createFromImageData (data, (size_t) size);
        // Scaling then works from the drawn shape instead of the SVG's canvas with its empty
        // margins. The cast also copes with a null image.
        if (auto* composite = dynamic_cast<juce::DrawableComposite*> (image.get()))
            composite->resetBoundingBoxToContentArea();
        return image;
    }
} // namespace

QLControlPanel::QLControlPanel (QLManager& m)
    : manager (m)
    , sequencer (&m.getSequencer())
{
    // Clicks on the bare panel pass to whatever lies behind it, while the children still receive
    // theirs.
    setInterceptsMouseClicks (false, true);

    manager.addListener (this);
    sequencer->addListener (this);

    diceButton = std::make_unique<QLDiceButton>();
    diceButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    diceButton->setComponentID ("Global_Random");
    diceButton->setTooltip (getTooltipText ("Global_Random"));
    diceButton->setLookAndFeel (&diceLook);
    diceButton->addListener (this);
    addAndMakeVisible (*diceButton);

    auto& images = QLImageCache::getInstance();
    randomButton = makeButton ("RANDOM", "Random_Mode", images.dicedef.get(), images.diceon.get(), false);
    randomButton->imageLeftPercent = 4.5f;
    remixButton = makeButton ("REMIX", "Remix_Mode", images.remixdef.get(), images.remixon.get(), false);
    remixButton->imageLeftPercent = 12.0f;
    instantButton = makeButton ("INSTANT", "Instant", images.instantdef.get(), images.instantclicked.get(), true);
    instantButton->setClickingTogglesState (false);
    instantButton->imageHeightFactor = 0.5f;
    instantButton->imageLeftPercent = 2.5f;
    resetButton = makeButton ("RESET", "Reset_Sequencer", images.resetdef.get(), images.resetOn.get(), true);
    resetButton->setClickingTogglesState (false);
    resetButton->imageLeftPercent = 9.0f;

    for (auto* b : { instantButton.get(), resetButton.get() })
    {
        b->setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
        b->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
    }

    for (auto* b : { randomButton.get(), remixButton.get(), instantButton.get(), resetButton.get() })
    {
        b->addListener (this);
        b->setColour (juce::DrawableButton::textColourId, juce::Colour (0xffe3e9f1));
        addAndMakeVisible (*b);
    }

    // In a radio group a click can only turn a button on, so clicking the lit one leaves it lit
    // and a generator stays selected.
    for (auto* b : { randomButton.get(), remixButton.get() })
    {
        b->setRadioGroupId (generatorRadioGroup, juce::dontSendNotification);
        b->setClickingTogglesState (true);
    }

    instantButton->onPress = [this] { pressInstant(); };
    instantButton->onRelease = [this] { releaseInstant(); };

    complexitySlider = std::make_unique<QLComplexitySlider> (manager);
    addAndMakeVisible (*complexitySlider);

    init_freeze_button();
    init_motion_buttons();

    // A negative value means that no complexity is pending. A pending 0.4 over an active 0.7 shows
    // 40%, and a pending 0.0 still counts and shows 0%.
    const auto pending = sequencer->getPendingComplexity();
    complexityChanged (pending >= 0.0 ? pending : sequencer->getComplexity());
    randomModeChanged (sequencer->getRandomMode());
}

void QLControlPanel::init_freeze_button()
{
    freezeButton = std::make_unique<QLControlButton> ("FREEZE");
    freezeButton->setComponentID ("Freeze");
    freezeButton->setTooltip (getTooltipText ("Freeze"));
    freezeButton->setClickingTogglesState (false);
    freezeButton->imageWidthFactor = 0.15f;
    freezeButton->imageHeightFactor = 0.55f;
    freezeButton->imageLeftPercent = 75.0f;
    freezeButton->setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0xff474757));
    freezeButton->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0xff474757));
    freezeButton->setColour (juce::DrawableButton::textColourOnId, juce::Colour (0xffb0d7ff));

    // The copy must be taken before the first replaceColour, which edits in place and would leave
    // no source colour for the second to find. Without the image the button keeps its text alone.
    if (auto normal = parseFreezeImage())
    {
        auto on = normal->createCopy();
        normal->replaceColour (juce::Colour (0xff313646), juce::Colour (0xffb7c0ce));
        on->replaceColour (juce::Colour (0xff313646), juce::Colour (0xffb0d7ff));
        freezeButton->setImages (normal.get(), nullptr, nullptr, nullptr, on.get());
    }

    freezeButton->onPress = [this] { pressFreeze(); };
    freezeButton->onRelease = [this] { releaseFreeze(); };
    freezeButton->setToggleState (sequencer->isFrozen(), juce::dontSendNotification);
    addAndMakeVisible (*freezeButton);
}

// A button's index is the motion value: buttonClicked sends it and motionChanged looks it up, so
// the image order here must match the sequencer's numbering.
void QLControlPanel::init_motion_buttons()
{
    auto& images = QLImageCache::getInstance();
    motionButtons = std::make_unique<QLMultiButton> (3, QLveltraceButtonLAF2::horizontal);
    motionButtons->flexDirection = juce::FlexBox::Direction::row;
    motionButtons->imageScale = 0.75f;

    const std::array<std::pair<juce::Drawable*, juce::Drawable*>, 3> motionImages {
        { { images.forwarddef.get(), images.forwardon.get() },
          { images.backdef.get(), images.backon.get() },
          { images.pingpongdef.get(), images.pingpongon.get() } }
    };

    // The loop indexes motionImages by button, so the count given to QLMultiButton may not exceed
    // the array's three entries.
    for (size_t i = 0; i < motionButtons->buttons.size(); ++i)
    {
        auto& b = *motionButtons->buttons[i];
        b.setName ("pingPongButton" + juce::String ((int) i + 1));
        b.setComponentID ("Motion");
        b.setTooltip (getTooltipText ("Motion"));
        b.setRadioGroupId (motionRadioGroup, juce::dontSendNotification);
        b.setClickingTogglesState (true);
        b.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
        b.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
        b.setImages (motionImages[i].first, nullptr, nullptr, nullptr, motionImages[i].second);
        b.addListener (this);
    }

    motionChanged (sequencer->getMotion());
    addAndMakeVisible (*motionButtons);
}

// Held buttons are released first, while the sequencer and the freeze button can still be used.
// The listeners go before the children because the callbacks dereference them unchecked.
QLControlPanel::~QLControlPanel()
{
    releaseHeldButtons();
    sequencer->removeListener (this);
    manager.removeListener (this);

    diceButton->setLookAndFeel (nullptr);
    complexitySlider.reset();
    freezeButton.reset();
    lockButtons = nullptr;
    motionButtons.reset();
    resetButton.reset();
    instantButton.reset();
    remixButton.reset();
    randomButton.reset();
    diceButton.reset();
}

// addChildComponent leaves visibility alone, hence the explicit setVisible. Null drops the
// reference, and resized then skips this part of the layout.
void QLControlPanel::setLockButtons (juce::Component* buttons)
{
    lockButtons = buttons;
    if (buttons != nullptr)
    {
        buttons->setVisible (true);
        addChildComponent (buttons);
    }
    resized();
}

// The edit runs synchronously between begin and commit, so whatever it records in the undo history
// lands in one transaction.
void QLControlPanel::runAsUndoStep (const std::function<void()>& edit)
{
    auto& undo = manager.getUndoHistory();
    undo.beginTransaction();
    edit();
    undo.commitTransaction();
}

void QLControlPanel::buttonClicked (juce::Button* button)
{
    if (button == diceButton.get())
    {
        runAsUndoStep ([this] { sequencer->generateRandomSequence(); });
    }
    else if (button == randomButton.get())
    {
        runAsUndoStep ([this] { sequencer->setRandomMode (QLRandomMode::random, false); });
    }
    else if (button == remixButton.get())
    {
        runAsUndoStep ([this] { sequencer->setRandomMode (QLRandomMode::remix, false); });
    }
    else if (button == resetButton.get())
    {
        runAsUndoStep ([this] { sequencer->reset(); });
    }
    else
    {
        // The position found becomes the motion value, so the third button sends 2. A button that
        // matches nothing changes nothing.
        for (size_t i = 0; i < motionButtons->buttons.size(); ++i)
            if (button == motionButtons->buttons[i].get())
                runAsUndoStep ([this, i] { sequencer->setMotion ((juce::uint8) i, false); });
    }
}

// The flag is set even in snake mode, where no remix starts, so the release still sends its "off"
// call. That also covers a mode change during the hold.
void QLControlPanel::pressInstant()
{
    instantHeld = true;
    if (sequencer->getMode() == QLSequencer::Mode::snake)
        return;

    // The sequencer defers the call itself when it comes from elsewhere than the message thread.
    sequencer->applyMomentaryRemix (true);
}

// The flag lets a mouse release, a hide and the destructor all call this, with one "off" call per
// hold. It is cleared first, so a nested call returns at once.
void QLControlPanel::releaseInstant()
{
    if (! instantHeld)
        return;

    instantHeld = false;
    sequencer->applyMomentaryRemix (false);
}

void QLControlPanel::pressFreeze()
{
    freezeHeld = true;
    sequencer->setFreeze (true, false);
    freezeButton->setToggleState (true, juce::dontSendNotification);
}

// Only a freeze begun by this button is lifted; hiding the panel leaves one set elsewhere
// untouched.
void QLControlPanel::releaseFreeze()
{
    if (! freezeHeld)
        return;

    freezeHeld = false;
    sequencer->setFreeze (false, false);
    freezeButton->setToggleState (false, juce::dontSendNotification);
}

void QLControlPanel::releaseHeldButtons()
{
    releaseInstant();
    releaseFreeze();
}

// isShowing also considers the parents. Ending the hold here keeps a remix or freeze from staying
// on if the button gets no release after vanishing.
void QLControlPanel::visibilityChanged()
{
    if (! isShowing())
        releaseHeldButtons();
}

// Order matters: the dice comes first because the upper row is placed around it, and the slider
// precedes the lower row, which shares its centre line. At 1050 by 310 the dice is 115 wide at x =
// 467, REMIX starts at 386, RANDOM at 287, INSTANT at 582 and RESET at 681.
void QLControlPanel::resized()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    const auto d = juce::jmin ((int) (0.11f * W), (int) (0.81046f * H));
    diceButton->setBounds ((getWidth() - d) / 2, juce::roundToInt (-0.04f * H), d, d);

    const auto bh = (int) (0.155f * H);
    const auto unscaled = (int) (0.074f * W);
    const auto bw = juce::jmax (0, juce::roundToInt ((float) unscaled * 1.05f));
    const auto by = diceButton->getY() + diceButton->getHeight() / 2 - (int) (0.0769f * H);

    remixButton->setBounds (diceButton->getX() - bw, by, bw, bh);
    randomButton->setBounds ((int) (0.955f * (float) remixButton->getX()) - bw, by, bw, bh);
    instantButton->setBounds (diceButton->getRight(), by, bw, bh);
    resetButton->setBounds (instantButton->getRight() + (int) (0.0176f * W), by, unscaled, bh);

    complexitySlider->setBounds ((int) (0.295f * W), (int) (0.71f * H), (int) (0.45f * W), (int) (0.175f * H));
    const auto sliderMid = complexitySlider->getY() + complexitySlider->getHeight() / 2;

    const auto mh = juce::jmax (0, (int) (0.145f * H));
    const auto mw = juce::jmax (0, (int) (0.12f * W) + 2);
    motionButtons->setBounds ((int) (0.033f * W), sliderMid - mh / 2, mw, mh);

    if (lockButtons != nullptr)
    {
        // Gap and width scale with the Motion buttons: a 240 wide group gives a gap of 40 and a
        // width of 130.
        const auto mb = motionButtons->getBounds();
        lockButtons->setBounds (mb.getRight() + juce::roundToInt ((float) mb.getWidth() * 40.0f / 240.0f), mb.getY(),
                                juce::jmax (0, juce::roundToInt ((float) mb.getWidth() * 130.0f / 240.0f)),
                                mb.getHeight());
    }

    // The width keeps a 150 to 43 ratio, and the button is centred on a column of 12% of the
    // panel's width that starts at 84.5%.
    const auto fh = (int) (0.145f * H);
    const auto fw = juce::roundToInt ((float) fh * 150.0f / 43.0f);
    freezeButton->setBounds ((int) (0.845f * W) + ((int) (0.12f * W) - fw) / 2, sliderMid - fh / 2, fw, fh);
}

// An index beyond the buttons is ignored. Setting one on is enough, as the radio group clears the
// others.
void QLControlPanel::motionChanged (juce::uint8 motion)
{
    if (motion < motionButtons->buttons.size())
        motionButtons->buttons[motion]->setToggleState (true, juce::dontSendNotification);
}

// Both buttons are set, so a mode that is neither of the two leaves both off.
void QLControlPanel::randomModeChanged (QLRandomMode mode)
{
    remixButton->setToggleState (mode == QLRandomMode::remix, juce::dontSendNotification);
    randomButton->setToggleState (mode == QLRandomMode::random, juce::dontSendNotification);
}

void QLControlPanel::freezeChanged (bool freeze)
{
    freezeButton->setToggleState (freeze, juce::dontSendNotification);
}

// The slider takes the exact value and the label a rounded percentage: 0.256 reads 26%.
void QLControlPanel::complexityChanged (double complexity)
{
    part (complexitySlider->slider).setValue (complexity, juce::dontSendNotification);
    part (complexitySlider->valueLabel)
        .setText (juce::String (juce::roundToInt (complexity * 100.0)) + "%", juce::dontSendNotification);
}
