#pragma once

#include "standalone/QLStandaloneHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The standalone application's one window: shows the holder's editor at the editor's own size, with a
    native title bar and the minimise and close buttons only. Owns the holder. [message thread] */
class QLStandaloneWindow : public juce::DocumentWindow
{
public:
    /** Background colour behind the editor. */
    static constexpr juce::uint32 backgroundColour = 0xFF373743;

    /** A window titled `title` on the desktop, hidden and empty until setHolder. */
    explicit QLStandaloneWindow (const juce::String& title);
    /** Dismisses modal components, takes the editor out, deletes the holder, then the window. */
    ~QLStandaloneWindow() override;

    /** Takes the holder and shows its editor, centred, following the editor's size. */
    void setHolder (std::unique_ptr<QLStandaloneHolder> newHolder);
    /** The holder, or null before setHolder. */
    QLStandaloneHolder* getHolder() const noexcept { return holder.get(); }

    /** Closes every modal component (menus, combo-box popups, dialogs) at once, last opened first. */
    static void dismissModalComponents();

    /** Quits at once; shutdown closes what is still open. */
    void closeButtonPressed() override;

private:
    void deleteHolder();

    std::unique_ptr<QLStandaloneHolder> holder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLStandaloneWindow)
};
