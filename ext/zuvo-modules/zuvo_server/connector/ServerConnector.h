#pragma once

#include <map>
#include <string>

#include "../transfer/HttpTransfer.h"

namespace zuvo
{
/** A small synchronous HTTPS client bound to one server: POST and GET of form parameters over
    one libcurl easy handle, each transfer limited to 3000 ms. A connector serves one thread at a
    time; a call blocks that thread until the transfer ends. */
class ServerConnector
{
public:
    using Response = HttpResponse;
    using Parameters = std::map<std::string, std::string>;

    static constexpr long timeoutMs = 3000;

    /** The base address is kept without a trailing slash. */
    explicit ServerConnector (std::string baseUrl);
    virtual ~ServerConnector();

    /** POSTs the encoded parameters as form data to base + "/" + path. Returns the HTTP status,
        or 0 when the transfer failed. */
    int post (const std::string& path, const Parameters& parameters, Response& response);
    /** GETs base + "/" + path + "?" + the encoded parameters. */
    int get (const std::string& path, const Parameters& parameters, Response& response);
    int get (const std::string& path, Response& response);

    /** key=value pairs in key order joined with "&"; keys and values are percent-encoded, so a
        value can never split or add a form field. */
    static std::string encodeParameters (const Parameters& parameters);

    /** Replies whose body is longer fail the transfer (default 1 MiB). */
    void setMaximumBodySize (std::size_t bytes) noexcept { maximumBodyBytes = bytes; }

    /** When set and raised, a transfer in progress is abandoned and fails (libcurl looks at the
        flag about once a second). The flag must outlive every call. */
    void setAbortFlag (const std::atomic<bool>* flag) noexcept { abortFlag = flag; }

    const std::string& getBaseUrl() const noexcept { return baseUrl; }

private:
    HttpTransferOptions makeOptions() const;

    std::string baseUrl;
    CURL* curlHandle = nullptr;
    std::size_t maximumBodyBytes = 1 << 20;
    const std::atomic<bool>* abortFlag = nullptr;
};
} // namespace zuvo
