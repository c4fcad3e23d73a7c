/*
 * Shows message popups centred on an overlay component, stacked so that the newest lies on top and
 * is the one that answers. A message posted off the message thread is carried to it, turned into a
 * Popup, appended to the popups list and made a child of the overlay, which stays hidden until its
 * parent is showing. A button click, a click on the overlay or removePopupMessage() ends a popup
 * by one path: takePopup() removes it from the list, then closeTakenPopup() runs its callback and
 * destroys it.
 */
#include "ui/foundation/QLPopupController.h"

#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/foundation/QLRoundedAreaShadow.h"

namespace
{
    const juce::Colour textColour { 0xffe5e5e6 };
    const juce::Colour panelColour { 0xff444452 };
    const juce::Colour separatorColour { 0xff373743 };
    const juce::Colour progressColour { 0xffe6e196 };
    // The two panel colours belong to buttons drawn in panelStyle; the other buttons use
    // separatorColour for both their lines and their pressed fill.
    const juce::Colour panelHoverColour { 0xff505064 };
    const juce::Colour panelSeparatorColour { 0xff646478 };

    // Types that report a failure get the OK button, and types that ask a question get YES and NO.
    // The progress types get no button at all, so the user cannot close them; they end through
    // removePopupMessage().
    bool hasOkButton (QLPopupType type) noexcept
    {
        switch (type)
        {
            case QLPopupType::presetLoadFailed:
            case QLPopupType::presetSaveFailed:
            case QLPopupType::importFailed:
            case QLPopupType::exportFailed:
            case QLPopupType::exportFilesFailed:
            case QLPopupType::factoryInstallFailed: return true;
            case QLPopupType::exporting:
            case QLPopupType::importing:
            case QLPopupType::replacePresets:
            case QLPopupType::presetNameExists:
            case QLPopupType::controllerMapped: return false;
        }
        return false;
    }

    bool hasYesNoButtons (QLPopupType type) noexcept
    {
        return type == QLPopupType::replacePresets || type == QLPopupType::presetNameExists
               || type == QLPopupType::controllerMapped;
    }

    bool isProgress (QLPopupType type) noexcept
    {
        return type == QLPopupType::exporting || type == QLPopupType::importing;
    }
} // namespace

//==============================================================================
/** Tells the overlay when one of its ancestors becomes visible: a window put on the desktop hidden and
    shown afterwards changes no parent of the overlay. */
class QLPopupController::AncestorWatcher : private juce::ComponentListener
{
public:
    explicit AncestorWatcher (QLPopupController& o)
        : owner (o)
    {
    }

    ~AncestorWatcher() override { unregister(); }

    // Listens to the whole chain of parents up to the top. The chain is rebuilt from scratch
    // because moving one ancestor can replace everything above it.
    void update()
    {
        unregister();

        for (auto* p = owner.getParentComponent(); p != nullptr; p = p->getParentComponent())
        {
            p->addComponentListener (this);
            watched.add (p);
        }
    }

private:
    void unregister()
    {
        for (auto* c : watched)
            c->removeComponentListener (this);

        watched.clear();
    }

    void componentVisibilityChanged (juce::Component& c) override
    {
        // An ancestor may become visible inside a window that is still hidden; showPopups() checks
        // isShowing() on the parent and does nothing in that case.
        if (c.isVisible() && ! owner.isVisible())
            owner.showPopups();
    }

    void componentBeingDeleted (juce::Component& c) override
    {
        // Dropping the dying component from the list keeps unregister() from calling into it
        // later.
        c.removeComponentListener (this);
        watched.removeFirstMatchingValue (&c);
    }

    QLPopupController& owner;
    juce::Array<juce::Component*> watched;
};

//==============================================================================
QLPopupController::QLPopupController()
    : self (this)
    , ancestorWatcher (std::make_unique<AncestorWatcher> (*this))
{
    setVisible (false);
    setOpaque (false);
}

QLPopupController::~QLPopupController()
{
    // The watcher goes first, so an ancestor's visibility change can no longer call showPopups()
    // during destruction.
    ancestorWatcher.reset();

    // Popups still on the list go without their callbacks.
    std::vector<std::unique_ptr<Popup>> remaining;
    {
        const juce::ScopedLock sl (popupsLock);
        // The list is swapped out under the lock and the popups are destroyed after it is
        // released, so component destructors do not run while it is held.
        remaining.swap (popups);
    }
    remaining.clear();
}

