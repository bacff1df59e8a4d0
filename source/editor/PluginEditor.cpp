#include "PluginEditor.h"

#include "DisplayRefreshRate.h"
#include "LookAndFeel_ArvoQuintel.h"
#include "presets/PresetDialogs.h"

#include <BinaryData.h>

#include <atomic>
#include <cmath>

namespace
{
const juce::Identifier editorWidthKey ("editorWidth");
const juce::Identifier editorHeightKey ("editorHeight");
const juce::Identifier plotControllerStateKey ("plotControllerState");

/** The shared error notifications (an OpenGL driver too old, among others) as a plain box with
    its title, text and buttons over the dimmed editor. */
class ErrorDialog : public zuvo::ModalNotificationDialog
{
public:
    using zuvo::ModalNotificationDialog::ModalNotificationDialog;

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black.withAlpha (0.6f));
        const auto box = getBoxBounds();
        g.setColour (juce::Colour (0xff202020));
        g.fillRect (box);
        g.setColour (juce::Colour (0xff666666));
        g.drawRect (box);
    }

    void resized() override
    {
        const auto box = getBoxBounds();
        titleLabel->setBounds (box.withHeight (box.getHeight() * 0.15f).toNearestInt());
        headerLabel->setBounds ({});
        messageArea->setBounds (box.withTrimmedTop (box.getHeight() * 0.2f).withTrimmedBottom (box.getHeight() * 0.3f)
                                    .reduced (box.getWidth() * 0.05f, 0.0f).toNearestInt());
        const auto buttonArea = juce::Rectangle<float> (relativeButtonBounds.getX() * (float) getWidth(),
                                                        relativeButtonBounds.getY() * (float) getHeight(),
                                                        relativeButtonBounds.getWidth() * (float) getWidth(),
                                                        relativeButtonBounds.getHeight() * (float) getHeight());
        for (auto* button : buttons)
            button->setBounds (buttonArea.toNearestInt());
    }
};

std::unique_ptr<juce::Drawable> drawableFrom (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (std::size_t) size);
}
} // namespace

PluginEditor::PluginEditor (movra::Endpoint& viewEndpoint)
    : zuvo::TopLevelViewComponent (viewEndpoint, std::make_unique<LookAndFeel_ArvoQuintel>()),
      zuvo::OpenGLWithDirect2DFallback<60> (*this, minimumOpenGLVersion)
{
    tooltipWindow = std::make_unique<zuvo::TooltipWindow> (this);
    tooltipWindow->category = tooltipsShownMode;

    plotController = std::make_unique<PlotController> (*this);
    referenceTrackViewController = std::make_unique<ReferenceTrackViewController> (*this);
    updateNotifier = std::make_unique<UpdateNotifier>();

    // Known from an earlier editor: this one never makes a context (the preferences below keep
    // it on the software path before the window shows).
    onSoftwareRasteriser = isSoftwareRasteriserLearnt();

    createChildren();
    setSize (defaultSize, defaultSize);
    refreshDisplayRate();

    if (auto* hub = zuvo::NotificationHub::getInstance())
    {
        hub->registerDialogFactory (zuvo::NotificationHub::errorTypeId, [] (const zuvo::Notification& n, juce::Component& host)
                                    { return std::make_unique<ErrorDialog> (host, n); });
        hub->registerHost (this);
    }

    if (auto* preferences = zuvo::PreferencesManager::getInstance())
    {
        preferences->addListener (this);
        loadPreferences (*preferences);
    }

    frameClock.start();
}

PluginEditor::~PluginEditor()
{
    // Frames first: no frame may run while the views and controllers below go away.
    frameClock.stop();
    consentCheck.stopTimer();
    stopRendering();

    if (auto* hub = zuvo::NotificationHub::getInstance())
        hub->unregisterHost (this);

    if (auto* preferences = zuvo::PreferencesManager::getInstance())
        preferences->removeListener (this);

    referenceTrackViewController->detach();

    masterReference.clear();

    // The views before the controllers they listen to: the overlay and the target choice take
    // themselves off the reference-track hub when they go.
    tutorial.reset();
    analyticsDialog.reset();
    settingsButton.reset();
    settingsPage.reset();
    referenceTrackOverlay.reset();
    backgroundGradient.reset();
    resizer.reset();
    bottomContainer.reset();
    centerContainer.reset();
    topContainer.reset();
    productLogo.reset();

    referenceTrackViewController.reset();
    plotController.reset();
    tooltipWindow.reset();
    updateNotifier.reset();
}

