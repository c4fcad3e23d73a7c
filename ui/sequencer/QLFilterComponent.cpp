/*
 * Builds and lays out the filter section and runs its range popup. The constructor creates the
 * boxes and puts minBox and maxBox into a popup on a hidden overlay. Opening the popup moves that
 * overlay onto a host component, which the section then listens to, so that the popup follows the
 * host's size and closes when the host disappears. The two rangeDragOpen flags pair each undo
 * transaction's begin with one commit, even when the popup closes in mid-drag. The static rangeFor
 * functions hold the range arithmetic, while refreshResponse carries the values shown in the boxes
 * to the curve display.
 */
#include "ui/sequencer/QLFilterComponent.h"

#include "core/QLManager.h"
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/foundation/QLTooltipTexts.h"
#include "ui/sequencer/QLFilterScale.h"
#include "ui/sequencer/QLSequencerPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
    const juce::Colour sectionFill (0xff5c5c6e);
    const juce::Colour valueColour (0xfffdf9bc);
    const juce::Colour idleTextColour (0xffb6c1cf);

    // Settings for setUpBox. The id doubles as the tooltip key, and frequency chooses between a
    // skewed Hz slider and a plain linear one.
    struct BoxSetup
    {
        const char* id;
        const char* name;
        double minimum, maximum, interval;
        bool frequency;
    };

    /** The single-precision 0.001 of the MIN and MAX grids. */
    constexpr double rangeInterval = (double) 0.001f;

    // Configures the slider first and calls lookAndFeelChanged last, because the value label is
    // made in that call and takes over what has been set by then.
    void setUpBox (QLSliderBox& box, const BoxSetup& setup)
    {
        auto& slider = *box.slider;
        slider.setComponentID (setup.id);
        slider.setName (setup.name);
        slider.setTooltip (getTooltipText (setup.id));
        slider.setRange (setup.minimum, setup.maximum, setup.interval);

        if (setup.frequency)
        {
            // Puts 2000 Hz at the middle of the travel, where a linear slider would have about
            // 10010 Hz. The skew is computed from the current range, so setRange has to come
            // first.
            slider.setSkewFactorFromMidPoint (2000.0);
            slider.showFrequencyUnits = true;
            box.sampleTexts = { "999Hz", "19.9kHz" };
        }
        else
        {
            slider.getProperties().set ("qlFitValueToWidth", true);
        }

        slider.setColour (juce::Slider::textBoxTextColourId, valueColour);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, valueColour);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x00000000));
        slider.setTextBoxIsEditable (false);
        box.look.valueFontPercent = 70.0f;
        box.look.titleFontFactor = 0.156f;

        // The look makes the label that matches the ID; it copies the fit flag from the slider.
        slider.lookAndFeelChanged();

        if (! setup.frequency)
            for (auto* child : slider.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    label->getProperties().set ("qlFitValueToWidth", true);
    }
} // namespace

//==============================================================================
QLFilterComponent::RangeButton::RangeButton()
    : juce::Button ("Filter range")
{
}

// The toggle state follows the popup, so the letter stays in the bright colour while the popup is
// open, not just under the mouse.
void QLFilterComponent::RangeButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto h = (float) getHeight();
    g.setColour (highlighted || down || getToggleState() ? valueColour : idleTextColour);
    g.setFont (getAvantGardeBoldFont (0.6f * h, 0.1f));
    g.drawText ("R", getLocalBounds(), juce::Justification::centred, false);
}

QLFilterComponent::RangeOverlay::RangeOverlay()
{
    setComponentID ("filterRangeOverlay");
}

void QLFilterComponent::RangeOverlay::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

// The popup keeps plain pointers; the section owns both boxes and declares them before the popup,
// so they outlive it. Without the keyboard focus request, Escape would not reach keyPressed.
QLFilterComponent::RangePopup::RangePopup (QLSliderBox& minimum, QLSliderBox& maximum)
    : minBox (&minimum)
    , maxBox (&maximum)
{
    setComponentID ("filterRangePopup");
    setWantsKeyboardFocus (true);
    addAndMakeVisible (*minBox);
    addAndMakeVisible (*maxBox);
}

// Leaves out 12 pixels on each side: a popup of 264 by 120 takes clicks at x 12 to 251 and y 12 to
// 107.
bool QLFilterComponent::RangePopup::hitTest (int x, int y)
{
    // The shadow margin lets clicks through to the overlay, which closes the popup.
    return x >= 12 && x < 12 + juce::jmax (0, getWidth() - 24) && y >= 12 && y < 12 + juce::jmax (0, getHeight() - 24);
}

