/*
 * Creates and frees the execution layer's program-wide copy engine and clipboard accessor.
 * data_GetMem must run before any job uses them, and data_FreeMem after the last.
 */
#include "execution/WorkObjects.h"

#include "execution/CopyUnit.h"
#include "model/Globals.h"
#include "model/Messages.h"
#include "platform/Clipboard.h"
#include "settings/Config.h"

TClipboardAccess *ClipboardAccess = nullptr;

bool data_GetMem() {
    TraceStep(QStringLiteral("data_GetMem"));
    FileCopier = new TFileCopy;
    Config.Modified = false;
    Config.Filling = false;
    ClipboardAccess = new TClipboardAccess;
    return true;
}

void data_FreeMem() {
    delete FileCopier;
    // Nulling each pointer makes a second call delete nullptr, which does nothing.
    FileCopier = nullptr;
    delete ClipboardAccess;
    ClipboardAccess = nullptr;
}
