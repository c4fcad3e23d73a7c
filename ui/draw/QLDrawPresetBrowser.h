#pragma once

#include "ui/draw/QLDrawShapePins.h"
#include "ui/foundation/QLMidiPopupLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The shape browser: a panel floating over the editor window with the 100 built-in draw shapes as
    preview tiles. A family list on the left filters the tiles, pinned shapes come first, a click applies a
    shape through onSelect and a double-click applies it and closes the panel. The browser knows nothing
    of the sequencer: the opener supplies onSelect, currentIndex and onClose. A new browser is built at
    every opening. [message thread] */
class QLDrawPresetBrowser : public juce::Component, public juce::Timer, public juce::ListBoxModel
{
public:
    /** One preview tile: number, name and curve of one built-in shape, with a pin button in its top
        right corner. Toggled on while its shape is the current one. [message thread] */
    class Tile : public juce::Button
    {
    public:
        /** The tile of shape index (0..99), named and labelled with the shape's name. */
        explicit Tile (int shapeIndex);
        ~Tile() override;

        /** The shape this tile shows, 0..99. */
        const int index;

        /** Pins or unpins the tile's shape; toggled on while it is pinned. A visible child. */
        juce::DrawableButton pinButton;

        /** Fired by a double-click on the tile, when set. */
        std::function<void()> onDoubleClick;

        /** @internal */
        void mouseDoubleClick (const juce::MouseEvent&) override;
        /** @internal */
        void resized() override;
        /** @internal */
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tile)
    };

    /** The popup panel look, with the narrow rounded scroll-bar thumb of the tile view. [message thread] */
    class BrowserLook : public QLMidiPopupLAF
    {
    public:
        BrowserLook();

        /** Only the thumb is drawn; the tile view's vertical bar is narrowed to 10 px. */
        void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool vertical,
                            int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;

        /** 20 px for the tile view's bar, else twice the bar's smaller side. */
        int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;
    };

    static constexpr const char* scrollBarId = "drawShapesScrollBar";
    static constexpr const char* allShapesName = "All shapes";

    /** Builds the browser at 900 x 600 and starts its 250 ms timer. onSelect applies a shape (0..99);
        currentIndex returns the shape the current curve equals, or -1. The pins live in pinsFile (the
        empty file: in memory only). A failed pin change calls pinsAlert (default: the warning box over
        the browser); pinsWriter replaces the document writer; both exist for tests. */
    QLDrawPresetBrowser (std::function<void (int)> onSelect, std::function<int()> currentIndex, juce::File pinsFile,
                         QLDrawShapePins::Alert pinsAlert = {}, QLDrawShapePins::Writer pinsWriter = {});

    /** A browser destroyed while visible hides itself and fires onClose first. */
    ~QLDrawPresetBrowser() override;

    /** Fired whenever the browser hides itself (close button, Escape, double-click pick). */
    std::function<void()> onClose;

    /** Reads currentIndex (-1 when empty) and toggles on exactly the tile of that shape. */
    void refreshSelection();

    /** Lays the shown tiles out in 1..4 columns, pinned shapes first, filtered by the selected family. */
    void rebuildTiles();

    /** Shows each tile's pin state on its pin button and tooltip. */
    void refreshPinState();

    /** Pins the shape (0..99) when it is not pinned, unpins it when it is; on success the pinned shapes
        move to the front and the view scrolls to the top, on failure the alert is shown. Ignored while
        the tile view scrolls on a drag. */
    void togglePin (int shapeIndex);

    /** Clears out and fills it from a pins file; true when the file is absent or read correctly, false
        when it exists but cannot be used. [any thread] */
    static bool loadPins (const juce::File& file, juce::StringArray& out);

    /** The tile of each shape, in table order. */
    Tile& getTile (int shapeIndex) const { return *tiles[(size_t) shapeIndex]; }

    /** The shape indices of the shown tiles in display order. */
    const std::vector<int>& getVisibleOrder() const noexcept { return visibleOrder; }

    /** "All shapes", then the table's families in order. */
    const juce::StringArray& getFamilies() const noexcept { return families; }

    const juce::StringArray& getPinnedIds() const noexcept { return pins.getPinnedIds(); }
    int getNumColumns() const noexcept { return numColumns; }
    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getSelectedFamily() const noexcept { return selectedFamily; }
    int getHoverRow() const noexcept { return hoverRow; }
    juce::ListBox& getFamilyList() noexcept { return familyList; }
    juce::DrawableButton& getCloseButton() noexcept { return closeButton; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return content; }

    /** @internal */
    void mouseMove (const juce::MouseEvent&) override;
    /** @internal */
    void mouseEnter (const juce::MouseEvent&) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override;
    /** @internal */
    bool hitTest (int x, int y) override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    bool keyPressed (const juce::KeyPress&) override;
    /** @internal */
    void resized() override;

    /** @internal */
    int getNumRows() override;
    /** @internal */
    juce::MouseCursor getMouseCursorForRow (int row) override;
    /** @internal */
    void listWasScrolled() override;
    /** @internal */
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    /** @internal */
    void selectedRowsChanged (int lastRowSelected) override;

    /** @internal */
    void timerCallback() override;

private:
    /** Hands the keys pressed inside the tile view to the browser first: the viewport would scroll on
        the arrow keys that move the focus between tiles. */
    struct TileKeyForwarder : juce::KeyListener
    {
        explicit TileKeyForwarder (QLDrawPresetBrowser& b)
            : browser (b)
        {
        }

        bool keyPressed (const juce::KeyPress& key, juce::Component*) override;

        QLDrawPresetBrowser& browser;
    };

    void hideAndNotify();
    void updateHoverRow (const juce::MouseEvent&);
    void setHoverRow (int row);

    BrowserLook look;
    QLDrawShapePins pins;
    juce::StringArray families;
    juce::ListBox familyList;
    juce::DrawableButton closeButton;
    juce::Component content;
    juce::Viewport viewport;
    std::vector<std::unique_ptr<Tile>> tiles;
    std::vector<int> visibleOrder;
    TileKeyForwarder tileKeys { *this };
    std::function<void (int)> onSelect;
    std::function<int()> currentIndex;
    int numColumns = 4;
    int selectedIndex = -1;
    int selectedFamily = 0;
    int hoverRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDrawPresetBrowser)
};
