/*
 * Ties the sync, play and tempo controls to the playhead in both directions. User input reaches
 * the playhead through the slider and button callbacks, and the playhead answers through
 * syncChanged, playingChanged and bpmChanged, which update the controls silently so that a change
 * does not echo back. Tempo edits run inside undo transactions, and tempoDragging records that a
 * drag has opened one. The playhead must outlive this component, which removes itself as a
 * listener on destruction.
 */
#include "ui/panels/QLTransportComponent.h"

#include "core/QLManager.h"
#include "core/QLProcessor.h"
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/foundation/QLTooltipTexts.h"

#include <cmath>

double QLTransportComponent::QLTransportSlider::snapValue (double attemptedValue, DragMode dragMode)
{
    // Dragging moves in whole BPM while typing keeps the fraction: a drag to 120.4 gives 120, a
    // typed 120.4 stays.
    return dragMode != notDragging ? (double) juce::roundToInt (attemptedValue) : attemptedValue;
}

void QLTransportComponent::QLSyncButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                  const juce::Colour&, bool, bool)
{
    const auto on = button.getToggleState();
    g.setColour (on ? juce::Colour (0xffe6e196).brighter (0.5f) : juce::Colour (0xffe5e5e6));
    g.setFont (getExtraBoldFont (0.188496f * (float) button.getHeight(), 0.1f));
    g.drawText ("S", 0, 0, button.getWidth(), button.getHeight(), juce::Justification::centred, false);
}

QLTransportComponent::QLTransportComponent (QLManager& m)
    : manager (m)
{
    const auto standalone = QLProcessor::isStandalone();
    auto& playhead = manager.getPlayhead();

    setOpaque (false);
    setComponentID ("QLTransportComponent");

    syncButton = std::make_unique<juce::TextButton>();
    syncButton->setLookAndFeel (&syncLook);
    syncButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    syncButton->setClickingTogglesState (true);
    syncButton->setComponentID ("Transport_Sync");
    syncButton->setTooltip (getTooltipText ("Transport_Sync"));
    syncButton->setToggleState (! standalone && playhead.isSync(), juce::dontSendNotification);
    syncButton->addListener (this);
    addAndMakeVisible (*syncButton);
    syncButton->setEnabled (! standalone);
    // A disabled button still catches the mouse, so this lets clicks fall through to whatever lies
    // behind it.
    if (standalone)
        syncButton->setInterceptsMouseClicks (false, true);

    // The look is filled in before the slider adopts it, because the text box copies textColour
    // when it is built.
    tempoLook.fontPercent = 19.0f;
    tempoLook.editorInsetPercent = 30.0f;
    tempoLook.textColour = juce::Colour (0xffe5e5e6);
    tempoSlider = std::make_unique<QLTransportSlider>();
    tempoSlider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffe5e5e6));
    tempoSlider->setSliderStyle (juce::Slider::LinearBarVertical);
    tempoSlider->setLookAndFeel (&tempoLook);
    // The full range takes a drag of 3000 px, so one BPM needs about 3 px (998 / 3000 is 0.33 BPM
    // per px).
    tempoSlider->setMouseDragSensitivity (3000);
    // Without this a press would make the tempo jump to the mouse position, and the drag
    // sensitivity would not apply.
    tempoSlider->setSliderSnapsToMousePosition (false);
    tempoSlider->setRange (1.0, 999.0, 0.01);
    tempoSlider->setValue (playhead.getBpm(), juce::dontSendNotification);
    tempoSlider->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    tempoSlider->setComponentID ("Transport_Bpm");
    tempoSlider->setTooltip (getTooltipText ("Transport_Bpm"));
    tempoSlider->addListener (this);
    addAndMakeVisible (*tempoSlider);

    auto& images = QLImageCache::getInstance();
    playButton = std::make_unique<QLDrawableButton>();
    playButton->imageMarginPercent = 31;
    playButton->imageScale = 0.4724210799f;
    playButton->setClickingTogglesState (true);
    playButton->setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
    playButton->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
    playButton->setImages (images.playSYNC4286312BE07D.get(), nullptr, nullptr, nullptr,
                           images.nounstop4286312BE07D.get());
    playButton->setComponentID ("Transport_Play");
    playButton->setTooltip (getTooltipText ("Transport_Play"));
    // Starts from the model like the other two controls.
    playButton->setToggleState (playhead.isPlaying(), juce::dontSendNotification);
    playButton->addListener (this);
    addAndMakeVisible (*playButton);

    // Sets the toggle, the shortcut and the mouse handling for the current state by the same path
    // that later changes take.
    syncChanged (playhead.isFollowingHost());
    playhead.addListener (this);
}

