/*
 * Builds the page's children once in the constructor, places them in resized() and keeps the
 * version line current. Each switch reads and writes its own preference key, so the page holds no
 * copy of those flags. A version reported by the notifier goes through updateVersionLabel(), which
 * sets the flag that mouseDown() tests before asking the notifier to open the link. The children
 * must exist before the first resized(), and paint() uses the gradient made there.
 */
#include "SettingsPage.h"

#include "editor/presets/PresetDialogs.h"
#include "../LookAndFeel_ArvoQuintel.h"

namespace Common
{
namespace
{
// 242 of 255, about 95 percent opaque, so a little of what lies behind the page shows through. The
// uint8 type matters: it selects the withAlpha() overload that takes 0 to 255 rather than the
// float one.
constexpr juce::uint8 pageAlpha = 0xf2;

const juce::String informationTooltip { "Check the name and version of your plug-in." };
} // namespace

void SettingsPage::DelimiterComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff555555));
    // Centres a line two pixels thick in whatever height the layout gives: at height 24 it covers
    // pixel rows 11 and 12.
    g.fillRect (0, (getHeight() - 2) / 2, getWidth(), 2);
}

SettingsPage::SettingsPage (movra::ViewLinkBase& parent, const Config& configuration, UpdateNotifier& notifier,
                            const std::unique_ptr<juce::Drawable>& companyLogoDrawable)
    : zuvo::ViewComponentOfType<juce::Component> (parent, "SettingsPage"),
      config (configuration),
      updateNotifier (notifier)
{
    const auto accent = findColour (LookAndFeel_ArvoMeters::accentColourId);

    createLabel (settingsHeaderLabel, "SettingsPage::settingsHeaderLabel", "Settings").setColour (juce::Label::textColourId, accent);

    createSwitch (tooltipsEnabledButton, config.showTooltipsKey, "SettingsPage::tooltipsEnabledButton",
                  "Disable to hide tooltips when hovering over selected control elements.");
    createLabel (showTooltipsLabel, "SettingsPage::showTooltipsLabel", "Show tooltips");

    createSwitch (useOpenGlButton, config.useOpenGlKey, "SettingsPage::useOpenGlButton",
                  "Enable for GPU powered graphics processing. It is recommended to only disable this switch in case of "
                  "graphics problems, since the system load may significantly increase without OpenGL.");
    createLabel (useOpenGlLabel, "SettingsPage::useOpenGlLabel", "Use OpenGL");

    createSwitch (analyticsEnabledButton, config.analyticsConsentKey, "SettingsPage::analyticsEnabledButton",
                  "Enable to share fully anonymous user data with korvane and help us improve " + config.productName + ". Thanks!");
    createLabel (analyticsEnabledLabel, "SettingsPage::analyticsEnabledLabel", "Share anonymous user data with korvane");

    delimiter = std::make_unique<DelimiterComponent>();
    addAndMakeVisible (*delimiter);

    auto& informationHeader = createLabel (pluginInformationHeaderLabel, "SettingsPage::pluginInformationHeaderLabel", "Plugin Information");
    informationHeader.setColour (juce::Label::textColourId, accent);
    informationHeader.setTooltip (informationTooltip);

    createLabel (pluginNameLabel, "SettingsPage::pluginNameLabel", config.productName + " by korvane").setTooltip (informationTooltip);

    auto& versionLabel = createLabel (pluginVersionLabel, "SettingsPage::pluginVersionLabel", "version " + UpdateNotifier::getLocalVersion());
    versionLabel.setColour (juce::Label::textColourId, accent);
    versionLabel.setTooltip (informationTooltip);
    // A label handles its own mouse events, so the page has to listen to it for mouseDown() to
    // hear a click on the version. False leaves out events from components nested in the label.
    versionLabel.addMouseListener (this, false);

    createAndAssignShowTutorialButton();
    createAndAssignCompanyLogo (companyLogoDrawable);

    updateVersionLabel (UpdateNotifier::getLocalVersion());
    // Registered last, since a notification goes straight to updateVersionLabel(), which
    // dereferences the version label.
    updateNotifier.addListener (this);
}

SettingsPage::~SettingsPage()
{
    // Unregistering comes first so that no version can be reported once the labels below are gone.
    // The notifier must therefore outlive the page.
    updateNotifier.removeListener (this);

    if (pluginVersionLabel != nullptr)
        pluginVersionLabel->removeMouseListener (this);

    companyLogo.reset();
    showTutorialButton.reset();
    delimiter.reset();
    pluginVersionLabel.reset();
    pluginNameLabel.reset();
    pluginInformationHeaderLabel.reset();
    analyticsEnabledLabel.reset();
    useOpenGlLabel.reset();
    showTooltipsLabel.reset();
    analyticsEnabledButton.reset();
    useOpenGlButton.reset();
    tooltipsEnabledButton.reset();
    settingsHeaderLabel.reset();
}

