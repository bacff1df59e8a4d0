/*
 * Decides whether a web address may be opened and then hands a rebuilt form of it to the browser.
 * The secure variant adds a scheme check and passes on to open, which takes the URL from
 * makeSafeUrl and treats an empty one as a refusal whose reason is already in the error string.
 * The allowed hosts and the replaceable launcher live in one state shared by all calls.
 */
namespace zuvo
{
namespace
{
struct LinkOpenerState
{
    juce::StringArray hosts = LinkOpener::getDefaultHosts();
    LinkOpener::Launcher launcher;
};

LinkOpenerState& linkOpenerState()
{
    // Built on the first call, so static initialisation order does not matter.
    static LinkOpenerState state;
    return state;
}

bool hostIsAllowed (const juce::String& host)
{
    for (const auto& allowed : linkOpenerState().hosts)
        if (host == allowed || host.endsWith ("." + allowed))
            return true;

    return false;
}
} // namespace

juce::StringArray LinkOpener::getDefaultHosts()
{
    return { "korvane.com" };
}

void LinkOpener::allowHost (const juce::String& host)
{
    const auto lower = host.trim().toLowerCase();
    // A blank entry would turn the suffix test into a lone dot, which matches each host ending in
    // one. Entries are stored in lower case because the comparison is case-sensitive.
    if (lower.isNotEmpty())
        linkOpenerState().hosts.addIfNotAlreadyThere (lower);
}

void LinkOpener::resetAllowedHosts()
{
    linkOpenerState().hosts = getDefaultHosts();
}

void LinkOpener::setLauncher (Launcher launcher)
{
    linkOpenerState().launcher = std::move (launcher);
}

juce::URL LinkOpener::makeSafeUrl (const juce::String& address, juce::String& error)
{
    const auto trimmed = address.trim();
    // Without a colon the whole text comes back as the scheme, so a bare example.com is refused.
    const auto scheme = trimmed.upToFirstOccurrenceOf (":", false, false).toLowerCase();

    if (scheme != "https" && scheme != "http")
    {
        error = "only web addresses are opened";
        return {};
    }

    for (auto c : trimmed)
    {
        // Browsers may read a backslash as a slash and so see a different host than the one
        // checked here.
        if (c <= 0x20 || c == 0x7f || c == '\\')
        {
            error = "the address holds characters a web address may not hold";
            return {};
        }
    }

    const auto rest = trimmed.fromFirstOccurrenceOf (":", false, false);
    if (! rest.startsWith ("//"))
    {
        error = "the address has no host";
        return {};
    }

    const auto authority = rest.substring (2).upToFirstOccurrenceOf ("/", false, false)
                                             .upToFirstOccurrenceOf ("?", false, false)
                                             .upToFirstOccurrenceOf ("#", false, false);
    if (authority.containsChar ('@'))
    {
        error = "addresses with a user name are not opened";
        return {};
    }

    // Drops the port: example.com:8080 becomes example.com.
    const auto host = (authority.containsChar (':') ? authority.upToLastOccurrenceOf (":", false, false) : authority).toLowerCase();

    if (host.isEmpty() || ! hostIsAllowed (host))
    {
        error = "the address is not one of the product's own";
        return {};
    }

    // juce::URL unescapes the query values it parses; writing them back escapes each of them, so
    // a value cannot smuggle further parameters or a fragment into the address.
    const juce::URL parsed (trimmed.upToFirstOccurrenceOf ("#", false, false));
    // toString (false) leaves the query out; the loop below adds it back pair by pair.
    juce::URL safe (parsed.withNewSubPath (parsed.getSubPath()).toString (false));

    const auto& names = parsed.getParameterNames();
    const auto& values = parsed.getParameterValues();
    for (int i = 0; i < names.size(); ++i)
        safe = safe.withParameter (names[i], values[i]);

    error.clear();
    return safe;
}

bool LinkOpener::openSecure (const juce::String& address, juce::String& error)
{
    if (! address.trim().startsWithIgnoreCase ("https://"))
    {
        error = "only https addresses are opened";
        return false;
    }

    return open (address, error);
}

bool LinkOpener::open (const juce::String& address, juce::String& error)
{
    const auto url = makeSafeUrl (address, error);
    if (url.isEmpty())
        return false;

    const auto& launcher = linkOpenerState().launcher;
    // An empty launcher tests false, which selects the default browser.
    const bool launched = launcher ? launcher (url) : url.launchInDefaultBrowser();

    if (! launched)
        error = "the browser could not be started";

    return launched;
}
} // namespace zuvo
