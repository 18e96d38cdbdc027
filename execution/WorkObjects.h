#pragma once

class TClipboardAccess;
// The clipboard accessor of the Text to Clipboard jobs; created last by data_GetMem.
extern TClipboardAccess *ClipboardAccess;

// Creates the program-wide work objects of the execution layer (the copy engine and
// the clipboard accessor) and clears the settings record's batch flags. True.
bool data_GetMem();
// Frees them; safe to call twice.
void data_FreeMem();
