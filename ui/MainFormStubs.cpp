#include "ui/MainFormUnit.h"

#include "model/Messages.h"

// Commands whose work lands with their own files; until then each only records its step.

void TTarnwickF::settings_schedulerClick() {
    TraceStep(QStringLiteral("settings_schedulerClick"));
}
