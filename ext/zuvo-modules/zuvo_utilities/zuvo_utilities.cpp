#include "zuvo_utilities.h"

#include "variant/Variant.cpp"
#include "variant/VarPrinting.cpp"
#include "random/SmoothedRandom.cpp"
#include "serialization/Serializable.cpp"
#include "preferences/PreferencesManager.cpp"