void QLFilterComponent::RangePopup::paint (juce::Graphics& g)
{
    look.drawPopupMenuBackground (g, getWidth(), getHeight());
}

// Consumes Escape even without a callback; other keys return false and so remain available to the
// parent components.
bool QLFilterComponent::RangePopup::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    if (onDismiss)
        onDismiss();
    return true;
}

// Splits the width into two equal boxes with a gap between them. At 264 by 120, c is 216, the gap
// 18 and e 99, so MIN spans 24 to 123 and MAX 141 to 240. In a very narrow popup the widths drop
// to zero instead of going negative.
void QLFilterComponent::RangePopup::resized()
{
    const auto c = juce::jmax (0, getWidth() - 48);
    const auto bh = juce::jmax (0, getHeight() - 40);
    const auto gap = juce::jmax (8, c / 12);
    const auto e = juce::jmax (0, juce::jmin (c, (c - gap) / 2));
    minBox->setBounds (24, 20, e, bh);
    const auto g2 = juce::jmin (gap, c - e);
    maxBox->setBounds (24 + e + g2, 20, juce::jmax (0, c - e - g2), bh);

    // One font passes through both boxes before either takes it, so MIN and MAX end up with the
    // same value font.
    auto font = getAvantGardeBoldFont (0.3f * (float) bh, 0.0f);
    QLSequencerPanel::fitValueFont (*minBox, font);
    QLSequencerPanel::fitValueFont (*maxBox, font);
    minBox->setValueFont (font);
    maxBox->setValueFont (font);
}

//==============================================================================
QLFilterComponent::QLFilterComponent (QLManager* manager)
{
    rangeButton.setComponentID ("filterRangeButton");
    rangeButton.setTooltip ("Set the minimum and maximum filter frequencies.");
    rangeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    setComponentID ("filterSlot");
    response.setComponentID ("filterResponse");
    response.setTitle ("Filter response preview");
    response.setDescription ("Bright curve: POSITION. Faint curves: MIN to MAX. Filter response before Dry/Wet "
                             "mixing, not live playback.");
    // The display is only a picture, so mouse clicks go through it to the section.
    response.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (response);

    typeSelector = std::make_unique<QLMultiStateButton> (3, std::make_unique<juce::TextButton>());
    typeSelector->imageWidthFactor = 0.5f;
    typeSelector->imageHeightFactor = 0.5f;
    typeSelector->useAlternateImages = true;
    typeSelector->drawBackground = false;
    typeSelector->button->setComponentID ("Filter_Type");
    typeSelector->button->setTooltip (getTooltipText ("Filter_Type"));
    addAndMakeVisible (*typeSelector);

    minBox = std::make_unique<QLSliderBox> (manager, false);
    maxBox = std::make_unique<QLSliderBox> (manager, false);
    positionBox = std::make_unique<QLSliderBox> (manager, false);
    depthBox = std::make_unique<QLSliderBox> (manager, false);
    resonanceBox = std::make_unique<QLSliderBox> (manager, false);
    smoothBox = std::make_unique<QLSliderBox> (manager, false);
    dryWetBox = std::make_unique<QLSliderBox> (manager, false);

    // MIN and MAX step by the double value of 0.001f, which is slightly more than the 0.001 that
    // POSITION uses.
    setUpBox (*minBox, { "Min_Frequency_Filter", "MIN", 20.0, 20001.0, rangeInterval, true });
    setUpBox (*maxBox, { "Max_Frequency_Filter", "MAX", 20.0, 20001.0, rangeInterval, true });
    setUpBox (*positionBox, { "Filter Position", "POSITION", 20.0, 20001.0, 0.001, true });
    setUpBox (*depthBox, { "Filter Depth", "DEPTH", 0.0, 100.0, 0.1, false });
    setUpBox (*resonanceBox, { "Resonance", "RES", 0.0, 100.0, 0.1, false });
    setUpBox (*smoothBox, { "Smoother", "", 0.0, 100.0, 0.1, false });
    setUpBox (*dryWetBox, { "Dry_Wet", "", 0.0, 100.0, 0.1, false });

    auto& images = QLImageCache::getInstance();
    smoothBox->look.icon = images.feather7187556FDF8B8.get();
    dryWetBox->look.icon = images.wet.get();

    // MIN and MAX are left out here: they become children of the popup, whose resized sets their
    // value font.
    for (auto* box : { positionBox.get(), depthBox.get(), resonanceBox.get(), smoothBox.get(), dryWetBox.get() })
    {
        addAndMakeVisible (*box);
        boxes.push_back (box);
    }

    // Needs minBox and maxBox to exist already. The overlay starts as a hidden child of the
    // section and moves to the host when first opened.
    rangePopup = std::make_unique<RangePopup> (*minBox, *maxBox);
    addChildComponent (rangeOverlay);
    rangeOverlay.addAndMakeVisible (*rangePopup);
    rangePopup->onDismiss = [this] { closeRangePopup(); };
    rangeOverlay.onClick = [this] { closeRangePopup(); };

    addAndMakeVisible (rangeButton);
    rangeButton.onClick = [this]
    {
        if (rangeOverlay.isVisible())
            closeRangePopup();
        else
            openRangePopup();
    };

    // A MIN or MAX drag is one undo step, ended by the slider or by closing the popup, never twice.
    for (int i = 0; i < 2; ++i)
    {
        auto& slider = *(i == 0 ? minBox : maxBox)->slider;
        // A repeated start returns early while the flag is set, so one transaction is open per
        // drag. The flag is kept even without a manager, because closeRangePopup relies on it to
        // find drags that are still open.
        slider.onDragStart = [this, manager, i]
        {
            if (rangeDragOpen[i])
                return;

            rangeDragOpen[i] = true;
            if (manager != nullptr)
                manager->getUndoHistory().beginTransaction();
        };
        // Clears the flag before committing, so a second end for the same drag finds it false and
        // does nothing.
        slider.onDragEnd = [this, manager, i]
        {
            if (! rangeDragOpen[i])
                return;

            rangeDragOpen[i] = false;
            if (manager != nullptr)
                manager->getUndoHistory().commitTransaction();
        };
    }
}

