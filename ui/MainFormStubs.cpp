#include "ui/MainFormUnit.h"

#include "model/Messages.h"

// Commands whose work lands with their own files; until then each only records its step.

void TTarnwickF::file_newClick() { TraceStep(QStringLiteral("file_newClick")); }
void TTarnwickF::file_openClick() { TraceStep(QStringLiteral("file_openClick")); }
void TTarnwickF::file_saveClick() { TraceStep(QStringLiteral("file_saveClick")); }
void TTarnwickF::file_saveasClick() { TraceStep(QStringLiteral("file_saveasClick")); }
void TTarnwickF::file_savedesktopClick() { TraceStep(QStringLiteral("file_savedesktopClick")); }
void TTarnwickF::file_executeClick() { TraceStep(QStringLiteral("file_executeClick")); }
void TTarnwickF::edit_newjobClick() { TraceStep(QStringLiteral("edit_newjobClick")); }
void TTarnwickF::button_remarkClick() { TraceStep(QStringLiteral("button_remarkClick")); }
void TTarnwickF::edit_startitemClick() { TraceStep(QStringLiteral("edit_startitemClick")); }
void TTarnwickF::edit_pasteClick() { TraceStep(QStringLiteral("edit_pasteClick")); }
void TTarnwickF::edit_deleteClick() { TraceStep(QStringLiteral("edit_deleteClick")); }
void TTarnwickF::edit_deleteallClick() { TraceStep(QStringLiteral("edit_deleteallClick")); }
void TTarnwickF::shortcut_selectallClick() { TraceStep(QStringLiteral("shortcut_selectallClick")); }
void TTarnwickF::shortcut_editscenarioClick() { TraceStep(QStringLiteral("shortcut_editscenarioClick")); }
void TTarnwickF::settings_configClick() { TraceStep(QStringLiteral("settings_configClick")); }
void TTarnwickF::help_onlineClick() { TraceStep(QStringLiteral("help_onlineClick")); }
void TTarnwickF::help_visitClick() { TraceStep(QStringLiteral("help_visitClick")); }
void TTarnwickF::help_aboutClick() { TraceStep(QStringLiteral("help_aboutClick")); }
void TTarnwickF::edit_filenameButtonClick() { TraceStep(QStringLiteral("edit_filenameButtonClick")); }
void TTarnwickF::edit_parameterButtonClick() { TraceStep(QStringLiteral("edit_parameterButtonClick")); }
void TTarnwickF::edit_workingdirButtonClick() { TraceStep(QStringLiteral("edit_workingdirButtonClick")); }
void TTarnwickF::button_editinstancesClick() { TraceStep(QStringLiteral("button_editinstancesClick")); }
void TTarnwickF::f1FileHistorySelect(const QString &) { TraceStep(QStringLiteral("f1FileHistorySelect")); }
void TTarnwickF::edit_cutClick(QObject *) { TraceStep(QStringLiteral("edit_cutClick")); }
void TTarnwickF::shortcut_updownClick(QObject *) { TraceStep(QStringLiteral("shortcut_updownClick")); }