// On the message thread the popup exists when this returns; from another thread it is created
// later, when the posted call runs.
void QLPopupController::addPopupMessage (QLPopupType type, const juce::String& text, std::function<void (int)> callback,
                                         std::shared_ptr<const std::atomic<double>> progress)
{
    Message message { type, text, std::move (callback), std::move (progress) };

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        createPopup (std::move (message));
        return;
    }

    // The copy of self is checked when the call runs: if the controller has gone by then, the
    // message is dropped and its callback is not called.
    juce::MessageManager::callAsync (
        [target = self, m = std::move (message)]() mutable
        {
            if (auto* controller = target.getComponent())
                controller->createPopup (std::move (m));
        });
}

// Closes the newest popup of this type and passes result to its callback. Older popups of the same
// type stay open, and if none matches no callback runs.
void QLPopupController::removePopupMessage (QLPopupType type, int result)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        removeNewestPopup (type, result);
        return;
    }

    juce::MessageManager::callAsync (
        [target = self, type, result]
        {
            if (auto* controller = target.getComponent())
                controller->removeNewestPopup (type, result);
        });
}

// Returns copies, so the caller keeps no reference into the list once the lock is released.
std::vector<QLPopupController::Message> QLPopupController::getMessages() const
{
    const juce::ScopedLock sl (popupsLock);
    std::vector<Message> result;
    result.reserve (popups.size());

    for (const auto& p : popups)
        result.push_back (p->getMessage());

    return result;
}

QLPopupController::Popup* QLPopupController::getPopup (int index) const noexcept
{
    // Index 0 is the oldest popup. The list keeps ownership, so the pointer is good only until
    // that popup is closed.
    return juce::isPositiveAndBelow (index, (int) popups.size()) ? popups[(size_t) index].get() : nullptr;
}

juce::Rectangle<int> QLPopupController::getPopupBounds (int overlayWidth, int overlayHeight)
{
    // An overlay of 1000 x 600 gives a popup of 550 x 210 at (225, 195).
    const auto w = juce::roundToInt ((float) overlayWidth * 0.55f);
    const auto h = juce::roundToInt ((float) overlayHeight * 0.35f);
    return { (overlayWidth - w) / 2, (overlayHeight - h) / 2, w, h };
}

void QLPopupController::createPopup (Message message)
{
    auto popup = std::make_unique<Popup> (this, std::move (message));
    auto* raw = popup.get();

    {
        // The list is changed on the message thread, so code running there reads it without the
        // lock; the lock is for the change itself and for readers such as getMessages().
        const juce::ScopedLock sl (popupsLock);
        popups.push_back (std::move (popup));
    }

    addAndMakeVisible (raw);

    // Only the newest popup answers: the older ones lie behind it, and their shortcuts would fire too.
    for (const auto& p : popups)
        p->setEnabled (p.get() == raw);

    showPopups();
}

// While the parent is not showing, popups simply wait on the list. parentHierarchyChanged() and
// the ancestor watcher call this again when that may have changed.
void QLPopupController::showPopups()
{
    auto* parent = getParentComponent();

    if (parent == nullptr || popups.empty() || ! parent->isShowing())
        return;

    // Called directly because a newly added popup has no bounds yet and the overlay's own size may
    // not change.
    resized();
    setVisible (true);
    popups.back()->grabKeyboardFocus();
}

void QLPopupController::resized()
{
    const auto bounds = getPopupBounds (getWidth(), getHeight());

    // Popups all get the same bounds, so the newest one covers those behind it.
    for (auto* child : getChildren())
        child->setBounds (bounds);
}

void QLPopupController::parentHierarchyChanged()
{
    ancestorWatcher->update();

    // The editor adds the overlay before it shows: popups posted while no editor showed wait for this.
    if (! isVisible())
        showPopups();
}

// A click on the overlay beside the popup counts as its dismissing answer: OK where there is one,
// else NO. A progress popup has neither button, so the click does nothing.
void QLPopupController::mouseDown (const juce::MouseEvent&)
{
    if (popups.empty())
        return;

    auto& newest = *popups.back();

    if (auto* ok = newest.getOkButton())
        ok->triggerClick();
    else if (auto* no = newest.getNoButton())
        no->triggerClick();
}

// Hands ownership to the caller, or returns null if the popup is no longer on the list. It neither
// runs the callback nor removes the child component; closeTakenPopup() does both.
std::unique_ptr<QLPopupController::Popup> QLPopupController::takePopup (Popup& popup)
{
    std::unique_ptr<Popup> taken;

    {
        const juce::ScopedLock sl (popupsLock);

        for (auto it = popups.rbegin(); it != popups.rend(); ++it)
        {
            if (it->get() == &popup)
            {
                taken = std::move (*it);
                // erase() needs a forward iterator, and base() points one element past the reverse
                // one. With three popups and a match at index 2, it.base() is the end, while
                // std::next (it).base() is index 2.
                popups.erase (std::next (it).base());
                break;
            }
        }
    }

    // createPopup() disabled the older popups, so the one now on top must be enabled again to
    // answer. If an older popup was taken, the top one is enabled already.
    if (! popups.empty())
        popups.back()->setEnabled (true);

    return taken;
}