QLTransportComponent::~QLTransportComponent()
{
    manager.getPlayhead().removeListener (this);

    // A drag cut short by closing the editor still ends as one step.
    if (tempoDragging)
        manager.getUndoHistory().commitTransaction();

    tempoSlider->removeListener (this);
    playButton->removeListener (this);
    syncButton->removeListener (this);
    // The looks are members too, and JUCE expects no component to be using a look that is being
    // destroyed, so the controls let go of theirs first.
    tempoSlider->setLookAndFeel (nullptr);
    syncButton->setLookAndFeel (nullptr);
}

void QLTransportComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto fw = (float) w;
    // At 200 px wide the tempo box is 96 px and spans 52 to 148, overlapping play (0 to 66) and
    // sync (140 to 190). The control added later lies in front, so play wins over tempo and tempo
    // over sync; changing the order of the addAndMakeVisible calls changes which one gets the
    // click.
    const auto d = juce::jmax (0, (int) (0.48f * fw));
    playButton->setBounds (0, 0, juce::jmax (0, (int) (0.33f * fw)), h);
    tempoSlider->setBounds (w / 2 - d / 2, 0, d, h);
    syncButton->setBounds ((int) (0.7f * fw), 0, juce::jmax (0, (int) (0.25f * fw)), h);
}

void QLTransportComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider != tempoSlider.get())
        return;

    const auto v = slider->getValue();
    // The limit below would let a NaN through, so it is stopped here, before a transaction is
    // opened for it.
    if (! std::isfinite (v) || v <= 0.0)
        return;

    // A typed tempo is an undo step of its own unless a drag (or another edit) has one open.
    auto& undo = manager.getUndoHistory();
    // While dragging from 120 to 124, each value reported lands in the transaction that
    // sliderDragStarted opened, and one undo takes back the whole drag.
    const auto ownStep = ! undo.isTransactionOpen();
    if (ownStep)
        undo.beginTransaction();

    manager.getPlayhead().setBpm (juce::jlimit (QLPlayhead::minBpm, QLPlayhead::maxBpm, v));

    if (ownStep)
        undo.commitTransaction();
}

void QLTransportComponent::sliderDragStarted (juce::Slider* slider)
{
    if (slider != tempoSlider.get())
        return;

    tempoDragging = true;
    manager.getUndoHistory().beginTransaction();
}

void QLTransportComponent::sliderDragEnded (juce::Slider* slider)
{
    // The flag pairs each commit with its begin, so an end without a start leaves the undo history
    // alone.
    if (slider != tempoSlider.get() || ! tempoDragging)
        return;

    tempoDragging = false;
    manager.getUndoHistory().commitTransaction();
}

void QLTransportComponent::buttonClicked (juce::Button* button)
{
    auto& playhead = manager.getPlayhead();
    // The button has already flipped its toggle when this is called, so the state read here is the
    // one the user wants.
    const auto state = button->getToggleState();

    if (button == syncButton.get())
        playhead.setSync (state);
    else if (button == playButton.get())
        playhead.setPlaying (state);
}

void QLTransportComponent::syncChanged (bool followingHost)
{
    syncButton->setToggleState (followingHost, juce::dontSendNotification);

    if (followingHost)
    {
        // Space no longer triggers the play button while the host runs the transport.
        playButton->clearShortcuts();
        // With both flags false neither the slider nor its text box gets the mouse, so the tempo
        // can be neither dragged nor clicked for typing.
        tempoSlider->setInterceptsMouseClicks (false, false);
    }
    else
    {
        const juce::KeyPress space (juce::KeyPress::spaceKey, juce::ModifierKeys::noModifiers, 0);
        // Repeated calls with the same state must not add the shortcut twice.
        if (! playButton->isRegisteredForShortcut (space))
            playButton->addShortcut (space);
        tempoSlider->setInterceptsMouseClicks (true, false);
    }
}

void QLTransportComponent::playingChanged (bool playing)
{
    playButton->setToggleState (playing, juce::dontSendNotification);
}

void QLTransportComponent::bpmChanged (double bpm)
{
    // A notification here would come back through sliderValueChanged as a user edit with its own
    // undo step. The slider rounds to its 0.01 step, so 120.123 shows as 120.12, and the rounded
    // value is not written back.
    tempoSlider->setValue (bpm, juce::dontSendNotification);
}
