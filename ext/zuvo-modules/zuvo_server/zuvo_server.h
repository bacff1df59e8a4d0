/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               zuvo_server
  vendor:           korvane
  version:          1.0.3
  name:             zuvo server
  description:      The library's HTTPS transfers over libcurl (verified peers, https-only redirects,
                    bounded replies), the synchronous server connector, the update checker and the
                    update download link, and the preferences that name the maker's servers.
  dependencies:     juce_core zuvo_utilities
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <zuvo_utilities/zuvo_utilities.h>

#include "transfer/HttpTransfer.h"
#include "transfer/ServerAddresses.h"
#include "connector/ServerConnector.h"
#include "update/UpdateChecker.h"