//==============================================================================
void PluginEditor::createChildren()
{
    addAndMakeVisible (createBackgroundGradient());

    topContainer = std::make_unique<TopContainer> (*this, *referenceTrackViewController);
    addAndMakeVisible (*topContainer);
    centerContainer = std::make_unique<CenterContainer> (*this);
    addAndMakeVisible (*centerContainer);
    bottomContainer = std::make_unique<BottomContainer> (*this);
    addAndMakeVisible (*bottomContainer);

    addAndMakeVisible (createAndAssignSettingsButton());
    addAndMakeVisible (createProductLogo());
    addAndMakeVisible (createResizer());
    addChildComponent (createReferenceTrackOverlay());
    addChildComponent (createAnalyticsDialog());
    addChildComponent (createSettingsPage());
    addChildComponent (createTutorial());

    settingsPage->toFront (false);
    settingsButton->toFront (false);
    analyticsDialog->toFront (false);
    tutorial->toFront (false);

    referenceTrackOverlay->addFrontComponent (productLogo.get());
    referenceTrackOverlay->addFrontComponent (resizer.get());
}

zuvo::BackgroundGradient& PluginEditor::createBackgroundGradient()
{
    if (backgroundGradient == nullptr)
    {
        const juce::ColourGradient gradient (findColour (LookAndFeel_ArvoMeters::backgroundTopColourId), 0.0f, 0.0f,
                                             findColour (LookAndFeel_ArvoMeters::backgroundBottomColourId), 0.0f, 1.0f, false);
        backgroundGradient = std::make_unique<zuvo::BackgroundGradient> (gradient);
    }
    return *backgroundGradient;
}

juce::Button& PluginEditor::createAndAssignSettingsButton()
{
    if (settingsButton == nullptr)
    {
        settingsButton = std::make_unique<Common::SettingsButton> ("SettingsButton", findColour (juce::TextButton::textColourOffId),
                                                                   findColour (juce::TextButton::textColourOnId),
                                                                   findColour (LookAndFeel_ArvoMeters::warningColourId), *updateNotifier);
        settingsButton->setWantsKeyboardFocus (false);
        settingsButton->setClickingTogglesState (true);
        settingsButton->onClick = [this]
        {
            if (settingsPage != nullptr)
                settingsPage->setVisible (settingsButton->getToggleState());

            if (settingsButton->getToggleState() && ! updateCheckStarted)
            {
                updateCheckStarted = true;
                updateNotifier->startConfiguredCheck();
            }
        };
    }
    return *settingsButton;
}

juce::DrawableButton& PluginEditor::createProductLogo()
{
    if (productLogo == nullptr)
    {
        productLogo = std::make_unique<juce::DrawableButton> ("PluginEditor::productLogo", juce::DrawableButton::ImageFitted);
        if (auto logo = drawableFrom (BinaryData::product_logo_svg, BinaryData::product_logo_svgSize))
            productLogo->setImages (logo.get());
        productLogo->setEdgeIndent (0);
        productLogo->setWantsKeyboardFocus (false);
    }
    return *productLogo;
}

zuvo::ResizerComponent& PluginEditor::createResizer()
{
    if (resizer == nullptr)
    {
        resizer = std::make_unique<zuvo::ResizerComponent> (this, std::pair<float, float> { (float) minimumSize, (float) maximumSize },
                                                            std::pair<float, float> { (float) minimumSize, (float) maximumSize });
        resizer->setTooltip ({});
    }
    return *resizer;
}

ReferenceTrackOverlay& PluginEditor::createReferenceTrackOverlay()
{
    if (referenceTrackOverlay == nullptr)
        referenceTrackOverlay = std::make_unique<ReferenceTrackOverlay> (*this, "ReferenceTrackOverlay", *referenceTrackViewController,
                                                                         drawableFrom (BinaryData::drag_overlay_svg, BinaryData::drag_overlay_svgSize));
    return *referenceTrackOverlay;
}

juce::Component& PluginEditor::createAnalyticsDialog()
{
    if (analyticsDialog == nullptr)
        analyticsDialog = std::make_unique<AnalyticsDialog> (*this, EditorPages::productDisplayName);
    return *analyticsDialog;
}

Common::SettingsPage& PluginEditor::createSettingsPage()
{
    if (settingsPage == nullptr)
    {
        const auto companyLogo = EditorPages::createCompanyLogo();
        settingsPage = std::make_unique<Common::SettingsPage> (*this, EditorPages::makeSettingsPageConfig(), *updateNotifier, companyLogo);
    }
    return *settingsPage;
}

Common::Tutorial& PluginEditor::createTutorial()
{
    if (tutorial == nullptr)
        tutorial = std::make_unique<Common::Tutorial> (EditorPages::makeTutorialConfig());
    return *tutorial;
}

