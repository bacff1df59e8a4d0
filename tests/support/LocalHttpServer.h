#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace arvo::test
{
/** A tiny HTTP/1.1 server on 127.0.0.1 and an ephemeral port, for tests of code that talks to
    the maker's servers. It serves one connection at a time, records every request and answers
    each with what the test's handler returns, then closes the connection. */
class LocalHttpServer
{
public:
    struct Request
    {
        std::string method;
        std::string target;
        /** Header names in lower case. */
        std::map<std::string, std::string> headers;
        std::string body;
    };

    struct Reply
    {
        int status = 200;
        std::string body;
        /** Further header lines without line ending, e.g. "Location: ...". */
        std::vector<std::string> headers;
        /** Waited before anything is sent. */
        int delayMs = 0;
        /** When not empty, sent instead of a well-formed reply. */
        std::string raw;
        /** Closes the connection without sending anything. */
        bool hangUp = false;
    };

    using Handler = std::function<Reply (const Request&)>;

    explicit LocalHttpServer (Handler handler);
    ~LocalHttpServer();

    int getPort() const noexcept { return port; }
    /** "http://127.0.0.1:<port>/" + path */
    std::string url (const std::string& path = {}) const;

    std::vector<Request> getRequests() const;
    /** Waits until at least count requests arrived; false after the time-out. */
    bool waitForRequests (std::size_t count, int timeoutMs) const;

    /** A loopback address where nothing listens (a port that was free a moment ago). */
    static std::string unusedUrl (const std::string& path = {});

private:
    void serve();
    void handleConnection (int connection);

    Handler handler;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::vector<Request> requests;
    std::thread thread;
};
} // namespace arvo::test
