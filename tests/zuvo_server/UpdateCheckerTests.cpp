// The update check against an update server of the test's own, the version comparison, the
// download link and the device id.
#include <gtest/gtest.h>

#include <zuvo_server/zuvo_server.h>

#include "../zuvo_utilities/TemporaryHome.h"
#include "LocalHttpServer.h"

namespace
{
using arvo::test::LocalHttpServer;

// One served reply and what checkForUpdate must make of it. The results used in these tests are 1
// for a newer version, 2 for a newer one already reported, 3 for one that is not newer and 0 for a
// failed check.
struct ReplyCase
{
    const char* what;
    int status;
    std::string body;
    int expectedResult;
    std::string expectedVersion;
};
} // namespace

TEST (UpdateChecker, ResultsForATableOfReplies)
{
    // Replies are judged more strictly than isNewerVersion judges its arguments: a hexadecimal
    // part fails the check here but compares as a number there. The reply with 400 blanks would
    // trim to a valid 1.0.4, so its size is what refuses it. In the last case the part 99999999999
    // counts as 0, so 1.0 is compared with 1.0.3 and gives 3, while the version is still handed
    // back as served.
    const ReplyCase cases[] = {
        { "newer", 200, "1.0.4", 1, "1.0.4" },
        { "newer, blanks and line end trimmed", 200, " 1.0.10\r\n", 1, "1.0.10" },
        { "a version without dots is one part", 200, "2", 1, "2" },
        { "the same", 200, "1.0.3", 3, "1.0.3" },
        { "older", 200, "1.0.2", 3, "1.0.2" },
        { "fewer parts, equal", 200, "1.0", 3, "1.0" },
        { "HTML error page", 200, "<html><body><h1>502 Bad Gateway</h1></body></html>", 0, "0" },
        { "hexadecimal part", 200, "1.0x10", 0, "0" },
        { "empty part", 200, "1..4", 0, "0" },
        { "trailing dot", 200, "1.0.4.", 0, "0" },
        { "empty body", 200, "", 0, "0" },
        { "sign", 200, "-1.0", 0, "0" },
        { "overlong version", 200, std::string (40, '9'), 0, "0" },
        { "body over the limit", 200, "1.0.4" + std::string (400, ' '), 0, "0" },
        { "not found", 404, "1.0.4", 0, "0" },
        { "server error", 500, "", 0, "0" },
        { "a part beyond the int range counts as 0", 200, "1.99999999999", 3, "1.99999999999" },
    };

    for (const auto& c : cases)
    {
        LocalHttpServer server ([&c] (const auto&)
        {
            LocalHttpServer::Reply reply;
            reply.status = c.status;
            reply.body = c.body;
            return reply;
        });

        // A new checker for each case, because a checker remembers the version it last reported
        // and would answer 2 for a repeated one.
        zuvo::UpdateChecker checker (server.url(), "20", "1.0.3", "device");
        // Starts with a text no case expects, so a failed check must be seen to overwrite it with
        // 0.
        std::string remote = "untouched";
        EXPECT_EQ (checker.checkForUpdate (remote), c.expectedResult) << c.what;
        EXPECT_EQ (remote, c.expectedVersion) << c.what;
    }
}

TEST (UpdateChecker, ANewVersionIsReportedAsNewOnlyOnce)
{
    std::string served = "1.0.4";
    // Captures served by reference, so the assignment further down changes what the running server
    // answers.
    LocalHttpServer server ([&served] (const auto&)
    {
        LocalHttpServer::Reply reply;
        reply.body = served;
        return reply;
    });

    zuvo::UpdateChecker checker (server.url(), "20", "1.0.3", "a&b c");
    std::string remote;

    EXPECT_EQ (checker.checkForUpdate (remote), 1);
    // The same 1.0.4 again gives 2, since this checker has already reported it. A different newer
    // version, 1.1, gives 1 again.
    EXPECT_EQ (checker.checkForUpdate (remote), 2);
    EXPECT_EQ (checker.getLastRemoteVersion(), "1.0.4");

    served = "1.1";
    EXPECT_EQ (checker.checkForUpdate (remote), 1);
    EXPECT_EQ (remote, "1.1");

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 3u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].target, "/is_up_to_date.php");
    // The fields stand in key order, and the device id a&b c is escaped so that its & does not
    // start another field.
    EXPECT_EQ (requests[0].body, "device_id=a%26b%20c&local_version=1.0.3&product_id=20");
}

TEST (UpdateChecker, UnreachableServerFailsTheCheck)
{
    zuvo::UpdateChecker checker (LocalHttpServer::unusedUrl(), "20", "1.0.3", "device");
    std::string remote;
    EXPECT_EQ (checker.checkForUpdate (remote), 0);
    // Failure writes 0 rather than leaving the string empty, and the remembered version reads 0
    // too.
    EXPECT_EQ (remote, "0");
    EXPECT_EQ (checker.getLastRemoteVersion(), "0");
}

