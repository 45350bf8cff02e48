// What the image layer registers with the frame: its commands' rows of the command table and the
// steps the frame runs at fixed points of the life cycle and of every host command.
#include "frame/command_functions.h"
#include "frame/command_table.h"
#include "frame/database_utilities.h"
#include "frame/image_layer_calls.h"
#include "image/colour_workflows.h"
#include "image/definition_services.h"
#include "image/detach_command.h"
#include "image/drawing_startup.h"
#include "image/draw_callbacks.h"
#include "image/image_attachment.h"
#include "image/image_edit_response.h"
#include "image/image_files.h"
#include "image/import_export.h"
#include "image/ism_state.h"
#include "image/jactive_command.h"
#include "image/modified_image_save.h"
#include "image/pdf_builder.h"
#include "image/pdf_import.h"
#include "image/reduced_originals.h"
#include "image/release_startup.h"
#include "image/tiff_conversion.h"
#include "image/unembed_image.h"

namespace {

// Initialising this constant is what makes the call, so the commands are registered during static
// initialisation and nothing needs to read the value. JINACTIVE and JACTIVE run the same functions
// as the release and activate steps below, so a change to either function affects both the typed
// command and the frame's own calls.
[[maybe_unused]] const bool kCommandsRegistered = RegisterCommandFunctions({
    {L"JINACTIVE", ModalCommand<ReleaseAllImages>},
    {L"JACTIVE", ModalCommand<CmdJACTIVE>},
    {L"JATTACH", ModalCommand<CmdJATTACH>},
    {L"JFILTER", ModalCommand<CmdJFILTER>},
    {L"JSEPARATE", ModalCommand<CmdJSEPARATE>},
    {L"JREDUCE", ModalCommand<CmdJREDUCE>},
    {L"JBITONAL", ModalCommand<CmdJBITONAL>},
    {L"JDETACH", ModalCommand<CmdJDETACH>},
    {L"JPDFATTACH", ModalCommand<CmdJPDFATTACH>},
    {L"JPDFSAVE", ModalCommand<CmdJPDFSAVE>},
    {L"JIMPORT", ModalCommand<CmdJIMPORT>},
    {L"JREFERENCE", ModalCommand<CmdJREFERENCE>},
    {L"JEXPORT", ModalCommand<CmdJEXPORT>},
    {L"JUNEMBED", ModalCommand<CmdJUNEMBED>},
    {L"JUNEMBEDALL", ModalCommand<CmdJUNEMBEDALL>},
});

// Registered in the same way as the commands. Functions that already fit a step are passed
// directly; the lambdas fix an argument, such as the 1 for drawing startup, or return a constant 1
// after calls whose own outcome is not passed on.
[[maybe_unused]] const bool kStepsRegistered = RegisterImageLayerSteps({
    {ImageLayerStep::kReleaseAllImages, ReleaseAllImages},
    {ImageLayerStep::kStartDrawing, [] { return InitDrawingRasterState(1); }},
    {ImageLayerStep::kDraftImageQuality, [] { return IsmSetImageQuality(1); }},
    {ImageLayerStep::kCheckMissingImageFiles, IsmCheckMissingImageFiles},
    {ImageLayerStep::kConvertImagesToTiff, IsmConvertImagesToTiff},
    {ImageLayerStep::kFreeDrawBuffer, [] { IsmFreeDrawBuffer(); return 1; }},
    {ImageLayerStep::kRecordLastEntity, [] { RecordLastEntity(); return 1; }},
    {ImageLayerStep::kReleaseIfPending, [] { ReleaseIfPendingAtCommandEnd(); return 1; }},
    {ImageLayerStep::kClearPendingRelease, [] { ClearReleaseAtCommandEnd(); return 1; }},
    {ImageLayerStep::kConvertAfterCommand, [] { IsmConvertAfterCommand(); return 1; }},
    {ImageLayerStep::kActiveImageLoaded, IsmImageDefIsLoaded},
    {ImageLayerStep::kActivateImage, CmdJACTIVE},
    {ImageLayerStep::kForgetClosingDrawing, [] {
       // Both calls look up the working database when the step runs, not when it is registered.
       // The closing drawing must therefore still be the working one at that moment, or the
       // records of another drawing would be dropped and its own kept.
       IsmForgetReducedOriginals(WorkingDatabase());
       IsmForgetDrawingFileWrites(WorkingDatabase());
       // The step reports 1 whatever the two calls found to forget.
       return 1;
     }},
});

}  // namespace
