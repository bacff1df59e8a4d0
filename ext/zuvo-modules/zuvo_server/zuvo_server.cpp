#include "zuvo_server.h"

#include "transfer/HttpTransfer.cpp"
#include "transfer/ServerAddresses.cpp"
#include "connector/ServerConnector.cpp"
#include "update/UpdateChecker.cpp"