//==============================================================================
void PluginEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    getEditorLookAndFeel().updateFontSizes();

    for (auto* full : std::initializer_list<juce::Component*> { backgroundGradient.get(), settingsPage.get(), referenceTrackOverlay.get() })
        if (full != nullptr)
            full->setBounds (0, 0, w, h);

    if (resizer != nullptr)
    {
        const int f = juce::roundToInt ((float) w * 0.0111f);
        resizer->setBounds (w - f, h - f, f, f);
    }

    if (productLogo != nullptr)
        productLogo->setBoundsRelative (0.032f, 0.032f, 0.2198f, 0.032f);
    if (settingsButton != nullptr)
        settingsButton->setBoundsRelative (0.963f, 0.004f, 0.03f, 0.033f);

    const int t = std::min (h, juce::roundToInt ((float) h * 0.263f));
    if (topContainer != nullptr)
        topContainer->setBounds (0, 0, w, t);
    if (centerContainer != nullptr)
        centerContainer->setBounds (0, t, w, std::min (h - t, juce::roundToInt ((float) h * 0.6f)));

    const int b = std::min (h, juce::roundToInt ((float) h * 0.143f));
    if (bottomContainer != nullptr)
        bottomContainer->setBounds (0, h - b, w, b);

    // Every OpenGL view lies in the centre container: OpenGL fills the background only under
    // it, and the rest of the background stays in the painted component layer.
    if (backgroundGradient != nullptr && centerContainer != nullptr)
        backgroundGradient->setOpenGLArea (centerContainer->getBounds());

    for (auto* full : std::initializer_list<juce::Component*> { tutorial.get(), analyticsDialog.get() })
        if (full != nullptr)
            full->setBounds (0, 0, w, h);
}

//==============================================================================
void PluginEditor::connectedToNewProcessor (movra::LinkToProcessor& link)
{
    referenceTrackViewController->attach();

    // A processor that does not answer leaves the text empty; nothing of it may leave this call.
    try
    {
        settingsPage->fetchWrapperType (link);
    }
    catch (const std::exception&)
    {
    }
}

juce::NamedValueSet PluginEditor::getViewState() const
{
    juce::NamedValueSet state;
    state.set (editorWidthKey, getWidth());
    state.set (editorHeightKey, getHeight());
    state.set (plotControllerStateKey, plotController->getState());
    return state;
}

void PluginEditor::setViewState (const juce::NamedValueSet& state)
{
    const auto* width = state.getVarPointer (editorWidthKey);
    const auto* height = state.getVarPointer (editorHeightKey);

    if (width != nullptr && height != nullptr)
    {
        // From a project file: a forged or foreign size must not give a window of any size or
        // shape. The editor is square (as the resizer keeps it), so the width decides and the
        // height follows.
        const auto limit = [] (const juce::var& value)
        {
            const double number = value.isInt() || value.isInt64() || value.isDouble() || value.isBool() ? (double) value : 0.0;
            return std::isfinite (number) ? (int) juce::jlimit ((double) minimumSize, (double) maximumSize, number) : minimumSize;
        };
        const auto side = limit (*width);
        setSize (side, side);
    }

    if (const auto* plotState = state.getVarPointer (plotControllerStateKey))
        plotController->restoreState (*plotState);
}

void PluginEditor::processSpecChanged (const movra::ProcessSpec& spec)
{
    const auto numChannels = spec.inputChannels.getChannelNames().size;

    if (numChannels <= numMeterChannels)
        centerContainer->getMultiChannelMeter().setNumChannels (numChannels);

    // The level numbers lay themselves out on the message thread only.
    zuvo::AsyncInvoker::callAsync (this, [this, numChannels]
    {
        topContainer->getNumericLevelsContainer().setNumChannels (numChannels);
    });
}

//==============================================================================
void PluginEditor::renderFrame()
{
    lastFrameStartMs = juce::Time::getMillisecondCounterHiRes();
    const auto& frame = plotController->prepareFrame();
    centerContainer->updatePlots (frame);
    topContainer->updateFromFrame (frame);
    bottomContainer->updateFromFrame (frame.stereo);
    ++framesRendered;
}

namespace
{
/** Set once an editor of this copy of the plug-in found its context on a CPU rasteriser and went
    over to the software path. The driver does not change while the process runs, so later
    editors start on the software path and make no context only to learn it again: on Mesa's
    rasteriser every context leaves a window-sized buffer of the driver's behind when it goes. */
std::atomic<bool> softwareRasteriserLearnt { false };

std::atomic<bool>& softwareRasteriserRule()
{
    // Made on first use, on whichever thread asks first (the OpenGL thread, as a rule).
    static std::atomic<bool> inSoftware {
        juce::SystemStats::getEnvironmentVariable (PluginEditor::openGLOnSoftwareRasteriserVariable, {}) != "1"
    };
    return inSoftware;
}
} // namespace

