#include "zuvo_dragables.h"

#include "dragables/Dragable.cpp"
#include "attachments/DragableAttachments.cpp"
