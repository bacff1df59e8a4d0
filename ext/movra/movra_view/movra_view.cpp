#include "movra_view.h"

#include "state/ViewStateTree.cpp"
#include "attachments/AttachmentHolder.cpp"
#include "links/TopLevelViewEndpoint.cpp"
#include "links/ViewLinkBase.cpp"
#include "components/TopLevelViewComponent.cpp"
#include "wrapper/ViewWrapper.cpp"
