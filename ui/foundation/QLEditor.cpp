/*
 * Builds the panels of the plugin window, wires them together and keeps their bounds and
 * visibility in step with the manager. Layout state comes in through the QLManager::Listener
 * callbacks, which the constructor also calls by hand for the starting state. Visibility is
 * settled mainly in updatePanelVisibility() and geometry in resized(); both read the sequencer
 * panel's expanded and snake state, so a layout change there runs the two in turn. The drive
 * selector shares the lower area with the bottom panel, and code that shows or hides one adjusts
 * the other. Size changes flow back to the manager through componentMovedOrResized().
 */
#include "ui/foundation/QLEditor.h"

#include "core/QLProcessor.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLBackgroundComponent.h"
#include "ui/foundation/QLInfoPanel.h"
#include "ui/foundation/QLTooltipWindow.h"
#include "ui/panels/QLBottomPanel.h"
#include "ui/panels/QLControlPanel.h"
#include "ui/panels/QLDriveSelector.h"
#include "ui/panels/QLHeaderPanel.h"
#include "ui/panels/QLLibraryPanel.h"
#include "ui/panels/QLSettingsPanel.h"
#include "ui/sequencer/QLSequencerPanel.h"

#include <cmath>

namespace
{
    constexpr double aspect = 4.0 / 3.0;

    /** x in single precision, rounded to the nearest integer with halves to even. */
    int nearest (float x) noexcept
    {
        return (int) std::nearbyint (x);
    }
} // namespace

QLEditor::SizeLimits QLEditor::getSizeLimits (int userAreaHeight) noexcept
{
    if (userAreaHeight <= 0)
        return {};

    SizeLimits limits;
    // Both casts truncate: a user area 1000 high gives heights from 299 to 950, and from these the
    // widths 399 to 1267.
    limits.minHeight = (int) ((float) userAreaHeight * 0.29999998f);
    limits.maxHeight = (int) ((float) userAreaHeight * 0.95f);
    limits.minWidth = widthForHeight (limits.minHeight);
    limits.maxWidth = widthForHeight (limits.maxHeight);
    return limits;
}

int QLEditor::widthForHeight (int height) noexcept
{
    return (int) std::nearbyint ((double) height * aspect);
}

QLEditor::QLEditor (QLProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processor (p)
    , manager (p.getManager())
    , tooltipWindow (QLTooltipWindow::getSharedWindow())
    , globalMouseListener (manager, *this)
{
    // The standalone program can make the look the default for all its windows. In a host the
    // default may be shared with other instances, so only this editor gets it. The flag tells the
    // destructor what to undo.
    if (QLProcessor::isStandalone())
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        installedDefaultLook = true;
    }
    else
    {
        setLookAndFeel (&look);
    }

    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    juce::Desktop::getInstance().addGlobalMouseListener (&globalMouseListener);

    background = std::make_unique<QLBackgroundComponent>();
    addAndMakeVisible (*background);

    controlPanel = std::make_unique<QLControlPanel> (manager);
    addAndMakeVisible (*controlPanel);

    sequencerPanel = std::make_unique<QLSequencerPanel> (manager);
    addAndMakeVisible (*sequencerPanel);
    // The lock buttons come from the sequencer panel, so it has to exist before the control panel
    // can be given them.
    controlPanel->setLockButtons (sequencerPanel->getLockButtons());

    bottomPanel = std::make_unique<QLBottomPanel> (manager);
    addAndMakeVisible (*bottomPanel);

    driveSelector = std::make_unique<QLDriveSelector> (manager);
    addChildComponent (*driveSelector);

    driveSelector->onClose = [this] { closeDriveSelector(); };
    sequencerPanel->onShowDriveSelector = [this] (int slot) { toggleDriveSelector (slot); };
    sequencerPanel->onSnakeModeSelected = [this]
    {
        driveSelector->setVisible (false);
        sequencerPanel->setDriveSelectorShown (false, 0);
        bottomPanel->setVisible (! isSideViewOpen() && ! isSnakeMode());
    };
    bottomPanel->onExpandClicked = [this]
    {
        // In snake mode the argument is false whatever the current state, so a click there can
        // collapse the panel but not expand it.
        sequencerPanel->setExpanded (! sequencerPanel->isExpanded() && ! isSnakeMode());
        sequencerPanel->grabKeyboardFocus();
    };
    sequencerPanel->onLayoutChanged = [this]
    {
        bottomPanel->setExpandButtonState (isSequencerExpandedOrSnake());
        updatePanelVisibility();
        resized();
    };

    libraryPanel = std::make_unique<QLLibraryPanel> (manager, manager.getLibraryManager());
    addChildComponent (*libraryPanel);
    settingsPanel = std::make_unique<QLSettingsPanel> (manager);
    addChildComponent (*settingsPanel);
    infoPanel = std::make_unique<QLInfoPanel>();
    addChildComponent (*infoPanel);

    auto& overlay = manager.getPopupController();
    addChildComponent (overlay);
    overlay.setVisible (overlay.isVisible());

    headerPanel = std::make_unique<QLHeaderPanel> (manager);
    addAndMakeVisible (*headerPanel);

    setResizable (false, true);

    getConstrainer()->setFixedAspectRatio (aspect);
    applySizeLimits (measureDisplayArea (*this));

    // The callbacks are run directly because the manager does not know this listener yet. The
    // first sets the bounds and so leads to resized(), which needs the panels created above. The
    // component listener is added later, so this initial size is not written back to the manager.
    editorHeightChanged (manager.getEditorHeight());
    extraPanelChanged (manager.getExtraPanel());
    toolTipsActiveChanged (manager.areToolTipsActive());
    const auto libraryShown = manager.isLibraryShown();
    libraryVisibilityChanged (libraryShown, libraryShown && manager.isLibrarySaveMode());

    addComponentListener (this);
    // The flag makes mouseDown() and mouseUp() receive clicks on nested children too; closing the
    // drive selector by a click elsewhere relies on it.
    addMouseListener (this, true);
    manager.addListener (this);
}

