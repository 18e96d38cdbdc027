#pragma once

// The part of start-up that needs widgets: the application object with a GUI platform,
// the progress window and message boxes, and the editor's road. It is built into the
// editor module, which the program loads only when there is a display.

// Makes the QApplication and runs the start-up sequence with the editor's side.
int RunTarnwickWithEditor(int &argc, char **argv);

// The module's entry, looked up by name when the program loads it.
extern "C" int TarnwickEditorMain(int *argc, char **argv);
