#pragma once

#include "ui/foundation/QLCachedDropShadow.h"
#include "ui/foundation/QLMidiPopupLAF.h"
#include "ui/foundation/QLPopupType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** The message overlay of one instance. It keeps the posted messages as popups, oldest first, stacked
    centred over the editor with the newest in front; any thread may post or close a message, and off
    the message thread the request is posted to it. The overlay paints nothing; while visible it takes
    every click beside its popups. Hidden until a popup can be seen. */
class QLPopupController : public juce::Component
{
public:
    /** One posted message. */
    struct Message
    {
        QLPopupType type;
        juce::String text;
        std::function<void (int)> callback; ///< receives 1 for YES, 0 for NO, 2 for OK; may be empty
        /** Fraction 0..1 of a progress message (types 9, 10), written by the job's thread; shared, so it
            lives as long as the message that shows it. */
        std::shared_ptr<const std::atomic<double>> progress;
    };

    class Popup;

    /** Results passed to a popup's callback. */
    static constexpr int resultNo = 0;
    static constexpr int resultYes = 1;
    static constexpr int resultOk = 2;

    QLPopupController();
    ~QLPopupController() override;

    /** Posts a message. On the message thread it is on the list when the call returns; elsewhere it is
        created later on the message thread, in posting order, unless the controller is gone by then.
        The progress value is required for types 9 and 10 and ignored for the others. [any thread] */
    void addPopupMessage (QLPopupType type, const juce::String& text, std::function<void (int)> callback = {},
                          std::shared_ptr<const std::atomic<double>> progress = {});

    /** Closes the newest message of a type, calling its callback with the result, and hides the
        overlay when no message is left; posted to the message thread from other threads. [any thread] */
    void removePopupMessage (QLPopupType type, int result);

    /** The messages on the list, oldest first. [any thread] */
    std::vector<Message> getMessages() const;

    /** The label text of a message: fixed by the type, with the text where the type shows it (types 1, 2,
        7, 12 and 13). [any thread] */
    static juce::String getMessageText (QLPopupType type, const juce::String& text);

    /** The text of the read-only text box of a message: the text for type 11, else empty. [any thread] */
    static juce::String getTextBoxText (QLPopupType type, const juce::String& text);

    /** Builds a popup for the message, puts it in front and shows the popups. [message thread] */
    void createPopup (Message message);

    /** Lays the popups out and shows the overlay, focusing the newest popup, when the overlay has popups
        and a parent that is showing on screen. [message thread] */
    void showPopups();

    /** The popups, oldest first. [message thread] */
    int getNumPopups() const noexcept { return (int) popups.size(); }
    Popup* getPopup (int index) const noexcept;

    /** The bounds every popup takes inside an overlay of the given size: 55 % by 35 %, centred. */
    static juce::Rectangle<int> getPopupBounds (int overlayWidth, int overlayHeight);

    /** Answers the newest popup as a click of its OK or NO button would (asynchronously); a progress
        popup is left alone. */
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void parentHierarchyChanged() override;

private:
    /** Runs the answer of a popup's button: the popup leaves the list first, so a callback that closes
        messages itself never reaches it. */
    void answer (Popup& popup, int result);
    void removeNewestPopup (QLPopupType type, int result);
    std::unique_ptr<Popup> takePopup (Popup& popup);
    void closeTakenPopup (std::unique_ptr<Popup> taken, int result);

    class AncestorWatcher;

    // Made once on the constructing thread: copies taken by other threads then share it safely.
    const juce::Component::SafePointer<QLPopupController> self;

    mutable juce::CriticalSection popupsLock; // guards the list for getMessages on other threads
    std::vector<std::unique_ptr<Popup>> popups;
    std::unique_ptr<AncestorWatcher> ancestorWatcher;

    JUCE_DECLARE_NON_COPYABLE (QLPopupController)
};

/** One message shown over the editor: a dark panel with the warning icon, the word "WARNING", the
    message text and, by type, an OK button, YES and NO buttons, a read-only text box or a progress
    bar. [message thread] */
class QLPopupController::Popup : public juce::Component, private juce::Timer
{
public:
    /** The look of the popup's buttons: a top separator line, an optional right divider and a pressed
        fill whose lower corners are rounded as the flags say. */
    class QLPopupButtonLAF : public juce::LookAndFeel_V4
    {
    public:
        QLPopupButtonLAF() = default;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;

        float fontSize = 35.0f;         ///< text height, percent of the button's height
        bool panelStyle = false;        ///< the panel-style background (type 12)
        bool roundedBottomLeft = true;  ///< the lower left corner of the filled shape is rounded
        bool roundedBottomRight = true; ///< the lower right corner of the filled shape is rounded
        bool rightDivider = false;      ///< a one-pixel line along the right edge
    };

    /** Progress popups copy the shared value into the bar's own value at this interval. */
    static constexpr int progressIntervalMs = 30;

    Popup (QLPopupController* owner, Message message);
    ~Popup() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    const Message& getMessage() const noexcept { return message; }
    QLPopupType getType() const noexcept { return message.type; }

    juce::Label& getMessageLabel() noexcept { return messageLabel; }
    juce::TextButton* getOkButton() const noexcept { return okButton.get(); }
    juce::TextButton* getYesButton() const noexcept { return yesButton.get(); }
    juce::TextButton* getNoButton() const noexcept { return noButton.get(); }
    juce::TextEditor* getTextBox() const noexcept { return textBox.get(); }
    juce::ProgressBar* getProgressBar() const noexcept { return progressBar.get(); }

    /** The value the progress bar shows: -1 (a moving bar) until the first copy, and while the message
        has no progress value. */
    double getShownProgress() const noexcept { return shownProgress; }

private:
    friend class QLPopupController;

    void timerCallback() override;
    std::unique_ptr<juce::TextButton> makeButton (const juce::String& text, int shortcut, QLPopupButtonLAF& look,
                                                  int result);

    Message message;
    std::unique_ptr<juce::TextEditor> textBox;
    QLPopupButtonLAF okLook, yesLook, noLook;
    QLMidiPopupLAF panelLook;
    juce::Label messageLabel;
    std::unique_ptr<juce::TextButton> okButton, yesButton, noButton;
    QLPopupController* owner;
    // The bar reads a double of its own, copied from the shared value on this thread: never the atomic.
    double shownProgress = -1.0;
    std::unique_ptr<juce::ProgressBar> progressBar;
    QLCachedDropShadow shadow { juce::Colour (0x40000000), 5, { 0, 1 } };

    JUCE_DECLARE_NON_COPYABLE (Popup)
};
