#include "zuvo_processing.h"

#include "controllers/ProcessingController.cpp"