TEST (UpdateChecker, VersionComparison)
{
    struct Case
    {
        const char* local;
        const char* remote;
        bool newer;
    };
    // Parts are compared as numbers from the left, and the first difference decides: 10 beats 3,
    // and 2 beats 1.9.9 at once. Missing parts count as 0, so 1.0 equals 1.0.0. In 1.0x10 the
    // second part is hexadecimal 16, which is more than 15.
    const Case cases[] = {
        { "1.0.3", "1.0.10", true },  { "1.0.3", "1.0.3", false }, { "1.0", "1.0.0", false },
        { "1.0.3", "2", true },       { "2", "1.9.9", false },     { "1.15", "1.0x10", true },
        { "1.0.3", "1.0.3.1", true }, { "1.0.3", "", false },      { "1.0.3", "junk", false },
        { "1.0.3", "1.0.4\n", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (zuvo::UpdateChecker::isNewerVersion (c.local, c.remote), c.newer) << c.local << " vs " << c.remote;

    using Parts = std::vector<std::string>;
    // Empty parts are kept, also at the end, so 1..2 has three parts and not two.
    EXPECT_EQ (zuvo::UpdateChecker::splitVersion ("1..2"), (Parts { "1", "", "2" }));
    EXPECT_EQ (zuvo::UpdateChecker::splitVersion ("3."), (Parts { "3", "" }));
    EXPECT_EQ (zuvo::UpdateChecker::splitVersion ("7"), (Parts { "7" }));
    // A number too large for an int gives 0 instead of being cut to the largest int.
    EXPECT_EQ (zuvo::UpdateChecker::parseVersionPart ("99999999999"), 0);
    // The prefix may be in upper case: 1 * 16 + 15 = 31.
    EXPECT_EQ (zuvo::UpdateChecker::parseVersionPart ("0X1f"), 31);
}

TEST (UpdateDownloadLink, NamesAndValuesAreEscapedAndEmptyValuesStandAlone)
{
    // The system name differs between machines, so the expected link is put together at run time.
    const auto os = zuvo::percentEncode (juce::SystemStats::getOperatingSystemName().toStdString());

    // The product id and the local version are not passed in, so these expected texts must change
    // whenever the built-in values do. The base has a final slash here and none in the next call;
    // both must give a single slash before update.php.
    EXPECT_EQ (zuvo::createUpdateDownloadLink ("1.0.4", "id&x", "https://updates.invalid/"),
               "https://updates.invalid/update.php?product_id=20&os=" + os
                   + "&64bit=true&local_version=1.0.3&remote_version=1.0.4&device_id=id%26x");
    // An empty remote version leaves the bare name, without an equals sign.
    EXPECT_EQ (zuvo::createUpdateDownloadLink ("", "d", "https://updates.invalid"),
               "https://updates.invalid/update.php?product_id=20&os=" + os
                   + "&64bit=true&local_version=1.0.3&remote_version&device_id=d");
}

TEST (ServerAddresses, PreferencesReplaceTheDefaultsAndTheDeviceIdIsKept)
{
    arvo::test::TemporaryHome::get();
    auto& preferences = *zuvo::PreferencesManager::getInstance();
    preferences.initialise ("com.korvane.servertests");
    // The first initialise settles which file is used, so it can be deleted; the second starts
    // again without it. Values left by an earlier run would otherwise hide the defaults checked
    // next.
    preferences.getFile().deleteFile();
    preferences.initialise ("com.korvane.servertests");

    EXPECT_EQ (zuvo::ServerAddresses::getRelayAddress(), zuvo::ServerAddresses::defaultRelayAddress);
    EXPECT_EQ (zuvo::ServerAddresses::getUpdateServerAddress(), zuvo::ServerAddresses::defaultUpdateServerAddress);

    preferences.setValue (zuvo::ServerAddresses::relayPreferenceKey, "http://127.0.0.1:9/relay");
    // The two addresses are brought into opposite forms: the relay address gains a final slash,
    // while the update server address loses all of its own, here two.
    preferences.setValue (zuvo::ServerAddresses::updateServerPreferenceKey, "http://127.0.0.1:9/updates//");
    EXPECT_EQ (zuvo::ServerAddresses::getRelayAddress(), "http://127.0.0.1:9/relay/");
    EXPECT_EQ (zuvo::ServerAddresses::getUpdateServerAddress(), "http://127.0.0.1:9/updates");

    const auto id = zuvo::ServerAddresses::getOrCreateUpdateDeviceId();
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef"));
    // A second call must return the stored id, not make a new one.
    EXPECT_EQ (zuvo::ServerAddresses::getOrCreateUpdateDeviceId(), id);

    // The id must still be found under its key after the preferences are initialised again.
    preferences.initialise ("com.korvane.servertests");
    EXPECT_EQ (preferences.getValue (zuvo::ServerAddresses::updateDeviceIdPreferenceKey), id);

    // The configured checker asks the configured server and sends the kept id.
    LocalHttpServer server ([] (const auto&)
    {
        LocalHttpServer::Reply reply;
        reply.body = "1.0.3";
        return reply;
    });
    // Set only now because the address is known once the server is up. The served version equals
    // the local 1.0.3, hence the result 3.
    preferences.setValue (zuvo::ServerAddresses::updateServerPreferenceKey, server.url());
    std::string remote;
    EXPECT_EQ (zuvo::createConfiguredUpdateChecker ("20", "1.0.3")->checkForUpdate (remote), 3);
    ASSERT_EQ (server.getRequests().size(), 1u);
    EXPECT_EQ (server.getRequests()[0].body, "device_id=" + id.toStdString() + "&local_version=1.0.3&product_id=20");
    preferences.getFile().deleteFile();
}