QLEditor::~QLEditor()
{
    removeMouseListener (this);
    manager.getUndoHistory().commitTransaction();

    // Menus parented to this window must not outlive it or its looks; menus of other windows stay.
    dismissOwnMenus();

    // The look is a member and dies before the base class does, so the component must let go of it
    // here.
    setLookAndFeel (nullptr);
    if (installedDefaultLook && &juce::LookAndFeel::getDefaultLookAndFeel() == &look)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    removeComponentListener (this);
    manager.removeListener (this);
    juce::Desktop::getInstance().removeGlobalMouseListener (&globalMouseListener);

    // The overlay belongs to the manager and outlives this window.
    removeChildComponent (&manager.getPopupController());
}

void QLEditor::dismissOwnMenus()
{
    auto* modalManager = juce::ModalComponentManager::getInstance();
    // Collected first as safe pointers, because dismissing one menu can change the modal list or
    // delete another entry.
    juce::Array<juce::Component::SafePointer<juce::Component>> own;

    for (int i = 0; i < modalManager->getNumModalComponents(); ++i)
        if (auto* c = modalManager->getModalComponent (i); c != nullptr && isParentOf (c))
            own.add (c);

    for (auto& c : own)
    {
        if (c == nullptr)
            continue;
        // exitModalState() completes asynchronously, so the menu can still exist after this
        // editor's look is gone and must drop it first.
        c->setLookAndFeel (nullptr);
        c->exitModalState (0);
    }
}

juce::Rectangle<int> QLEditor::measureDisplayArea (const juce::Component& c)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* display = displays.getDisplayForRect (c.getScreenBounds()))
        return display->userArea;
    return {};
}

void QLEditor::applySizeLimits (juce::Rectangle<int> area)
{
    // An empty area (no display known yet) keeps the last limits.
    if (area.isEmpty())
        return;

    displayArea = area;
    const auto limits = getSizeLimits (area.getHeight());
    getConstrainer()->setSizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
}

void QLEditor::setScaleFactor (float newScale)
{
    // A zero or non-finite scale would make the window's transform singular.
    if (! std::isfinite (newScale) || newScale <= 0.0f)
        return;

    juce::AudioProcessorEditor::setScaleFactor (newScale);
}

void QLEditor::paint (juce::Graphics&)
{
}

bool QLEditor::isSideViewOpen() const noexcept
{
    return manager.isLibraryShown() || manager.getExtraPanel() != 0;
}

bool QLEditor::isSnakeMode() const noexcept
{
    return manager.getSequencer().getMode() == QLSequencer::Mode::snake;
}

bool QLEditor::isSequencerExpandedOrSnake() const noexcept
{
    return sequencerPanel->isExpanded() || sequencerPanel->isSnakeMode();
}

void QLEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto W = (float) w;
    const auto H = (float) h;

    background->setBounds (0, 0, w, h);
    manager.getPopupController().setBounds (0, 0, w, h);

    const auto y0 = nearest (0.085f * H);
    settingsPanel->setBounds (0, y0, w, juce::jmax (0, h - y0));
    infoPanel->setBounds (0, y0, w, juce::jmax (0, h - y0));

    const auto m = nearest (0.015f * W);
    const auto iw = juce::jmax (0, w - 2 * m);
    const auto ih = juce::jmax (0, h - 2 * m);

    const auto hh = juce::jmin (ih, nearest (0.075f * H));
    headerPanel->setBounds (m, m, iw, hh);
    const auto top = m + hh;
    const auto rest = ih - hh;

    const auto k = nearest (0.014672900550067425f * W);
    const auto yb = h - k;
    libraryPanel->setBounds (0, juce::jmin (yb, top), w, juce::jmax (0, yb - top));

    const auto g = nearest (0.007f * W);
    const auto pw = juce::jmax (0, juce::jmax (0, iw - g) - g);
    const auto x = m + g;

    // The space below the header is shared out here, with the bottom panel taking the remainder.
    // At 1067 x 800, where rest is 708, a is 701, controlHeight 152 and bh 708 - (5 + 478 + 152) =
    // 73. The clamps keep bh between 0 and a in small windows.
    const auto a = juce::jmax (0, rest - g);
    const auto controlHeight = nearest (0.19f * H);
    const auto bh =
        juce::jmax (0, juce::jmin (a, rest - (nearest (0.006f * H) + nearest (0.598f * H) + controlHeight)));
    bottomPanel->setBounds (x, top + a - bh, pw, bh);

    sequencerPanel->setNormalHeight (a - bh - controlHeight);

    const auto s = isSnakeMode() ? a : a - bh;

    if (isSequencerExpandedOrSnake())
    {
        // Expanded, the panel starts in the header's strip and at 1067 x 800 ends at 23 + (60 - 7
        // + 628) = 704, the bottom panel's top. In snake mode s equals a, so it runs on to 777.
        // The control panel keeps its old bounds, as updatePanelVisibility() hides it.
        sequencerPanel->setBounds (x, m + g, pw, juce::jmax (0, hh - g + s));
    }
    else
    {
        const auto ch = juce::jmin (rest, controlHeight);
        controlPanel->setBounds (m, top, iw, ch);
        sequencerPanel->setBounds (x, top + ch, pw, juce::jmax (0, s - ch));
    }

    // Read after the sequencer panel has its new bounds, since the selector hangs on the range
    // bar's position inside it. With the panel at 228 and the bar at 300, the selector runs from
    // 528 down to the bottom panel's lower edge.
    const auto barTop = sequencerPanel->getRangeBar()->getY();
    const auto inPanel = juce::Rectangle<int> (0, barTop, sequencerPanel->getWidth(),
                                               juce::jmax (0, sequencerPanel->getHeight() - barTop));
    const auto r = inPanel + sequencerPanel->getPosition();
    const auto bb = bottomPanel->getBottom();
    driveSelector->setBounds (r.getX(), juce::jmin (r.getY(), bb), r.getWidth(), juce::jmax (0, bb - r.getY()));
}

void QLEditor::updatePanelVisibility()
{
    if (isSideViewOpen())
    {
        // A side view closes the drive selector as well, so it does not reappear when the view
        // goes away. The header is shown even if the sequencer was expanded over it.
        driveSelector->setVisible (false);
        sequencerPanel->setDriveSelectorShown (false, 0);
        bottomPanel->setVisible (false);
        headerPanel->setVisible (true);
        sequencerPanel->setVisible (false);
        controlPanel->setVisible (false);
        return;
    }

    const auto full = isSequencerExpandedOrSnake();
    headerPanel->setVisible (! full);
    sequencerPanel->setVisible (true);
    controlPanel->setVisible (! full);
    bottomPanel->setVisible (! driveSelector->isVisible() && ! isSnakeMode());
}

void QLEditor::closeDriveSelector()
{
    driveSelector->setVisible (false);
    sequencerPanel->setDriveSelectorShown (false, 0);
    bottomPanel->setVisible (! isSideViewOpen() && ! isSnakeMode());
    if (sequencerPanel->isShowing())
        sequencerPanel->grabKeyboardFocus();
}