void QLPopupController::closeTakenPopup (std::unique_ptr<Popup> taken, int result)
{
    // Off the list before the callback: a callback may close messages of this type itself.
    auto callback = taken != nullptr ? std::move (taken->message.callback) : std::function<void (int)>();

    // The popup is still alive and still a child of the overlay while its callback runs; it is
    // removed and destroyed afterwards.
    if (callback)
        callback (result);

    repaint();

    if (taken != nullptr)
    {
        removeChildComponent (taken.get());
        taken.reset();

        // Focus passes to the popup now on top, so that it receives the keyboard next.
        if (! popups.empty() && isShowing())
            popups.back()->grabKeyboardFocus();
    }

    // Tested after the callback, which may have posted another popup; in that case the overlay
    // stays open.
    if (popups.empty())
        setVisible (false);
}

void QLPopupController::answer (Popup& popup, int result)
{
    closeTakenPopup (takePopup (popup), result);
}

void QLPopupController::removeNewestPopup (QLPopupType type, int result)
{
    // Returns straight after the first match, because takePopup() erases from the list and leaves
    // this iterator invalid.
    for (auto it = popups.rbegin(); it != popups.rend(); ++it)
        if ((*it)->getType() == type)
            return closeTakenPopup (takePopup (**it), result);

    if (popups.empty())
        setVisible (false);
}

// Several types ignore text and show a fixed message. For replacePresets the text goes into the
// text box through getTextBoxText() instead of the label.
juce::String QLPopupController::getMessageText (QLPopupType type, const juce::String& text)
{
    switch (type)
    {
        case QLPopupType::presetLoadFailed: return "Failed to load preset with name:\r\n\r\n" + text;
        case QLPopupType::presetSaveFailed: return "Failed to save preset with name:\r\n\r\n" + text;
        case QLPopupType::importFailed: return "Failed Importing presets.";
        case QLPopupType::exportFailed: return "Failed Exporting presets.";
        case QLPopupType::exportFilesFailed: return "Failed Exporting presets:\r\n\r\n" + text;
        case QLPopupType::factoryInstallFailed:
            return "Failed to import factory presets on your drive.\r\n\r\n"
                   "Please contact support if the problem persists.";
        case QLPopupType::exporting: return "Exporting...\r\n\r\nPlease wait.";
        case QLPopupType::importing: return "Importing...\r\n\r\nPlease wait.";
        case QLPopupType::replacePresets: return "Are you sure you want to replace this Presets:\r\n\r\n";
        case QLPopupType::presetNameExists:
            return "Preset with the following name already exists:\r\n\r\n" + text
                   + "\r\n\r\n Do you want to overwrite it?";
        case QLPopupType::controllerMapped:
            return "This controller is already mapped to:\r\n\r\n" + text + "\r\n\r\n Do you want to overwrite it?";
    }

    return {};
}

juce::String QLPopupController::getTextBoxText (QLPopupType type, const juce::String& text)
{
    return type == QLPopupType::replacePresets ? text : juce::String();
}

