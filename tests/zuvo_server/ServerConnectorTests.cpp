// The HTTPS transfer rules and the server connector, against servers of the tests' own on
// 127.0.0.1.
#include <gtest/gtest.h>

#include <zuvo_server/zuvo_server.h>

#include "LocalHttpServer.h"

namespace
{
using arvo::test::LocalHttpServer;

// Sets the body alone; the tests that expect 200 rely on the default status of a Reply.
LocalHttpServer::Reply ok (std::string body = "fine")
{
    LocalHttpServer::Reply reply;
    reply.body = std::move (body);
    return reply;
}
} // namespace

TEST (HttpTransfer, PercentEncodingKeepsOnlyUnreservedBytes)
{
    // Encoding goes byte by byte in upper-case hex, so the two UTF-8 bytes of the umlaut become
    // %C3%A4. A blank becomes %20 rather than a plus sign, and round brackets pass unchanged.
    const std::pair<std::string, std::string> cases[] = {
        { "a&b=c d", "a%26b%3Dc%20d" },
        { "K\xc3\xa4se", "K%C3%A4se" },
        { "(x)_-.~9", "(x)_-.~9" },
        { "/?#+%", "%2F%3F%23%2B%25" },
        { "", "" },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (zuvo::percentEncode (text), expected) << text;
}

TEST (HttpTransfer, OnlyHttpsOrLoopbackHttpIsPermitted)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://relay.invalid/ga/x", true },
        { "http://127.0.0.1:8080/x", true },
        { "http://relay.invalid/x", false },
        { "http://localhost:8080/x", false },
        { "http://127.0.0.2/x", false },
        { "ftp://127.0.0.1/x", false },
        { "file:///etc/passwd", false },
        { "not an address", false },
        { "", false },
    };

    for (const auto& [url, permitted] : cases)
        EXPECT_EQ (zuvo::isPermittedServerAddress (url), permitted) << url;
}

TEST (ServerConnector, PostSendsEscapedFormFieldsInKeyOrder)
{
    LocalHttpServer server ([] (const auto&) { return ok(); });
    zuvo::ServerConnector connector (server.url());
    zuvo::ServerConnector::Response response;

    // Handed over as b, a, umlaut, but expected in the body as a, b, umlaut: the order is by
    // bytes, and 0xC3 sorts after the ASCII letters. The & and = inside values must arrive
    // escaped, or they would split the form into other fields.
    const auto status = connector.post ("form.php", { { "b", "x&c=1" }, { "a", "two words" }, { "\xc3\xa4", "=" } }, response);

    EXPECT_EQ (status, 200);
    EXPECT_EQ (response.status, 200);
    EXPECT_EQ (response.body, "fine");
    EXPECT_FALSE (response.headers.empty());

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].target, "/form.php");
    EXPECT_EQ (requests[0].headers.at ("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ (requests[0].body, "a=two%20words&b=x%26c%3D1&%C3%A4=%3D");
}

TEST (ServerConnector, GetPutsTheFieldsIntoTheQuery)
{
    LocalHttpServer server ([] (const auto&) { return ok(); });
    // The slash added to the base must not show up twice: the path is still expected as /a.
    zuvo::ServerConnector connector (server.url() + "/");
    zuvo::ServerConnector::Response response;

    EXPECT_EQ (connector.get ("a", response), 200);
    EXPECT_EQ (connector.get ("b", { { "q", "1 2" } }, response), 200);

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].method, "GET");
    // Without fields the question mark is still sent, followed by an empty query.
    EXPECT_EQ (requests[0].target, "/a?");
    EXPECT_EQ (requests[1].target, "/b?q=1%202");
    EXPECT_TRUE (requests[1].body.empty());
}

TEST (ServerConnector, FailedTransfersAnswerZero)
{
    struct Case
    {
        const char* what;
        LocalHttpServer::Reply reply;
        int expected;
    };

    LocalHttpServer::Reply notFound;
    notFound.status = 404;
    LocalHttpServer::Reply garbage;
    garbage.raw = "this is not HTTP at all\r\n\r\n";
    LocalHttpServer::Reply hangUp;
    hangUp.hangUp = true;
    LocalHttpServer::Reply slow = ok();
    // Must stay longer than the connector's own time-out; if that were raised past 3.6 seconds,
    // this case would answer 200 instead of 0.
    slow.delayMs = 3600;
    // 2000 bytes against the limit of 1000 set in the loop below; the reply is otherwise a normal
    // one, so only its size can make it fail.
    const auto oversized = ok (std::string (2000, '1'));

    const Case cases[] = {
        { "404 is a status, not a failure", notFound, 404 },
        { "garbage", garbage, 0 },
        { "hang-up", hangUp, 0 },
        { "slower than the time-out", slow, 0 },
        { "body over the limit", oversized, 0 },
    };

    for (const auto& c : cases)
    {
        // Each case gets a new server and connector, so a hang-up or a late reply cannot spill
        // into the next case.
        LocalHttpServer server ([&c] (const auto&) { return c.reply; });
        zuvo::ServerConnector connector (server.url());
        connector.setMaximumBodySize (1000);
        zuvo::ServerConnector::Response response;
        EXPECT_EQ (connector.post ("p", { { "k", "v" } }, response), c.expected) << c.what;
    }

    // No server runs here, so the connection itself fails. The status in the response must be 0 as
    // well, not just the returned value.
    zuvo::ServerConnector down (LocalHttpServer::unusedUrl());
    zuvo::ServerConnector::Response response;
    EXPECT_EQ (down.post ("p", {}, response), 0);
    EXPECT_EQ (response.status, 0);
}

TEST (ServerConnector, RefusedAddressesAreNeverContacted)
{
    LocalHttpServer server ([] (const auto&) { return ok(); });
    const auto port = std::to_string (server.getPort());

    // Both bases carry the port of a running server, so a request that got out could be seen in
    // its list; with a dead port, the 0 alone would not tell a refusal from a failed connection.
    for (const auto& base : { "http://localhost:" + port, "ftp://127.0.0.1:" + port })
    {
        zuvo::ServerConnector connector (base);
        zuvo::ServerConnector::Response response;
        EXPECT_EQ (connector.get ("x", response), 0) << base;
    }

    EXPECT_TRUE (server.getRequests().empty());
}

TEST (ServerConnector, RedirectsAreNotFollowedToPlainHttp)
{
    LocalHttpServer target ([] (const auto&) { return ok(); });
    // The redirect points to a second live server, whose empty request list shows that the
    // Location was not followed.
    LocalHttpServer server ([&target] (const auto&)
    {
        LocalHttpServer::Reply reply;
        reply.status = 302;
        reply.headers.push_back ("Location: " + target.url ("elsewhere"));
        return reply;
    });

    CURL* handle = curl_easy_init();
    zuvo::HttpTransferOptions options;
    // Leaves room for redirects, so the 0 expected below comes from the plain HTTP target and not
    // from a limit on their number.
    options.maximumRedirects = 5;
    zuvo::HttpResponse response;

    EXPECT_EQ (zuvo::performHttpTransfer (handle, server.url ("start"), nullptr, options, response), 0);
    curl_easy_cleanup (handle);

    // The first server must have been asked once; otherwise the transfer would have failed before
    // it met the redirect.
    EXPECT_EQ (server.getRequests().size(), 1u);
    EXPECT_TRUE (target.getRequests().empty());
}