QLFilterComponent::~QLFilterComponent()
{
    // Runs while the drag callbacks are still installed, so that a drag in progress commits its
    // undo step. Closing only hides the overlay and leaves the host listener registered, hence the
    // separate removal. The callbacks capture this and are cleared before the members are
    // destroyed.
    closeRangePopup();
    stopListeningToHost();

    for (auto* box : { minBox.get(), maxBox.get() })
    {
        box->slider->onDragStart = nullptr;
        box->slider->onDragEnd = nullptr;
    }
}

//==============================================================================
std::pair<float, float> QLFilterComponent::rangeForMin (float lo, float hi, double minHz) noexcept
{
    // From (100, 5000), a minimum of 8000 gives (5000, 5000) and one of 10 gives (20, 5000). MAX
    // never moves here.
    const auto f = (float) minHz;

    if (! std::isfinite (f))
        return { lo, hi };

    return { f < QLFilterScale::minHz ? QLFilterScale::minHz : juce::jmin (hi, f), hi };
}

std::pair<float, float> QLFilterComponent::rangeForMax (float lo, float hi, double maxHz) noexcept
{
    // From (100, 5000), a maximum of 50 gives (100, 100) and one of 30000 gives (100, 20001). MIN
    // never moves here.
    const auto f = (float) maxHz;

    if (! std::isfinite (f))
        return { lo, hi };

    return { lo, f < lo ? lo : juce::jmin (QLFilterScale::maxHz, f) };
}

std::pair<float, float> QLFilterComponent::rangeForDepth (float lo, float hi, double depthPercent) noexcept
{
    // Works on the 0 to 1 positions of the log scale. For positions 0.1 and 0.3 and a depth of 50,
    // half is 0.25 and the centre 0.2 is too close to the lower end, so it shifts to 0.25 and the
    // range covers 0 to 0.5.
    const auto d = (float) (depthPercent * 0.01);

    if (! std::isfinite (d))
        return { lo, hi };

    const auto nLo = QLFilterScale::positionOf (lo);
    const auto nHi = QLFilterScale::positionOf (hi);

    // Returning the input for an unchanged width spares lo and hi the rounding of a trip through
    // positions and back.
    if (d == (float) (nHi - nLo))
        return { lo, hi };

    // Half never exceeds 0.5, so 1.0 - half is never below half and the window always fits inside
    // 0 to 1. A negative depth collapses the range onto its centre.
    const auto half = d < 0.0f ? 0.0 : (double) juce::jmin (1.0f, d) / 2.0;
    const auto centre = (nLo + nHi) / 2.0;
    const auto c = centre < half ? half : juce::jmin (1.0 - half, centre);
    return QLFilterScale::rangeAt (c - half, c + half);
}

