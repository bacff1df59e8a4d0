#pragma once

namespace zuvo
{
/** The one way the library's widgets open web links. Addresses come from notifications, which
    may come from a server, so a link is opened only when it is an http or https address on one
    of the product's own hosts; its query values are escaped again before the browser gets it.
    Anything else (file:, javascript:, other hosts, user names in the address) is refused.
    Message thread only. */
class LinkOpener
{
public:
    using Launcher = std::function<bool (const juce::URL&)>;

    /** Hosts allowed by default: the maker's domain and its sub-domains. */
    static juce::StringArray getDefaultHosts();

    /** Allows a further host (and its sub-domains), e.g. a configured update server. */
    static void allowHost (const juce::String& host);
    /** Back to the default hosts. */
    static void resetAllowedHosts();

    /** The address as it would be handed to the browser, or an invalid URL (and the reason in
        error) when it is refused. */
    static juce::URL makeSafeUrl (const juce::String& address, juce::String& error);

    /** Opens the address in the default browser; false when it is refused or the launch fails. */
    static bool open (const juce::String& address, juce::String& error);

    /** As open, for the product's own fixed pages, which are all served over https: a plain http
        address is refused as well. */
    static bool openSecure (const juce::String& address, juce::String& error);

    /** Replaces the browser launch (tests record what would be opened); empty restores it. */
    static void setLauncher (Launcher launcher);
};
} // namespace zuvo