juce::Label& SettingsPage::createLabel (std::unique_ptr<juce::Label>& label, const juce::String& name, const juce::String& text)
{
    auto& created = zuvo::createAndAssign (label, name, text);
    created.setComponentID (name);
    addAndMakeVisible (created);
    return created;
}

// The page passes itself as the colour source. PreferenceButton reads the accent colour once,
// while it is being constructed, so a later colour change on the page does not reach the switch.
PreferenceButton& SettingsPage::createSwitch (std::unique_ptr<PreferenceButton>& button, const juce::String& key,
                                              const juce::String& name, const juce::String& tooltip)
{
    auto& created = zuvo::createAndAssign (button, *this, key, name);
    created.setTooltip (tooltip);
    addAndMakeVisible (created);
    return created;
}

juce::TextButton& SettingsPage::createAndAssignShowTutorialButton()
{
    auto& button = zuvo::createAndAssign (showTutorialButton, "show tutorial");
    button.setName ("SettingsPage::showTutorialButton");
    button.setComponentID ("SettingsPage::showTutorialButton");
    button.setTooltip ("Restart the welcome tour.");
    button.setWantsKeyboardFocus (false);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.getProperties().set ("button_fontId", zuvo::LookAndFeel::smallTextFontId);
    zuvo::LookAndFeel::setColourProperty (button, "button_outlineColour", juce::Colours::white);
    // The key is captured by value and the page is not, so the handler needs nothing from the page
    // itself.
    button.onClick = [key = config.guidedTourKey]
    {
        // Forced, so that the editor hears it even when "false" is already stored.
        if (auto* preferences = zuvo::PreferencesManager::getInstance())
            preferences->setValue (key, "false", 1);
    };
    addAndMakeVisible (button);
    return button;
}

juce::DrawableButton& SettingsPage::createAndAssignCompanyLogo (const std::unique_ptr<juce::Drawable>& drawable)
{
    auto& button = zuvo::createAndAssign (companyLogo, "SettingsPage::companyLogo", juce::DrawableButton::ImageStretched);
    button.setComponentID ("SettingsPage::companyLogo");
    // DrawableButton keeps its own copies of the images, so the caller remains the owner of the
    // drawable. With a null drawable the button has no picture but still opens the web site.
    if (drawable != nullptr)
        button.setImages (drawable.get());
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button.onClick = [this] { openMakerWebsite(); };
    addAndMakeVisible (button);
    return button;
}

// Success is silent. On failure the user sees a notification naming the address, not the text
// returned in error; without a notification hub the failure goes unreported.
void SettingsPage::openMakerWebsite()
{
    juce::String error;
    if (zuvo::LinkOpener::openSecure (makerWebsite, error))
        return;

    auto notification = makeOkayNotification ("Error", "Could not launch '" + juce::String (makerWebsite) + "' in default browser.");
    notification.typeId = zuvo::NotificationHub::errorTypeId;
    if (auto* hub = zuvo::NotificationHub::getInstance())
        hub->enqueueFor (std::move (notification), nullptr);
}

void SettingsPage::latestVersionChanged (const juce::String& latestVersion)
{
    updateVersionLabel (latestVersion);
}

void SettingsPage::fetchWrapperType (movra::LinkToProcessor& link)
{
    try
    {
        // The assignment happens only after the request and the conversion have both succeeded, so
        // an exception from either keeps the previous format. The config's wrapperTypeRequest is a
        // string_view and owns no characters: the text behind it must live as long as the page may
        // call this.
        wrapperType = movra::getValueAs<std::string> (link.getRequests().request (config.wrapperTypeRequest, movra::Value()));
    }
    catch (const std::exception&)
    {
        // A processor without the request, or one answering something else, leaves the line as
        // it is: nothing raised here may reach the host that is opening the editor.
    }
}

void SettingsPage::disableOpenGlToggle()
{
    useOpenGlButton->setEnabled (false);
    // Without a notification the switch's click handler does not run; otherwise it would store
    // "false" and overwrite the user's choice.
    useOpenGlButton->setToggleState (false, juce::dontSendNotification);
}

