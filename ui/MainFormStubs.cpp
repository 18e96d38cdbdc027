/*
 * Gives several menu and button handlers of TTarnwickF bodies that only pass their own handler
 * name to TraceStep, so a trace shows which command was chosen.
 */
#include "ui/MainFormUnit.h"

#include "model/Messages.h"

// Commands whose work lands with their own files; until then each only records its step.

void TTarnwickF::shortcut_editscenarioClick() {
    TraceStep(QStringLiteral("shortcut_editscenarioClick"));
}
void TTarnwickF::settings_configClick() {
    TraceStep(QStringLiteral("settings_configClick"));
}
void TTarnwickF::help_onlineClick() {
    TraceStep(QStringLiteral("help_onlineClick"));
}
void TTarnwickF::help_visitClick() {
    TraceStep(QStringLiteral("help_visitClick"));
}
void TTarnwickF::help_aboutClick() {
    TraceStep(QStringLiteral("help_aboutClick"));
}
// The three browse-button handlers, like the rest, leave the edited fields unchanged.
void TTarnwickF::edit_filenameButtonClick() {
    TraceStep(QStringLiteral("edit_filenameButtonClick"));
}
void TTarnwickF::edit_parameterButtonClick() {
    TraceStep(QStringLiteral("edit_parameterButtonClick"));
}
void TTarnwickF::edit_workingdirButtonClick() {
    TraceStep(QStringLiteral("edit_workingdirButtonClick"));
}
void TTarnwickF::button_editinstancesClick() {
    TraceStep(QStringLiteral("button_editinstancesClick"));
}
