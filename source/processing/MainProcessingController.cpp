#include "MainProcessingController.h"

MainProcessingController::MainProcessingController (const movra::ProcessingControllerContext<MainProcessingModel>& context)
    : model (context.model), wrapperType (context.wrapperType)
{
}
