/*
 * Serves HTTP from one background thread on a loopback socket. The constructor opens the listener
 * before starting the thread, which accepts connections one after another; for each it reads a
 * request, asks the handler, records the request and sends the reply. The test's thread shares the
 * recorded requests with it under the mutex. The stopping flag ends both the accept loop and a
 * delayed reply.
 */
#include "LocalHttpServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace arvo::test
{
namespace
{
int openLoopbackListener (int& port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);

    if (fd < 0)
        throw std::runtime_error ("socket failed");

    const int yes = 1;
    ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads back which.
    address.sin_port = 0;

    // The caller has no descriptor to close yet if this throws, so it is closed here.
    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (fd, 16) != 0)
    {
        ::close (fd);
        throw std::runtime_error ("bind or listen failed");
    }

    socklen_t length = sizeof (address);
    ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
    port = ntohs (address.sin_port);
    return fd;
}

const char* reasonOf (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

void sendAll (int fd, const std::string& data)
{
    std::size_t sent = 0;

    while (sent < data.size())
    {
        // MSG_NOSIGNAL turns a write to a client that has gone into an error, where SIGPIPE would
        // end the test process. A send may take only part of the data, hence the loop.
        const auto n = ::send (fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);

        if (n <= 0)
            return;

        sent += static_cast<std::size_t> (n);
    }
}
} // namespace

LocalHttpServer::LocalHttpServer (Handler h)
    : handler (std::move (h))
{
    listener = openLoopbackListener (port);
    thread = std::thread ([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // Set before the join, which would otherwise never return. The listener is closed last because
    // the thread polls it until then.
    stopping = true;
    thread.join();
    ::close (listener);
}

std::string LocalHttpServer::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (port) + "/" + path;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::getRequests() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return requests;
}

bool LocalHttpServer::waitForRequests (std::size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (mutex);
    // The predicate is tested before waiting, so requests that came earlier count too.
    return arrived.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return requests.size() >= count; });
}

std::string LocalHttpServer::unusedUrl (const std::string& path)
{
    int port = 0;
    const int fd = openLoopbackListener (port);
    ::close (fd);
    return "http://127.0.0.1:" + std::to_string (port) + "/" + path;
}

void LocalHttpServer::serve()
{
    while (! stopping)
    {
        pollfd waiting { listener, POLLIN, 0 };

        // The 20 ms limit brings the loop back to the stopping flag when no client connects;
        // accept alone would block.
        if (::poll (&waiting, 1, 20) <= 0)
            continue;

        const int connection = ::accept (listener, nullptr, nullptr);

        if (connection < 0)
            continue;

        handleConnection (connection);
        ::close (connection);
    }
}

void LocalHttpServer::handleConnection (int connection)
{
    std::string data;
    std::size_t headerEnd = std::string::npos;
    std::size_t contentLength = 0;
    char buffer[4096];

    const auto readMore = [&]
    {
        // The two seconds apply to each read, not to the whole request.
        pollfd waiting { connection, POLLIN, 0 };

        if (::poll (&waiting, 1, 2000) <= 0)
            return false;

        const auto n = ::recv (connection, buffer, sizeof (buffer), 0);

        if (n <= 0)
            return false;

        data.append (buffer, static_cast<std::size_t> (n));
        return true;
    };

    // A client that leaves or stalls before the blank line reaches neither the handler nor the
    // record.
    while ((headerEnd = data.find ("\r\n\r\n")) == std::string::npos)
        if (! readMore())
            return;

    Request request;
    const auto head = data.substr (0, headerEnd);
    const auto firstLineEnd = head.find ("\r\n");
    const auto requestLine = head.substr (0, firstLineEnd);
    const auto firstSpace = requestLine.find (' ');
    const auto secondSpace = requestLine.find (' ', firstSpace + 1);
    request.method = requestLine.substr (0, firstSpace);
    // For "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so the target is the 4 characters from 4.
    request.target = requestLine.substr (firstSpace + 1, secondSpace - firstSpace - 1);

    for (auto start = firstLineEnd; start != std::string::npos && start < head.size();)
    {
        // start is at the line break ending the previous line; the 2 skips it.
        const auto lineStart = start + 2;
        const auto lineEnd = head.find ("\r\n", lineStart);
        const auto line = head.substr (lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
        const auto colon = line.find (':');

        if (colon != std::string::npos)
        {
            auto name = line.substr (0, colon);
            // Lower case makes lookups independent of the client's spelling. A repeated header
            // keeps its last value.
            std::transform (name.begin(), name.end(), name.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
            auto value = line.substr (colon + 1);
            value.erase (0, value.find_first_not_of (' '));
            request.headers[name] = value;
        }

        start = lineEnd;
    }

    if (const auto length = request.headers.find ("content-length"); length != request.headers.end())
        contentLength = std::stoul (length->second);

    // Part of the body may have come with the headers. With headerEnd 60 and a length of 10,
    // reading goes on until 74 bytes are there; a body cut short is still handled.
    while (data.size() < headerEnd + 4 + contentLength)
        if (! readMore())
            break;

    request.body = data.substr (headerEnd + 4, contentLength);

    // Called without the lock, so a handler may call getRequests(), which does not list this
    // request yet.
    const auto reply = handler (request);

    {
        const std::lock_guard<std::mutex> lock (mutex);
        requests.push_back (request);
    }
    arrived.notify_all();

    // Slept in 10 ms slices so that the destructor can cut the delay short; 25 ms takes three
    // slices.
    for (int waited = 0; waited < reply.delayMs && ! stopping; waited += 10)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    if (reply.hangUp)
        return;

    if (! reply.raw.empty())
    {
        sendAll (connection, reply.raw);
        return;
    }

    std::string out = "HTTP/1.1 " + std::to_string (reply.status) + " " + reasonOf (reply.status) + "\r\n";
    out += "Content-Length: " + std::to_string (reply.body.size()) + "\r\nConnection: close\r\n";

    for (const auto& header : reply.headers)
        out += header + "\r\n";

    out += "\r\n" + reply.body;
    sendAll (connection, out);
}
} // namespace arvo::test
