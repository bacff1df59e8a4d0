#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

namespace zuvo
{
/** What one HTTP transfer brought back. */
struct HttpResponse
{
    /** HTTP status of the last response, 0 until one arrives. */
    int status = 0;
    /** Every response header line as libcurl delivers it (line ending included), in order. */
    std::vector<std::string> headers;
    /** The response body, appended as it arrives. */
    std::string body;
};

struct HttpTransferOptions
{
    /** 0 leaves libcurl's default. */
    long connectTimeoutMs = 0;
    /** Time-out of the whole transfer; 0 means none. */
    long totalTimeoutMs = 0;
    /** 0: a redirect is returned as it is, not followed. Redirects go to https addresses only. */
    long maximumRedirects = 0;
    /** A reply body longer than this fails the transfer: replies come from outside. */
    std::size_t maximumBodyBytes = 1 << 20;
    /** When set and raised during the transfer, the transfer is abandoned (and fails). */
    const std::atomic<bool>* abortFlag = nullptr;
};

/** Percent-encodes the bytes of a UTF-8 text: ASCII letters, digits and _ - . ~ ( ) stay, every
    other byte becomes "%" and two upper-case hexadecimal digits. */
std::string percentEncode (std::string_view text);

/** True for the addresses the library talks to: https, or plain http to 127.0.0.1 (a server on
    this machine, which is what the tests run). Anything else is refused before a byte is sent. */
bool isPermittedServerAddress (const std::string& url);

/** One GET (postBody null) or POST (the body as form data) on the handle, always with peer and
    host verification on. Returns the HTTP status, or 0 when the transfer failed, after writing
    "Error: " and the reason to the standard error stream. The calling thread blocks until the
    transfer ends. A null handle fails at once. */
int performHttpTransfer (CURL* handle, const std::string& url, const std::string* postBody,
                         const HttpTransferOptions& options, HttpResponse& response);
} // namespace zuvo
