#include "MainProcessingModel.h"
