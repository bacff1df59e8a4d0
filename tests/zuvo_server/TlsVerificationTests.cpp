// Peer verification stays on: a TLS server of the test's own on 127.0.0.1 with a self-signed
// certificate (made by the openssl tool) is refused, while the same server answers a client that
// skips verification, which shows the refusal is the certificate's and not a dead server's.
#include <gtest/gtest.h>

#include <zuvo_server/zuvo_server.h>

#include "LocalHttpServer.h"

namespace
{
int portOf (const std::string& url)
{
    return juce::String (url).fromLastOccurrenceOf (":", false, false).getIntValue();
}

bool run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start (command, 0) && process.waitForProcessToFinish (60000) && process.getExitCode() == 0;
}

/** Whether the server answers at all, with verification off in this test-only client. */
bool answersWithoutVerification (const std::string& url)
{
    CURL* handle = curl_easy_init();
    curl_easy_setopt (handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt (handle, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt (handle, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt (handle, CURLOPT_NOPROXY, "127.0.0.1");
    curl_easy_setopt (handle, CURLOPT_TIMEOUT_MS, 2000L);
    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, +[] (char*, size_t size, size_t count, void*) { return size * count; });
    const auto result = curl_easy_perform (handle);
    curl_easy_cleanup (handle);
    return result == CURLE_OK;
}
} // namespace

TEST (HttpTransfer, SelfSignedServerIsRefused)
{
    const juce::File openssl ("/usr/bin/openssl");

    if (! openssl.existsAsFile())
        GTEST_SKIP() << "the openssl tool is not installed";

    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto key = folder.getFile().getChildFile ("key.pem").getFullPathName();
    const auto certificate = folder.getFile().getChildFile ("cert.pem").getFullPathName();

    ASSERT_TRUE (run ({ openssl.getFullPathName(), "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                        "-out", certificate, "-days", "1", "-subj", "/CN=127.0.0.1" }));

    const auto port = portOf (arvo::test::LocalHttpServer::unusedUrl());
    const auto url = "https://127.0.0.1:" + std::to_string (port) + "/";

    juce::ChildProcess server;
    ASSERT_TRUE (server.start ({ openssl.getFullPathName(), "s_server", "-accept", "127.0.0.1:" + juce::String (port),
                                 "-cert", certificate, "-key", key, "-www", "-quiet" },
                               0));

    bool up = false;

    for (int attempt = 0; attempt < 100 && ! up; ++attempt)
    {
        up = answersWithoutVerification (url);

        if (! up)
            juce::Thread::sleep (50);
    }

    ASSERT_TRUE (up) << "the local TLS server did not come up";

    CURL* handle = curl_easy_init();
    zuvo::HttpResponse response;
    EXPECT_EQ (zuvo::performHttpTransfer (handle, url, nullptr, {}, response), 0);
    curl_easy_cleanup (handle);

    zuvo::UpdateChecker checker ("https://127.0.0.1:" + std::to_string (port), "20", "1.0.3", "d");
    std::string remote;
    EXPECT_EQ (checker.checkForUpdate (remote), 0);

    server.kill();
    folder.getFile().deleteRecursively();
}