//==============================================================================
void QLFilterComponent::refreshResponse (double sampleRate)
{
    auto lo = (float) minBox->slider->getValue();
    auto hi = (float) maxBox->slider->getValue();
    lo = std::isfinite (lo) ? QLFilterScale::clampHz (lo) : QLFilterScale::minHz;
    hi = std::isfinite (hi) ? QLFilterScale::clampHz (hi) : QLFilterScale::maxHz;

    // The two sliders are read independently, so their values can be in the wrong order; the
    // display gets them sorted.
    if (hi < lo)
        std::swap (lo, hi);

    const auto state = typeSelector->currentState;
    const auto type = (juce::uint8) (state >= 0 && state <= 2 ? state : 0);
    // Maps 0 to 100 percent onto a resonance of 1 to 15; 50 percent gives 8.
    auto resonance = resonanceBox->slider->getValue() * 0.01 * 14.0 + 1.0;
    resonance = std::isfinite (resonance) ? juce::jlimit (1.0, 15.0, resonance) : 1.0;

    auto rate = sampleRate > 0.0 ? sampleRate : response.sampleRate;

    // Same condition as the display's own rate test. The last part is the stricter one: a rate of
    // 40.05 passes the first limit, but its 0.499 share is about 19.98 Hz.
    if (! (std::isfinite (rate) && rate > 40.0 && 0.499 * rate > 20.0))
        rate = 44100.0;

    // Exact comparison is enough, as the stored values came from this same calculation. A change
    // of size needs no handling here, because the display rebuilds its curves when resized.
    if (lo == response.minFrequency && hi == response.maxFrequency && type == response.filterType
        && resonance == response.resonance && rate == response.sampleRate)
        return;

    response.minFrequency = lo;
    response.maxFrequency = hi;
    response.filterType = type;
    response.resonance = resonance;
    response.sampleRate = rate;
    response.rebuildCurves();
    response.repaint();
}

//==============================================================================
void QLFilterComponent::stopListeningToHost()
{
    // The weak reference reads as null once the host has been deleted, so there is nothing to
    // unregister from then.
    if (auto* host = popupHost.get())
        host->removeComponentListener (this);
}

void QLFilterComponent::openRangePopup()
{
    // Closing leaves the previous host registered, and this opening may pick another one.
    stopListeningToHost();

    juce::Component* host = findParentComponentOfClass<juce::AudioProcessorEditor>();

    if (host == nullptr)
        host = getTopLevelComponent();

    popupHost = host;
    // Adding the overlay to the host takes it away from its former parent. It must be visible
    // before layoutRangePopup, which returns early for a hidden overlay.
    host->addAndMakeVisible (rangeOverlay);
    host->addComponentListener (this);

    layoutRangePopup();
    rangeButton.setToggleState (true, juce::dontSendNotification);
    rangeOverlay.toFront (false);
    // Takes the keyboard focus as well, so that Escape works straight after opening.
    rangePopup->toFront (true);
}

// Also called when the popup is already hidden, where the loop finds no open drag and the rest
// changes nothing visible.
void QLFilterComponent::closeRangePopup()
{
    for (int i = 0; i < 2; ++i)
    {
        if (! rangeDragOpen[i])
            continue;

        // The slider ends its drag through its own release, which commits the undo step.
        auto& slider = *(i == 0 ? minBox : maxBox)->slider;
        // Builds a release event at the current mouse position, with no buttons held, and hands it
        // to the slider as if the user had let go.
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const auto position = slider.getLocalPoint (nullptr, source.getScreenPosition());
        slider.mouseUp (
            juce::MouseEvent (source, position, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                              juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                              juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &slider,
                              &slider, now, position, now, 1, false));

        // A drag the slider did not know of (no press reached it) is closed here.
        if (rangeDragOpen[i] && slider.onDragEnd)
            slider.onDragEnd();
    }

    // Has to be determined before the overlay is hidden, since hiding it takes the focus away from
    // its children. The range button regains the focus only if the popup had it, so focus
    // elsewhere is left alone.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto focusInside = focused != nullptr && (focused == rangePopup.get() || rangePopup->isParentOf (focused));

    rangeOverlay.setVisible (false);
    rangeButton.setToggleState (false, juce::dontSendNotification);

    if (focusInside && rangeButton.isShowing())
        rangeButton.grabKeyboardFocus();
}

