#pragma once

#include "BottomContainer.h"
#include "CenterContainer.h"
#include "PlotController.h"
#include "RepaintPacer.h"
#include "TopContainer.h"
#include "settings/EditorPages.h"
#include "targets/ReferenceTrackOverlay.h"
#include "targets/ReferenceTrackViewController.h"

#include <zuvo_lookandfeel/zuvo_lookandfeel.h>
#include <zuvo_plot/zuvo_plot.h>
#include <zuvo_utilities/zuvo_utilities.h>
#include <zuvo_widgets/zuvo_widgets.h>

#include <atomic>
#include <memory>

/** The window the host shows: the spectrum against its target and corridor, the meters, the
    readouts, the preset strip and the settings entry.

    It is also the renderer that draws the plots: once per display frame it takes the newest
    analysis data out of the plot controller and hands it to the containers. With OpenGL on that
    happens on the OpenGL thread, with OpenGL off on the message thread's 16 ms timer; the
    preference "UseOpenGL" switches between the two while the editor is open.

    Everything reaches the processor through the view link; the editor holds no pointer to the
    processor object. Message thread, except renderFrame, showOpenGLError and updateSwapInterval. */
class PluginEditor : public zuvo::TopLevelViewComponent,
                     public zuvo::OpenGLWithDirect2DFallback<60>,
                     public zuvo::PreferencesManager::Listener,
                     public juce::FileDragAndDropTarget,
                     public movra::ParameterListener
{
public:
    static constexpr int defaultSize = 700;
    static constexpr int minimumSize = 700;
    static constexpr int maximumSize = 1050;
    static constexpr float minimumOpenGLVersion = 3.2f;
    static constexpr int consentCheckDelayMs = 500;
    static constexpr int tooltipsShownMode = 1;
    static constexpr int tooltipsHiddenMode = 3;

    static constexpr const char* useOpenGLKey = "UseOpenGL";
    static constexpr const char* showTooltipsKey = "ShowTooltips";
    static constexpr const char* guidedTourTakenKey = "guidedTourTaken";
    static constexpr const char* analyticsConsentKey = "AnalyticsConsentGiven";
    static constexpr const char* openGLErrorNotificationId = "e617f224-b906-403c-b752-cf92e6db5f2b";

    explicit PluginEditor (movra::Endpoint& viewEndpoint);

    /** Stops every frame first (OpenGL detached, or the fallback timer stopped, and the renderer's
        component list emptied), then lets go of the views and the plot controller: closing while
        audio plays and frames render never reaches a destroyed view. */
    ~PluginEditor() override;

    // View link
    void connectedToNewProcessor (movra::LinkToProcessor& link) override;
    juce::NamedValueSet getViewState() const override;
    /** A stored size is outside input: it is clamped to the editor's limits before use. */
    void setViewState (const juce::NamedValueSet& state) override;
    /** Any thread (the host prepares on its own thread). */
    void processSpecChanged (const movra::ProcessSpec& spec) override;

    // Component
    void paint (juce::Graphics&) override {}
    void resized() override;

    // Renderer
    void newOpenGLContextCreated() override;
    void showOpenGLError (const juce::String& versionFound) override;
    void updateSwapInterval (juce::OpenGLContext& context) override;
    void renderFrame() override;

    // Preferences
    void preferenceChanged (const juce::String& key, const juce::String& value) override;
    void loadPreferences (zuvo::PreferencesManager& manager);
    void showAnalyticsDialogIfNeeded();

    // File drops
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // The editor listens to no parameter.
    void parameterValueChanged (std::string_view, const movra::ParameterValue&) override {}

    /** The swap interval for a display refresh rate: floor (rate / 60), at least 1; 0 (leave the
        driver's default) for an unknown rate. */
    static int swapIntervalForRefreshRate (double refreshRate) noexcept;

    /** The text of the notification shown when the driver's OpenGL is too old. */
    static juce::String openGLErrorText (const juce::String& versionFound);

    /** Set in the environment to "1", ARVO_OPENGL_ON_SOFTWARE_RASTERISERS keeps OpenGL on a CPU
        rasteriser (for measuring or testing the OpenGL path on machines without a GPU driver). */
    static constexpr const char* openGLOnSoftwareRasteriserVariable = "ARVO_OPENGL_ON_SOFTWARE_RASTERISERS";
    /** Whether an editor whose context comes from a CPU rasteriser goes over to the software path:
        the environment variable as it was when first asked, once per process. A programme that
        measures or tests both paths in one run sets the rule here instead: changing the
        environment while other threads may read it is not safe. Any thread. */
    static bool drawsSoftwareRasterisersInSoftware();
    /** Also forgets a CPU rasteriser learnt so far: the next editor makes its context again. */
    static void setDrawsSoftwareRasterisersInSoftware (bool inSoftware);

    /** Whether an editor of this process has found its context on a CPU rasteriser (while the rule
        above holds): new editors then start on the software path and make no OpenGL context. */
    static bool isSoftwareRasteriserLearnt();

    /** True once a context came from a CPU rasteriser, in this editor or an earlier one, and this
        editor draws through the software path for it; the preference and the settings switch
        stay as the user set them. */
    bool isOnSoftwareRasteriser() const noexcept { return onSoftwareRasteriser.load(); }

    /** Frames drawn so far through renderFrame, on either path. */
    std::int64_t getNumFramesRendered() const noexcept { return framesRendered.load(); }

    PlotController& getPlotController() const noexcept { return *plotController; }
    ReferenceTrackViewController& getReferenceTrackViewController() const noexcept { return *referenceTrackViewController; }
    ReferenceTrackOverlay& getReferenceTrackOverlay() const noexcept { return *referenceTrackOverlay; }
    CenterContainer& getCenterContainer() const noexcept { return *centerContainer; }
    TopContainer& getTopContainer() const noexcept { return *topContainer; }
    BottomContainer& getBottomContainer() const noexcept { return *bottomContainer; }
    Common::SettingsPage& getSettingsPage() const noexcept { return *settingsPage; }
    Common::Tutorial& getTutorial() const noexcept { return *tutorial; }
    AnalyticsDialog& getAnalyticsDialog() const noexcept { return *analyticsDialog; }
    Common::SettingsButton& getSettingsButton() const noexcept { return *settingsButton; }
    UpdateNotifier& getUpdateNotifier() const noexcept { return *updateNotifier; }
    zuvo::ResizerComponent& getResizer() const noexcept { return *resizer; }
    zuvo::TooltipWindow& getTooltipWindow() const noexcept { return *tooltipWindow; }
    PresetContainer& getPresetContainer() const noexcept { return topContainer->getPresetContainer(); }

private:
    /** Paces frames while OpenGL is on. Continuous repainting relies on the driver's vertical
        sync; X servers without it (Xvfb, some drivers) would draw as fast as the CPU allows.
        This asks for one frame per tick of the repaint pacer instead, on the message thread,
        where the context is also attached and detached, so a request never meets a context going
        away. A tick whose repaints already invalidated the window has asked for its frame. */
    class FrameClock : private RepaintPacer::FrameListener
    {
    public:
        explicit FrameClock (PluginEditor& o) : owner (o) {}
        ~FrameClock() override { stop(); }

        void start() { pacer->addFrameListener (*this); }
        void stop() { pacer->removeFrameListener (*this); }

        juce::Component& getFrameComponent() override { return owner; }

        void pacedTick (bool invalidated) override
        {
            // Something else (a mouse-over, a menu) may have started a frame moments ago; a
            // frame begun within the last three quarters of a period already serves this tick.
            const auto sinceLastFrame = juce::Time::getMillisecondCounterHiRes() - owner.lastFrameStartMs.load();
            if (owner.isOpenGLEnabled() && ! invalidated && sinceLastFrame >= 0.75 * PluginEditor::timerPeriodMs)
                owner.triggerRepaint();
        }

    private:
        PluginEditor& owner;
        juce::SharedResourcePointer<RepaintPacer> pacer;
    };

    /** Asks once for the consent, a moment after opening. A member rather than a free-standing
        delayed call: an editor closed before it fires takes it along, and nothing is left
        pending when the plug-in is unloaded. */
    class ConsentCheck : public juce::Timer
    {
    public:
        explicit ConsentCheck (PluginEditor& o) : owner (o) {}
        ~ConsentCheck() override { stopTimer(); }
        void timerCallback() override
        {
            stopTimer();
            owner.showAnalyticsDialogIfNeeded();
        }

    private:
        PluginEditor& owner;
    };

    zuvo::BackgroundGradient& createBackgroundGradient();
    juce::Button& createAndAssignSettingsButton();
    juce::DrawableButton& createProductLogo();
    zuvo::ResizerComponent& createResizer();
    ReferenceTrackOverlay& createReferenceTrackOverlay();
    juce::Component& createAnalyticsDialog();
    Common::SettingsPage& createSettingsPage();
    Common::Tutorial& createTutorial();
    void createChildren();

    void setRendering (bool openGL);
    void refreshDisplayRate();

    // Children, in the order of their roles; destroyed explicitly, in reverse, by the destructor.
    std::unique_ptr<juce::DrawableButton> productLogo;
    std::unique_ptr<TopContainer> topContainer;
    std::unique_ptr<CenterContainer> centerContainer;
    std::unique_ptr<BottomContainer> bottomContainer;
    std::unique_ptr<zuvo::ResizerComponent> resizer;
    std::unique_ptr<zuvo::BackgroundGradient> backgroundGradient;
    std::unique_ptr<ReferenceTrackOverlay> referenceTrackOverlay;
    std::unique_ptr<Common::SettingsPage> settingsPage;
    std::unique_ptr<Common::SettingsButton> settingsButton;
    std::unique_ptr<AnalyticsDialog> analyticsDialog;
    std::unique_ptr<Common::Tutorial> tutorial;
    std::unique_ptr<zuvo::TooltipWindow> tooltipWindow;
    std::unique_ptr<PlotController> plotController;
    std::unique_ptr<ReferenceTrackViewController> referenceTrackViewController;
    std::unique_ptr<UpdateNotifier> updateNotifier;

    FrameClock frameClock { *this };
    ConsentCheck consentCheck { *this };
    std::atomic<double> displayRefreshRate { 0.0 };
    std::atomic<std::int64_t> framesRendered { 0 };
    std::atomic<bool> onSoftwareRasteriser { false };
    std::atomic<double> lastFrameStartMs { 0.0 };
    // The update server is asked once per editor, when the user first opens the settings page:
    // an editor that is only looked at talks to no one.
    bool updateCheckStarted = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginEditor)
    JUCE_DECLARE_NON_COPYABLE (PluginEditor)
};
