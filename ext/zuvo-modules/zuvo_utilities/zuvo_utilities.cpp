#include "zuvo_utilities.h"

#include "variant/Variant.cpp"
#include "serialization/Serializable.cpp"
#include "preferences/PreferencesManager.cpp"
