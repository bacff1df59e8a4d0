/*
 * Runs one blocking HTTP exchange on a caller's libcurl easy handle. An address first has to pass
 * the scheme and host check; then the handle is reset, loaded with the options of this call and
 * performed, while libcurl feeds the callbacks that collect body and headers and poll the abort
 * flag. Failures are written to the standard error stream and come back as status 0. The percent
 * encoder here serves the code that builds form bodies and query strings.
 */
#include "HttpTransfer.h"

#include <iostream>
#include <memory>

namespace zuvo
{
namespace
{
/** libcurl's global state, set up once when the library is loaded (before any handle exists)
    and torn down when it is unloaded. */
struct CurlGlobalState
{
    CurlGlobalState() { curl_global_init (CURL_GLOBAL_ALL); }
    ~CurlGlobalState() { curl_global_cleanup(); }
};

const CurlGlobalState curlGlobalState;

// Pairs the target string with its limit, because libcurl hands a write callback a single user
// pointer.
struct BodySink
{
    std::string* body;
    std::size_t limit;
};

size_t appendBody (char* data, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<BodySink*> (user);
    const auto bytes = size * count;

    // Returning less than was offered makes libcurl fail the transfer.
    if (sink.body->size() + bytes > sink.limit)
        return 0;

    // Exactly limit bytes still pass: with a limit of 10 and 8 bytes held, a chunk of 2 is
    // appended and a chunk of 3 fails the transfer.
    sink.body->append (data, bytes);
    return bytes;
}

size_t appendHeader (char* data, size_t size, size_t count, void* user)
{
    const auto bytes = size * count;
    static_cast<std::vector<std::string>*> (user)->emplace_back (data, bytes);
    // Reporting the full count tells libcurl the line was taken; any other number would end the
    // transfer.
    return bytes;
}

int checkAbort (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* flag = static_cast<const std::atomic<bool>*> (user);
    // A non-zero result makes libcurl stop with an error, which performHttpTransfer turns into
    // status 0.
    return flag != nullptr && flag->load() ? 1 : 0;
}

void reportError (const char* reason)
{
    std::cerr << "Error: " << reason << std::endl;
}

bool isUnreservedByte (unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || c == '_' || c == '-' || c == '.' || c == '~' || c == '(' || c == ')';
}
} // namespace

std::string percentEncode (std::string_view text)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve (text.size());

    for (const auto ch : text)
    {
        // Where char is signed, a byte above 0x7f would be negative and the shift below would
        // index outside the digit table.
        const auto c = static_cast<unsigned char> (ch);

        if (isUnreservedByte (c))
        {
            encoded += static_cast<char> (c);
        }
        else
        {
            encoded += '%';
            // The high half comes first: byte 0xC3 gives digits 12 and 3, so "%C3".
            encoded += hexDigits[c >> 4];
            encoded += hexDigits[c & 0x0f];
        }
    }

    return encoded;
}

bool isPermittedServerAddress (const std::string& url)
{
    const std::unique_ptr<CURLU, decltype (&curl_url_cleanup)> parsed (curl_url(), &curl_url_cleanup);

    // Without flags libcurl does not guess a missing scheme, so a bare host name is refused here.
    if (parsed == nullptr || curl_url_set (parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;

    const auto part = [&parsed] (CURLUPart which)
    {
        char* text = nullptr;
        std::string result;

        if (curl_url_get (parsed.get(), which, &text, 0) == CURLUE_OK && text != nullptr)
            result = text;

        // curl_url_get allocates the text, so it is released after the copy; curl_free accepts the
        // null left by a failed lookup.
        curl_free (text);
        return result;
    };

    const auto scheme = part (CURLUPART_SCHEME);
    // The host is compared as text, so plain http to the name "localhost" is refused.
    return scheme == "https" || (scheme == "http" && part (CURLUPART_HOST) == "127.0.0.1");
}

int performHttpTransfer (CURL* handle, const std::string& url, const std::string* postBody,
                         const HttpTransferOptions& options, HttpResponse& response)
{
    if (handle == nullptr)
    {
        reportError (curl_easy_strerror (CURLE_FAILED_INIT));
        return 0;
    }

    if (! isPermittedServerAddress (url))
    {
        reportError ("refusing an address that is neither https nor a server on 127.0.0.1");
        return 0;
    }

    // Nothing of an earlier call's options may leak into this one (a body pointer in particular).
    curl_easy_reset (handle);

    // The handle keeps a pointer to this local, which therefore has to live until
    // curl_easy_perform returns.
    BodySink sink { &response.body, options.maximumBodyBytes };

    curl_easy_setopt (handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt (handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // A proxy from the environment must not see traffic meant for this machine.
    curl_easy_setopt (handle, CURLOPT_NOPROXY, "127.0.0.1");
    // libcurl must not raise signals inside a host process (time-outs would use SIGALRM).
    curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (handle, CURLOPT_HEADER, 0L);
    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt (handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt (handle, CURLOPT_HEADERFUNCTION, &appendHeader);
    curl_easy_setopt (handle, CURLOPT_HEADERDATA, &response.headers);

    if (options.connectTimeoutMs > 0)
        curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);

    if (options.totalTimeoutMs > 0)
        curl_easy_setopt (handle, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);

    if (options.maximumRedirects > 0)
    {
        // libcurl follows no redirect unless told to, so with maximumRedirects at 0 the 3xx status
        // itself is returned.
        curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt (handle, CURLOPT_MAXREDIRS, options.maximumRedirects);
    }

    if (options.abortFlag != nullptr)
    {
        // libcurl calls the progress callback only when its progress meter is switched on this
        // way.
        curl_easy_setopt (handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt (handle, CURLOPT_XFERINFOFUNCTION, &checkAbort);
        curl_easy_setopt (handle, CURLOPT_XFERINFODATA, options.abortFlag);
    }

    if (postBody != nullptr)
    {
        curl_easy_setopt (handle, CURLOPT_POST, 1L);
        // The explicit size keeps libcurl from measuring the body up to its first zero byte.
        curl_easy_setopt (handle, CURLOPT_POSTFIELDSIZE, static_cast<long> (postBody->size()));
        // libcurl does not copy this buffer, so postBody must stay unchanged until the transfer
        // ends.
        curl_easy_setopt (handle, CURLOPT_POSTFIELDS, postBody->c_str());
    }
    else
    {
        curl_easy_setopt (handle, CURLOPT_HTTPGET, 1L);
    }

    const auto result = curl_easy_perform (handle);

    // An HTTP error such as 404 is still CURLE_OK and returns its status; this branch is for
    // transfers that broke off, which may leave part of a body in response.
    if (result != CURLE_OK)
    {
        reportError (curl_easy_strerror (result));
        return 0;
    }

    long status = 0;
    curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int> (status);
    return response.status;
}
} // namespace zuvo
