/*
 * Asks the update server for its current version and builds the link that leads to the download. A
 * check posts product, local version and device id, accepts the reply only as a plain dotted
 * number, compares it part by part with the local version and reports whether a newer one is new
 * to this checker. The last version reported lives in the checker object, so repeated checks must
 * use the same object to be told apart.
 */
#include "UpdateChecker.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "../transfer/ServerAddresses.h"

namespace zuvo
{
namespace
{
const std::string productIdKey { "product_id" };
const std::string localVersionKey { "local_version" };
const std::string deviceIdKey { "device_id" };

const std::string downloadProductId { "20" };
const std::string downloadLocalVersion { "1.0.3" };

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

std::string trimmed (const std::string& text)
{
    const auto* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of (blanks);

    if (first == std::string::npos)
        return {};

    return text.substr (first, text.find_last_not_of (blanks) - first + 1);
}
} // namespace

UpdateChecker::UpdateChecker (const std::string& baseUrl, const std::string& product, const std::string& local,
                              const std::string& device)
    : localVersion (local),
      deviceId (device),
      connector (std::make_unique<ServerConnector> (baseUrl)),
      productId (product)
{
    // Set before any request can run, so an oversized reply fails in the transfer and is not
    // parsed.
    connector->setMaximumBodySize (maximumReplyBytes);
}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::setAbortFlag (const std::atomic<bool>* flag) noexcept
{
    connector->setAbortFlag (flag);
}

int UpdateChecker::checkForUpdate (std::string& remoteVersion)
{
    // Callers read "0" after a failed check, since the value is replaced only once a reply has
    // been accepted.
    remoteVersion = "0";

    ServerConnector::Response response;
    const auto status = connector->post (path, { { productIdKey, productId },
                                                 { localVersionKey, localVersion },
                                                 { deviceIdKey, deviceId } },
                                         response);

    // A transfer that broke off has status 0 and is caught here together with HTTP errors and
    // unfollowed redirects.
    if (status < 200 || status > 299)
        return requestFailed;

    const auto version = acceptVersionReply (response.body);

    if (! version.has_value())
        return requestFailed;

    remoteVersion = *version;

    if (! isNewerVersion (localVersion, *version))
        return noNewerVersion;

    // With local version 1.0.3, a first reply of 1.0.4 is first seen and a second one seen before.
    // Just the latest reported version is kept, so 1.0.5 followed by 1.0.4 counts as first seen
    // again.
    if (*version == lastReportedRemoteVersion)
        return newVersionSeenBefore;

    lastReportedRemoteVersion = *version;
    return newVersionFirstSeen;
}

std::optional<std::string> UpdateChecker::acceptVersionReply (const std::string& body)
{
    const auto version = trimmed (body);

    if (version.empty() || version.size() > maximumVersionLength)
        return std::nullopt;

    // Tracks whether a dot may come next: a dot needs a digit right before it, so ".1" and "1..2"
    // are refused while "1.0.4" passes.
    bool previousWasDigit = false;

    for (const auto c : version)
    {
        if (isDigit (c))
            previousWasDigit = true;
        else if (c == '.' && previousWasDigit)
            previousWasDigit = false;
        else
            return std::nullopt;
    }

    // Refuses a trailing dot, as in "1.", which the loop itself lets through.
    if (! previousWasDigit)
        return std::nullopt;

    return version;
}

bool UpdateChecker::isNewerVersion (const std::string& local, const std::string& remote)
{
    const auto localParts = splitVersion (local);
    const auto remoteParts = splitVersion (remote);
    const auto count = std::max (localParts.size(), remoteParts.size());

    for (std::size_t i = 0; i < count; ++i)
    {
        // Missing parts count as 0, so 1.2 equals 1.2.0 and is older than 1.2.1.
        const auto a = i < localParts.size() ? parseVersionPart (localParts[i]) : 0;
        const auto b = i < remoteParts.size() ? parseVersionPart (remoteParts[i]) : 0;

        // The first differing part decides, compared as a number: 1.0.9 is older than 1.0.10,
        // though as text it would sort after it.
        if (a != b)
            return a < b;
    }

    return false;
}

std::vector<std::string> UpdateChecker::splitVersion (const std::string& version)
{
    std::vector<std::string> parts;
    std::size_t start = 0;

    for (;;)
    {
        const auto dot = version.find ('.', start);

        if (dot == std::string::npos)
        {
            // The rest after the last dot is a part even when empty, so an empty version yields
            // one empty part, which parses as 0.
            parts.push_back (version.substr (start));
            return parts;
        }

        parts.push_back (version.substr (start, dot - start));
        start = dot + 1;
    }
}

int UpdateChecker::parseVersionPart (const std::string& part)
{
    auto text = part.c_str();

    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n' || *text == '\v' || *text == '\f')
        ++text;

    // The prefix is skipped by hand and selects base 16, so "0x1F" reads as 31. Accepted replies
    // hold digits and dots alone, so in a check this can matter for the local version only.
    const auto hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');

    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise spoil a good value.
    errno = 0;
    char* end = nullptr;
    const auto value = std::strtol (hex ? text + 2 : text, &end, hex ? 16 : 10);
    const auto consumedDigits = end != (hex ? text + 2 : text);

    // long can be wider than int, hence the extra range test. Text without leading digits and
    // numbers beyond int both count as 0.
    if (! consumedDigits || errno == ERANGE || value > INT_MAX || value < INT_MIN)
        return 0;

    return static_cast<int> (value);
}

std::unique_ptr<UpdateChecker> createConfiguredUpdateChecker (const std::string& productId, const std::string& localVersion)
{
    // On a first run this also creates and stores the device id.
    return std::make_unique<UpdateChecker> (ServerAddresses::getUpdateServerAddress().toStdString(), productId, localVersion,
                                            ServerAddresses::getOrCreateUpdateDeviceId().toStdString());
}

std::string createUpdateDownloadLink (const std::string& remoteVersion, const std::string& deviceId)
{
    return createUpdateDownloadLink (remoteVersion, deviceId,
                                     ServerAddresses::getUpdateServerAddress().toStdString());
}

std::string createUpdateDownloadLink (const std::string& remoteVersion, const std::string& deviceId,
                                      const std::string& updateServerAddress)
{
    // An array keeps the query in this written order, where ServerConnector::Parameters would sort
    // it by key.
    const std::pair<std::string, std::string> pairs[] = {
        { "product_id", downloadProductId },
        { "os", juce::SystemStats::getOperatingSystemName().toStdString() },
        { "64bit", "true" },
        { "local_version", downloadLocalVersion },
        { "remote_version", remoteVersion },
        { "device_id", deviceId },
    };

    auto base = updateServerAddress;

    while (! base.empty() && base.back() == '/')
        base.pop_back();

    auto link = base + "/update.php?";
    bool first = true;

    for (const auto& [name, value] : pairs)
    {
        if (! first)
            link += '&';

        first = false;
        link += percentEncode (name);

        // An empty value leaves the bare name without "=", so an empty device id ends the link in
        // "&device_id".
        if (! value.empty())
            link += "=" + percentEncode (value);
    }

    return link;
}
} // namespace zuvo