void QLFilterComponent::layoutRangePopup()
{
    auto* host = popupHost.get();

    if (host == nullptr || ! rangeOverlay.isVisible())
        return;

    const auto w = host->getWidth();
    const auto h = host->getHeight();
    rangeOverlay.setBounds (0, 0, w, h);

    // The conversion depends on the overlay's position, so its bounds are set first.
    const auto b = rangeOverlay.getLocalArea (&rangeButton, rangeButton.getLocalBounds());
    // The popup scales with the host's width: 264 by 120 at 1024 pixels, 211 by 96 at 512, where
    // the lower limit of 0.8 applies. It never exceeds the host itself.
    const auto s = juce::jlimit (0.8f, 1.5f, (float) w / 1024.0f);
    const auto pw = juce::jmin (juce::roundToInt (264.0f * s), w);
    const auto ph = juce::jmin (juce::roundToInt (120.0f * s), h);

    auto x = b.getX() + b.getWidth() / 2 - pw / 2;
    // Opens below the button if it fits, otherwise above. With a host height of 400, a button from
    // 330 to 350 and a popup height of 120, the bottom would be at 470, so y becomes 210. The
    // clamps then keep the popup inside the host.
    auto y = b.getBottom() + ph <= h ? b.getBottom() : b.getY() - ph;
    x = x < 0 ? 0 : juce::jmin (w - pw, x);
    y = y < 0 ? 0 : juce::jmin (h - ph, y);
    rangePopup->setBounds (x, y, pw, ph);
}

//==============================================================================
void QLFilterComponent::visibilityChanged()
{
    if (! isShowing())
        closeRangePopup();
}

void QLFilterComponent::parentHierarchyChanged()
{
    // A new parent can mean a different host, so an open popup is closed and the next opening
    // looks the host up again.
    closeRangePopup();
}

void QLFilterComponent::componentMovedOrResized (juce::Component& component, bool, bool)
{
    // Earlier or unrelated components are ignored; only the current host decides the layout.
    if (&component == popupHost.get())
        layoutRangePopup();
}

void QLFilterComponent::componentVisibilityChanged (juce::Component& component)
{
    if (&component == popupHost.get() && ! component.isShowing())
        closeRangePopup();
}

void QLFilterComponent::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    g.setColour (sectionFill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.055f * h);
}

void QLFilterComponent::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The display takes its share from the right end and the controls get the rest. At 1000 by 100
    // the margin is 3.5, the display is 288 wide from 708.5, and the row of controls runs from 10
    // to 700.5.
    const auto g = juce::jmax (1.0f, 0.035f * h);
    const auto inner = juce::jmax (0.0f, w - 2.0f * g);
    const auto rw = juce::jmin (inner, 0.288f * w);
    const auto rx = g + inner - rw;
    response.setBounds (juce::roundToInt (rx), juce::roundToInt (g), juce::roundToInt (rw),
                        juce::roundToInt (juce::jmax (0.0f, h - 2.0f * g)));

    const auto right = rx - 0.008f * w;
    const auto left = juce::jmin (0.01f * w, right);

    juce::FlexBox row;
    const std::pair<juce::Component*, float> items[] = { { typeSelector.get(), 0.9f }, { positionBox.get(), 1.5f },
                                                         { depthBox.get(), 1.0f },     { resonanceBox.get(), 0.9f },
                                                         { smoothBox.get(), 0.9f },    { dryWetBox.get(), 0.9f } };
    // With a zero basis, widths depend on the grow factors alone. They add up to 6.1, so POSITION
    // gets 1.5 / 6.1 of the row, about 170 of 690.5 pixels.
    for (const auto& [component, grow] : items)
        row.items.add (juce::FlexItem (*component).withFlex (grow, 1.0f, 0.0f));

    row.performLayout (juce::Rectangle<float> (left, 0.07f * h, right - left, juce::jmax (0.0f, h - 0.14f * h)));

    // The row lays out the type selector at full height, then the range button takes its top
    // third: of 86 pixels, 28 go to the button and 58 stay with the selector.
    const auto selector = typeSelector->getBounds();
    const auto t = selector.getHeight() / 3;
    rangeButton.setBounds (selector.getX(), selector.getY(), selector.getWidth(), juce::jmin (selector.getHeight(), t));
    typeSelector->setBounds (selector.getX(), selector.getY() + t, selector.getWidth(), selector.getHeight() - t);

    // Zero keeps the display's present sample rate. The popup is placed last because its position
    // comes from the range button's new bounds.
    refreshResponse (0.0);
    layoutRangePopup();
}
