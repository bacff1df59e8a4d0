#include "movra_view.h"

#include "attachments/SliderAttachmentAdapter.cpp"
#include "attachments/AttachmentHolder.cpp"
#include "links/TopLevelViewEndpoint.cpp"
#include "links/ViewLinkBase.cpp"
#include "components/TopLevelViewComponent.cpp"
#include "wrapper/ViewWrapper.cpp"
#include "developer/DeveloperViewComponent.cpp"