//==============================================================================
QLPopupController::Popup::Popup (QLPopupController* o, Message m)
    : message (std::move (m))
    , owner (o)
{
    setWantsKeyboardFocus (true);

    const auto type = message.type;
    messageLabel.setText (getMessageText (type, message.text), juce::dontSendNotification);

    // This type is drawn as the rounded menu panel. paint() and resized() test for the same type,
    // so the three places have to change together.
    if (type == QLPopupType::presetNameExists)
    {
        messageLabel.setColour (juce::Label::textColourId, textColour);
        yesLook.panelStyle = true;
        noLook.panelStyle = true;
    }

    if (hasOkButton (type))
        okButton = makeButton ("OK", juce::KeyPress::escapeKey, okLook, resultOk);

    if (type == QLPopupType::replacePresets)
    {
        textBox = std::make_unique<juce::TextEditor>();
        textBox->setMultiLine (true, true);
        textBox->setReadOnly (true);
        textBox->setColour (juce::TextEditor::textColourId, textColour);
        textBox->setColour (juce::TextEditor::backgroundColourId, panelColour);
        textBox->setJustification (juce::Justification::centred);
        textBox->setText (getTextBoxText (type, message.text), false);
        addAndMakeVisible (*textBox);
    }

    if (hasYesNoButtons (type))
    {
        // YES lies on the left and NO on the right, so each keeps just its outer bottom corner
        // rounded, and YES draws the line between them.
        yesLook.roundedBottomRight = false;
        yesLook.rightDivider = true;
        noLook.roundedBottomLeft = false;
        yesButton = makeButton ("YES", juce::KeyPress::returnKey, yesLook, resultYes);
        noButton = makeButton ("NO", juce::KeyPress::escapeKey, noLook, resultNo);
    }

    if (isProgress (type))
    {
        // The bar keeps a reference to shownProgress and reads it by itself, so the value must
        // live as long as the bar. The timer copies the shared atomic into this plain double.
        progressBar = std::make_unique<juce::ProgressBar> (shownProgress);
        progressBar->setColour (juce::ProgressBar::backgroundColourId, separatorColour);
        progressBar->setColour (juce::ProgressBar::foregroundColourId, progressColour);
        progressBar->setPercentageDisplay (false);
        addAndMakeVisible (*progressBar);
        // Called once by hand so the bar starts with the current value instead of waiting for the
        // first interval.
        timerCallback();
        startTimer (progressIntervalMs);
    }

    messageLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (messageLabel);
}

QLPopupController::Popup::~Popup()
{
    stopTimer();

    // The looks belong to the popup too, so the buttons are detached before its members are
    // destroyed.
    for (auto* button : { okButton.get(), yesButton.get(), noButton.get() })
        if (button != nullptr)
            button->setLookAndFeel (nullptr);
}

std::unique_ptr<juce::TextButton> QLPopupController::Popup::makeButton (const juce::String& text, int shortcut,
                                                                        QLPopupButtonLAF& look, int result)
{
    auto button = std::make_unique<juce::TextButton> (text);
    button->addShortcut (juce::KeyPress (shortcut));
    button->setLookAndFeel (&look);
    // The popup holds the focus: a focused button would also take Return as a click of its own.
    button->setWantsKeyboardFocus (false);
    // answer() destroys the popup along with this button, so it has to stay the last thing the
    // handler does.
    button->onClick = [this, result] { owner->answer (*this, result); };
    addAndMakeVisible (*button);
    return button;
}

void QLPopupController::Popup::timerCallback()
{
    // Without a progress source the value is -1, and a ProgressBar shows its indeterminate
    // animation for values outside 0 to 1. Relaxed order is enough because no other data depends
    // on the number.
    shownProgress = message.progress != nullptr ? message.progress->load (std::memory_order_relaxed) : -1.0;
}

void QLPopupController::Popup::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto fH = (float) H;
    const auto panel = message.type == QLPopupType::presetNameExists;

    // The areas are cut from the bottom up. An ordinary popup of 600 x 400 has an inset of 18, a
    // button row of 64 and a label of 233, which leaves 67 pixels at the top for the WARNING line
    // that paint() draws.
    auto area = getLocalBounds().reduced (panel ? 12 : juce::roundToInt ((float) W * 0.03f));

    if (panel)
        area = area.reduced (1);

    auto row = area.removeFromBottom (juce::roundToInt (fH * 0.16f));

    if (okButton != nullptr)
        okButton->setBounds (row);

    if (yesButton != nullptr && noButton != nullptr)
    {
        // The half is truncated, so an odd pixel goes to NO: a row of 565 splits into 282 and 283.
        yesButton->setBounds (row.removeFromLeft ((int) ((float) row.getWidth() * 0.5f)));
        noButton->setBounds (row);
    }

    if (textBox != nullptr)
    {
        // setFont() affects text inserted later, so the text set in the constructor needs
        // applyFontToAllText() to follow the popup's size.
        textBox->applyFontToAllText (getExtraBoldFont (fH * 0.04f, 0.1f));
        textBox->setFont (getExtraBoldFont (fH * 0.05f, 0.1f));
        textBox->setBounds (area.removeFromBottom (juce::roundToInt (fH * 0.4f)));
        messageLabel.setBounds (area.removeFromBottom (juce::roundToInt (fH * 0.135f)));
    }
    else
    {
        messageLabel.setBounds (area.removeFromBottom (juce::roundToInt (fH * 0.581868f)));
    }

    messageLabel.setFont (getExtraBoldFont (fH * 0.045f, 0.1f));

    if (progressBar != nullptr)
    {
        const auto w = juce::roundToInt ((float) W * 0.75f), h = juce::roundToInt (fH * 0.015f);
        // Placed relative to the whole popup and not cut from area, so it lies within the label's
        // space: at a height of 400 it is 6 high and starts at 257.
        progressBar->setBounds ((W - w) / 2, (H - h) / 2 + juce::roundToInt (fH * 0.15f), w, h);
    }
}