bool PluginEditor::drawsSoftwareRasterisersInSoftware()
{
    return softwareRasteriserRule().load();
}

void PluginEditor::setDrawsSoftwareRasterisersInSoftware (bool inSoftware)
{
    softwareRasteriserRule() = inSoftware;
    softwareRasteriserLearnt = false;
}

bool PluginEditor::isSoftwareRasteriserLearnt()
{
    return drawsSoftwareRasterisersInSoftware() && softwareRasteriserLearnt.load();
}

void PluginEditor::newOpenGLContextCreated()
{
    zuvo::OpenGLWithDirect2DFallback<60>::newOpenGLContextCreated();

    // A CPU rasteriser (virtual machines, remote desktops) draws every pixel of every layer on
    // the processor each frame, several times what juce::Graphics costs for the same picture.
    // The driver works, so this is no error: nothing is shown, the preference stays as it is,
    // and this editor draws through the software path for the rest of its life.
    if (isOpenGLSupported() && drawsSoftwareRasterisersInSoftware() && isSoftwareRasteriser (getRendererString()))
    {
        onSoftwareRasteriser = true;
        softwareRasteriserLearnt = true;
        zuvo::AsyncInvoker::callAsync (this, [this] { setOpenGLEnabled (false); });
    }
}

juce::String PluginEditor::openGLErrorText (const juce::String& versionFound)
{
    return "Your OpenGL version is not supported!\nThe minimum required version is "
           + juce::String (zuvo::toGeneralText ((double) minimumOpenGLVersion)) + ".x\nYour version: " + versionFound;
}

void PluginEditor::showOpenGLError (const juce::String& versionFound)
{
    auto notification = makeOkayNotification ("OpenGL Error", openGLErrorText (versionFound));
    notification.typeId = openGLErrorNotificationId;
    notification.showMode = 0;

    if (auto* hub = zuvo::NotificationHub::getInstance())
        hub->enqueueFor (std::move (notification), this);

    zuvo::AsyncInvoker::callAsync (this, [this]
    {
        if (settingsPage != nullptr)
            settingsPage->disableOpenGlToggle();
    });
}

int PluginEditor::swapIntervalForRefreshRate (double refreshRate) noexcept
{
    if (! (refreshRate > 0.0) || ! std::isfinite (refreshRate))
        return 0;

    return std::max (1, (int) std::floor (refreshRate / 60.0));
}

void PluginEditor::refreshDisplayRate()
{
    displayRefreshRate = readDisplayRefreshRate();
}

void PluginEditor::updateSwapInterval (juce::OpenGLContext& openGLContext)
{
    // Read on the message thread; the display list is not for the OpenGL thread.
    if (const int interval = swapIntervalForRefreshRate (displayRefreshRate.load()); interval > 0)
        openGLContext.setSwapInterval (interval);
}

//==============================================================================
void PluginEditor::preferenceChanged (const juce::String& key, const juce::String&)
{
    auto* preferences = zuvo::PreferencesManager::getInstance();
    const bool on = preferences != nullptr && preferences->getBool (key);

    if (key == useOpenGLKey)
    {
        // A driver that failed the check, or a CPU rasteriser, keeps this editor on the software
        // path for its life.
        setOpenGLEnabled (on && isOpenGLSupported() && ! onSoftwareRasteriser.load());
    }
    else if (key == showTooltipsKey)
    {
        tooltipWindow->category = on ? tooltipsShownMode : tooltipsHiddenMode;
    }
    else if (key == guidedTourTakenKey && ! on)
    {
        tutorial->restart();
    }
}

void PluginEditor::loadPreferences (zuvo::PreferencesManager& manager)
{
    for (const auto* key : { showTooltipsKey, useOpenGLKey, guidedTourTakenKey })
        preferenceChanged (key, manager.getValue (key));

    consentCheck.startTimer (consentCheckDelayMs);
}

void PluginEditor::showAnalyticsDialogIfNeeded()
{
    auto* preferences = zuvo::PreferencesManager::getInstance();

    if (preferences != nullptr && ! preferences->hasValue (analyticsConsentKey))
        analyticsDialog->setVisible (true);
}

//==============================================================================
bool PluginEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    return ! referenceTrackOverlay->isVisible();
}

void PluginEditor::fileDragEnter (const juce::StringArray& files, int, int)
{
    referenceTrackViewController->checkDraggedFiles (files);
}

void PluginEditor::fileDragExit (const juce::StringArray&)
{
    referenceTrackViewController->cancelFileDrag();
}

void PluginEditor::filesDropped (const juce::StringArray&, int, int)
{
    referenceTrackViewController->loadDroppedFiles();
}