void SettingsPage::updateVersionLabel (const juce::String& latestVersion)
{
    // Only a version above ours is an update; an equal or older one, or the "0" of a failed
    // check, leaves the plain line, which a click does not open.
    updateAvailable = UpdateNotifier::isUpdate (latestVersion);

    auto text = "version " + UpdateNotifier::getLocalVersion() + " " + juce::String (wrapperType);
    juce::String tooltip;

    // With local version 1.2.0, format "VST3" and latest version 1.3.0 the line reads "version
    // 1.2.0 VST3 - update (1.3.0) available". Without an update the tooltip stays empty, which
    // also clears one left by an earlier call.
    if (updateAvailable)
    {
        text << " - update (" << latestVersion << ") available";
        tooltip = "Click to download the latest version of " + config.productName + "." + "(v" + latestVersion + ").";
    }

    pluginVersionLabel->setText (text, juce::dontSendNotification);
    pluginVersionLabel->setTooltip (tooltip);
    pluginVersionLabel->setMouseCursor (updateAvailable ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void SettingsPage::mouseDown (const juce::MouseEvent& event)
{
    // Clicks on the page's own background arrive here as well, hence the test for the label. The
    // notifier checks its own stored version again, so a version passed only to
    // updateVersionLabel() changes the line but opens nothing.
    if (event.eventComponent == pluginVersionLabel.get() && updateAvailable)
        updateNotifier.openUpdateLink();
}

void SettingsPage::paint (juce::Graphics& g)
{
    g.setGradientFill (backgroundGradient);
    g.fillAll();
}

void SettingsPage::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();
    auto r = [] (double x) { return juce::roundToInt (x); };

    // Fonts are looked up on each resize rather than once at construction.
    for (auto* label : { settingsHeaderLabel.get(), showTooltipsLabel.get(), useOpenGlLabel.get(), analyticsEnabledLabel.get(),
                         pluginInformationHeaderLabel.get(), pluginNameLabel.get(), pluginVersionLabel.get() })
        label->setFont (lookUpById (zuvo::LookAndFeel::smallTextFontId));

    // Rebuilt on each resize because the bottom colour has to sit at the current height.
    backgroundGradient = juce::ColourGradient (findColour (LookAndFeel_ArvoMeters::backgroundTopColourId).withAlpha (pageAlpha), 0.0f, 0.0f,
                                               findColour (LookAndFeel_ArvoMeters::backgroundBottomColourId).withAlpha (pageAlpha), 0.0f, (float) H, false);

    // At 1000 by 600 the column starts at x 300, y 138 and is 400 wide, with 462 left below, an
    // indent of 30 and rows 24 high. The max() calls keep width and remaining height from going
    // negative.
    const auto mx = r (0.3 * W);
    const auto my = r (0.23 * H);
    const auto cw = std::max (0, W - 2 * mx);
    auto y = my;
    auto rem = std::max (0, H - my);
    const auto indent = r (0.03 * W);
    const auto rowH = r (0.04 * H);

    // Hands out rows from top to bottom, giving each its start and height and moving y and rem
    // along. A row that no longer fits is cut to what is left, down to zero, so rows never run
    // past the bottom edge.
    auto takeRow = [&y, &rem] (int height)
    {
        const auto h = std::min (height, rem);
        const auto start = y;
        y += h;
        rem -= h;
        return std::pair { start, h };
    };

    {
        const auto [top, h] = takeRow (rowH);
        settingsHeaderLabel->setBounds (mx, top, cw, h);
    }

    const std::pair<PreferenceButton*, juce::Label*> switchRows[] = { { tooltipsEnabledButton.get(), showTooltipsLabel.get() },
                                                                      { useOpenGlButton.get(), useOpenGlLabel.get() },
                                                                      { analyticsEnabledButton.get(), analyticsEnabledLabel.get() } };
    for (const auto& [button, label] : switchRows)
    {
        const auto [top, h] = takeRow (rowH);
        // In the 1000 by 600 case the switch is 20 by 8 at x 330, eight pixels below the row's
        // top. After a gap of 25 the label starts at x 375 and gets the remaining 355 of the
        // column width.
        const auto sw = std::min (r (0.02 * W), cw);
        const auto sh = r (0.013 * H);
        button->setBounds (mx + indent, top + (h - sh) / 2, sw, sh);
        const auto gap = std::min (r (0.025 * W), cw - sw);
        label->setBounds (mx + indent + sw + gap, top, cw - sw - gap, h);
    }

    {
        const auto [top, h] = takeRow (r (0.04 * H));
        delimiter->setBounds (mx, top, cw, h);
    }
    {
        const auto [top, h] = takeRow (rowH);
        pluginInformationHeaderLabel->setBounds (mx, top, cw, h);
    }
    {
        const auto [top, h] = takeRow (rowH);
        pluginNameLabel->setBounds (mx + indent, top, cw, h);
    }
    {
        const auto [top, h] = takeRow (rowH);
        pluginVersionLabel->setBounds (mx + indent, top, cw, h);
    }

    // Taken only as a gap, so its result is dropped. It moves y, which the button below reads
    // directly: at 1000 by 600 from 330 to 339.
    takeRow (r (0.015 * H));
    showTutorialButton->setBounds (mx + indent, y, std::min (r (0.15 * W), cw), std::min (r (0.03 * H), rem));
    // Placed in proportion to the page, outside the row layout, so the rows above do not shift it.
    companyLogo->setBoundsRelative (0.8f, 0.88f, 0.1314f, 0.0606f);
}
} // namespace Common