void QLPopupController::Popup::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    float c, cw, ch;

    if (message.type == QLPopupType::presetNameExists)
    {
        panelLook.drawPopupMenuBackground (g, getWidth(), getHeight());
        // c is the panel's inset and cw by ch its size. Both branches use the same inset as
        // resized(), 12 pixels or 3 percent of the width, which keeps the children on the panel.
        c = 12.0f;
        cw = std::max (W - 24.0f, 0.0f);
        ch = std::max (H - 24.0f, 0.0f);
    }
    else
    {
        c = W * 0.03f;
        cw = std::max (W - 2.0f * c, 0.0f);
        ch = std::max (H - 2.0f * c, 0.0f);
        const auto s = W * 0.005f;
        // The shadow area is larger than the panel by half a percent of the popup's width on each
        // side.
        drawRoundedAreaShadow (g, shadow, { c - s, c - s, cw + 2.0f * s, ch + 2.0f * s }, ch * 0.02f);
        g.setColour (panelColour);
        g.fillRoundedRectangle (c, c, cw, ch, ch * 0.02f);
    }

    g.setColour (textColour);

    const auto x = c + cw * 0.0230841f, y = x;
    const auto ih = std::max (ch * 0.062056f, 0.0f);
    const auto hw = std::max (cw * 0.122804f, 0.0f);
    // The icon's width follows its height but may not exceed the heading's width. A panel of 564 x
    // 364 gives ih 22.6, hw 69.3 and iw 19.2, leaving about 50 pixels for the word.
    const auto iw = std::min (hw, ih * 0.850467f);

    // An empty box would give the fitting transform a zero scale.
    if (iw > 0.0f && ih > 0.0f)
        if (auto* icon = QLImageCache::getDrawable ("warning"))
            icon->drawWithin (g, { x, y, iw, ih }, juce::RectanglePlacement::centred, 1.0f);

    if (ih > 0.0f)
    {
        g.setFont (getExtraBoldFont (ih * 0.65f, 0.1f));
        g.drawFittedText (
            "WARNING",
            { juce::roundToInt (x + iw), juce::roundToInt (y), juce::roundToInt (hw - iw), juce::roundToInt (ih) },
            juce::Justification::centredRight, 1, 1.0f);
    }
}

//==============================================================================
void QLPopupController::Popup::QLPopupButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                       const juce::Colour&, bool highlighted, bool down)
{
    const auto wb = (float) button.getWidth(), hb = (float) button.getHeight();

    // In this style hovering and pressing look the same, and an idle button shows just its lines
    // over the panel.
    if (panelStyle)
    {
        if (highlighted || down)
        {
            juce::Path fill;
            // The top corners stay square because the button meets the message area there; only
            // the bottom ones follow the panel.
            fill.addRoundedRectangle (0.0f, 0.0f, wb, hb, 9.8f, 9.8f, false, false, roundedBottomLeft,
                                      roundedBottomRight);
            g.setColour (panelHoverColour);
            g.fillPath (fill);
        }

        g.setColour (panelSeparatorColour);
        g.fillRect (0.0f, 0.0f, wb, std::min (hb, 1.0f));

        if (rightDivider)
            g.fillRect (wb - std::min (wb, 1.0f), 0.0f, std::min (wb, 1.0f), hb);

        return;
    }

    g.setColour (separatorColour);
    g.fillRect (0.0f, 0.0f, wb, std::min (hb, 1.0f));

    if (rightDivider)
        g.fillRect (wb - std::min (wb, 1.0f), 0.0f, std::min (wb, 1.0f), hb);

    // The ordinary style shows a press but not hovering. The fill starts below the top line: at a
    // height of 64 it is 63 high with a corner of 4.41.
    if (down)
    {
        const auto t = std::min (hb, 1.0f);
        const auto corner = 0.07f * (hb - t);
        juce::Path fill;
        fill.addRoundedRectangle (0.0f, t, wb, hb - t, corner, corner, false, false, roundedBottomLeft,
                                  roundedBottomRight);
        g.fillPath (fill);
    }
}

void QLPopupController::Popup::QLPopupButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool,
                                                                 bool)
{
    const auto hb = (float) button.getHeight();

    if (hb <= 0.0f)
        return;

    // fontSize is a percentage of the button's height: 30 on a button 64 high gives 19.2.
    g.setFont (getExtraBoldFont (fontSize / 100.0f * hb, 0.1f));
    g.setColour (textColour);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}
