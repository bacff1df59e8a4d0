/*
 * Turns form parameters into requests to one server and runs them through performHttpTransfer on a
 * libcurl easy handle that the connector owns from construction to destruction. POST and GET share
 * the parameter encoding and take their options afresh for each call, so a changed body limit or
 * abort flag applies from the next request on.
 */
#include "ServerConnector.h"

namespace zuvo
{
ServerConnector::ServerConnector (std::string url)
    : baseUrl (std::move (url)),
      curlHandle (curl_easy_init())
{
    // post and get insert their own slash before the path, so one kept here would be doubled.
    while (! baseUrl.empty() && baseUrl.back() == '/')
        baseUrl.pop_back();
}

ServerConnector::~ServerConnector()
{
    if (curlHandle != nullptr)
        curl_easy_cleanup (curlHandle);
}

std::string ServerConnector::encodeParameters (const Parameters& parameters)
{
    std::string encoded;

    for (const auto& [key, value] : parameters)
    {
        if (! encoded.empty())
            encoded += '&';

        encoded += percentEncode (key) + "=" + percentEncode (value);
    }

    return encoded;
}

HttpTransferOptions ServerConnector::makeOptions() const
{
    HttpTransferOptions options;
    options.totalTimeoutMs = timeoutMs;
    options.maximumBodyBytes = maximumBodyBytes;
    options.abortFlag = abortFlag;
    return options;
}

int ServerConnector::post (const std::string& path, const Parameters& parameters, Response& response)
{
    const auto body = encodeParameters (parameters);
    return performHttpTransfer (curlHandle, baseUrl + "/" + path, &body, makeOptions(), response);
}

int ServerConnector::get (const std::string& path, const Parameters& parameters, Response& response)
{
    // An empty parameter map leaves a bare "?" at the end of the address.
    return performHttpTransfer (curlHandle, baseUrl + "/" + path + "?" + encodeParameters (parameters), nullptr,
                                makeOptions(), response);
}

int ServerConnector::get (const std::string& path, Response& response)
{
    return get (path, {}, response);
}
} // namespace zuvo
