#pragma once

#include "core/QLManager.h"
#include "ui/foundation/QLDefaultLAF.h"
#include "ui/foundation/QLGlobalMouseListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class QLProcessor;
class QLTooltipWindow;
class QLHeaderPanel;
class QLControlPanel;
class QLSequencerPanel;
class QLBottomPanel;
class QLDriveSelector;
class QLInfoPanel;
class QLLibraryPanel;
class QLSettingsPanel;
class QLBackgroundComponent;

/** The editor window of one instance, at its fixed 4:3 aspect: it owns and lays out every panel, follows
    the manager's layout state (editor height, extra panel, library, tooltips) and hosts the manager's
    popup overlay. Its height stays within 30 % to 95 % of the display's user area. [message thread] */
class QLEditor : public juce::AudioProcessorEditor, public juce::ComponentListener, public QLManager::Listener
{
public:
    static constexpr int defaultWidth = 1067;
    static constexpr int defaultHeight = QLManager::defaultEditorHeight;

    /** Size limits in pixels, all 0 for an empty display. */
    struct SizeLimits
    {
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
        bool operator== (const SizeLimits& o) const noexcept
        {
            return minWidth == o.minWidth && minHeight == o.minHeight && maxWidth == o.maxWidth
                   && maxHeight == o.maxHeight;
        }
    };

    /** The limits for a display user area of this height in pixels: heights from just under 30 % to
        95 % of it, widths at 4:3. */
    static SizeLimits getSizeLimits (int userAreaHeight) noexcept;

    /** The width in pixels for a height at the fixed aspect, rounded to the nearest (halves to even). */
    static int widthForHeight (int height) noexcept;

    explicit QLEditor (QLProcessor& processor);
    ~QLEditor() override;

    /** The settings panel, owned; the standalone holder attaches to it. */
    QLSettingsPanel* getSettingsPanel() const noexcept { return settingsPanel.get(); }
    QLHeaderPanel* getHeaderPanel() const noexcept { return headerPanel.get(); }
    QLControlPanel* getControlPanel() const noexcept { return controlPanel.get(); }
    QLSequencerPanel* getSequencerPanel() const noexcept { return sequencerPanel.get(); }
    QLBottomPanel* getBottomPanel() const noexcept { return bottomPanel.get(); }
    QLDriveSelector* getDriveSelector() const noexcept { return driveSelector.get(); }
    QLInfoPanel* getInfoPanel() const noexcept { return infoPanel.get(); }
    QLLibraryPanel* getLibraryPanel() const noexcept { return libraryPanel.get(); }
    QLBackgroundComponent* getBackground() const noexcept { return background.get(); }
    QLTooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }
    /** The user area the current limits were computed from. */
    juce::Rectangle<int> getDisplayArea() const noexcept { return displayArea; }

    /** The host's scale; a factor that is not finite or not above 0 is ignored. */
    void setScaleFactor (float newScale) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    void extraPanelChanged (QLExtraPanel panel) override;
    void editorHeightChanged (int height) override;
    void libraryVisibilityChanged (bool shown, bool saveMode) override;
    void toolTipsActiveChanged (bool active) override;

private:
    bool isSideViewOpen() const noexcept;
    bool isSnakeMode() const noexcept;
    bool isSequencerExpandedOrSnake() const noexcept;
    void updatePanelVisibility();
    void closeDriveSelector();
    void toggleDriveSelector (int slot);
    void applySizeLimits (juce::Rectangle<int> area);
    void dismissOwnMenus();
    static juce::Rectangle<int> measureDisplayArea (const juce::Component& c);

    [[maybe_unused]] QLProcessor& processor; // the instance this editor shows
    QLManager& manager;
    std::shared_ptr<QLTooltipWindow> tooltipWindow;
    QLDefaultLAF look;
    std::unique_ptr<QLHeaderPanel> headerPanel;
    std::unique_ptr<QLControlPanel> controlPanel;
    std::unique_ptr<QLSequencerPanel> sequencerPanel;
    std::unique_ptr<QLBottomPanel> bottomPanel;
    std::unique_ptr<QLDriveSelector> driveSelector;
    std::unique_ptr<QLInfoPanel> infoPanel;
    std::unique_ptr<QLLibraryPanel> libraryPanel;
    std::unique_ptr<QLSettingsPanel> settingsPanel;
    std::unique_ptr<QLBackgroundComponent> background;
    QLGlobalMouseListener globalMouseListener;
    juce::Rectangle<int> displayArea;
    bool installedDefaultLook = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLEditor)
};
