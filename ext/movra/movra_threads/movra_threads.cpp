#include "movra_threads.h"
