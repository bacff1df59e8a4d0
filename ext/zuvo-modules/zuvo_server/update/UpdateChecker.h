#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../connector/ServerConnector.h"

namespace zuvo
{
/** Asks the update server whether a newer version exists: posts the product id, the local version
    and the device id to "is_up_to_date.php" and compares the version the server answers with the
    local one. Synchronous (up to 3000 ms on the calling thread); not shared between threads. */
class UpdateChecker
{
public:
    enum Result
    {
        requestFailed = 0,
        newVersionFirstSeen = 1,
        newVersionSeenBefore = 2,
        noNewerVersion = 3
    };

    /** The reply is untrusted: longer bodies fail the check, and the trimmed body must be a
        version of at most this many characters. */
    static constexpr std::size_t maximumReplyBytes = 256;
    static constexpr std::size_t maximumVersionLength = 32;

    UpdateChecker (const std::string& baseUrl, const std::string& productId, const std::string& localVersion,
                   const std::string& deviceId);
    virtual ~UpdateChecker();

    /** Sets remoteVersion to the version the server named ("0" when the check failed) and returns
        a Result. Never throws. */
    int checkForUpdate (std::string& remoteVersion);

    /** A check in progress gives up (and fails) once the flag is raised; see ServerConnector. */
    void setAbortFlag (const std::atomic<bool>* flag) noexcept;

    const std::string& getLastRemoteVersion() const noexcept { return lastReportedRemoteVersion; }
    void setLastRemoteVersion (const std::string& version) { lastReportedRemoteVersion = version; }

    /** Compares part by part; missing parts count as 0. */
    static bool isNewerVersion (const std::string& localVersion, const std::string& remoteVersion);
    /** The pieces between the dots, empty pieces included; a text without dots is one piece. */
    static std::vector<std::string> splitVersion (const std::string& version);
    /** Decimal, or hexadecimal after "0x"/"0X"; leading blanks skipped, trailing characters
        ignored. A part without digits or out of the int range counts as 0. */
    static int parseVersionPart (const std::string& part);
    /** The trimmed reply when it is a version (digits separated by single dots, bounded length). */
    static std::optional<std::string> acceptVersionReply (const std::string& body);

private:
    std::string path { "is_up_to_date.php" };
    std::string localVersion;
    std::string deviceId;
    std::unique_ptr<ServerConnector> connector;
    std::string lastReportedRemoteVersion { "0" };
    std::string productId;
};

/** An update checker for the configured update server, sending the device id kept in the user's
    preferences (a random id, created on first use). */
std::unique_ptr<UpdateChecker> createConfiguredUpdateChecker (const std::string& productId, const std::string& localVersion);

/** The address of the update server's download page ("update.php") with the product id, the
    operating system, the local and remote versions and the device id, every name and value
    percent-encoded (a name stands alone when its value is empty). The base address defaults to
    the configured update server. */
std::string createUpdateDownloadLink (const std::string& remoteVersion, const std::string& deviceId);
std::string createUpdateDownloadLink (const std::string& remoteVersion, const std::string& deviceId,
                                      const std::string& updateServerAddress);
} // namespace zuvo