void QLEditor::toggleDriveSelector (int slot)
{
    if (slot != 0 || isSideViewOpen())
        return;

    // A second request for the first slot closes the selector; if it is open for a later slot, it
    // is shown again for the first slot instead.
    if (driveSelector->isVisible() && ! driveSelector->wasShownForLaterSlot())
    {
        if (driveSelector->onClose)
            driveSelector->onClose();
        return;
    }

    sequencerPanel->setDriveSelectorShown (true, 0);
    bottomPanel->setVisible (false);
    driveSelector->showForSlot (0);
    resized();
    driveSelector->toFront (true);
}

bool QLEditor::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    // Escape is swallowed while the selector is open, so it neither collapses the sequencer behind
    // it nor travels on to the host.
    if (driveSelector->isVisible())
        return true;

    if (sequencerPanel->isVisible() && isSequencerExpandedOrSnake())
    {
        sequencerPanel->setExpanded (false);
        return true;
    }

    return false;
}

void QLEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! driveSelector->isVisible())
        return;

    auto* source = e.eventComponent;
    if (source == nullptr || (source != this && ! isParentOf (source)))
        return;

    const auto pos = e.getEventRelativeTo (this).getPosition();
    if (driveSelector->getBounds().contains (pos))
        return;

    if (auto* slot = source->findParentComponentOfClass<QLDriveComponent>())
    {
        // A press on the slot's menu or add-effect button leaves the selector open here. If it
        // were closed on the press, a click that leads to toggleDriveSelector() would find it
        // hidden and open it again.
        auto within = [source] (juce::Component& c) { return source == &c || c.isParentOf (source); };
        if (within (slot->getMenuButton()) || within (slot->getAddEffectButton()))
            return;
        if (e.mods.isRightButtonDown() && ! e.mods.isShiftDown() && source == &slot->getPowerTextButton())
            return;
    }

    // These are the steps of closeDriveSelector() without its focus grab, so the keyboard focus
    // stays wherever the click put it.
    driveSelector->setVisible (false);
    sequencerPanel->setDriveSelectorShown (false, 0);
    bottomPanel->setVisible (! isSideViewOpen() && ! isSnakeMode());
}

void QLEditor::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        return;

    auto* source = e.eventComponent;
    if (source == nullptr)
        return;

    const auto onCorner = resizableCorner != nullptr && source == resizableCorner.get();
    if (source == sequencerPanel.get() || sequencerPanel->isParentOf (source) || onCorner)
        sequencerPanel->grabSnakeKeyboardFocus();
}

void QLEditor::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component != this)
        return;

    const auto area = measureDisplayArea (*this);
    if (! area.isEmpty() && area != displayArea)
    {
        // Reached when the window moves to another display or the user area changes.
        // applySizeLimits() has stored the new area before checkComponentBounds() can resize the
        // window, so a nested callback on the same display does not repeat this branch.
        applySizeLimits (area);
        if (getWidth() > 0 && getHeight() > 0)
            getConstrainer()->checkComponentBounds (this);
        if (auto* top = getTopLevelComponent())
            top->repaint();
    }

    manager.setEditorHeight (getHeight(), false);
}

void QLEditor::extraPanelChanged (QLExtraPanel panel)
{
    settingsPanel->setVisible (panel == 2);
    // During construction the window is not on screen yet, so isShowing() is false and the device
    // list is left alone.
    if (panel == 2 && settingsPanel->isShowing() && QLProcessor::isStandalone())
        settingsPanel->refreshAudioDeviceList();
    updatePanelVisibility();
    infoPanel->setVisible (panel == 1);
    libraryPanel->setVisible (manager.isLibraryShown());
}

void QLEditor::editorHeightChanged (int height)
{
    // Measured afresh; an unknown display keeps the area of the last measurement.
    auto area = measureDisplayArea (*this);
    if (area.isEmpty())
        area = displayArea;

    auto b = height;
    // With a user area 1000 high, a requested 1200 becomes 950 and the width follows as 1267. If
    // no area has ever been measured, the height is used as requested.
    if (! area.isEmpty())
        b = juce::jmin (height, (int) (0.95f * (float) area.getHeight()));

    setBounds (getX(), getY(), widthForHeight (b), b);
}

void QLEditor::libraryVisibilityChanged (bool shown, bool saveMode)
{
    updatePanelVisibility();
    libraryPanel->setVisible (shown);
    if (shown)
        libraryPanel->showSaveControls (saveMode);
}

void QLEditor::toolTipsActiveChanged (bool active)
{
    tooltipWindow->setActive (active);
    // Turning tips off must also remove one that is on screen now.
    if (! active)
        tooltipWindow->hideTip();
}
