#pragma once

#include "execution/WorkObjects.h"
#include "model/Globals.h"
#include "settings/Config.h"
#include "ui/mainwindow/MainFormUnit.h"
#include "ui/widgets/PanelWidgets.h"

#include <QComboBox>
#include <QToolBar>
#include <QtTest>

// A job as the editor's tests need it: a command and the fields that matter.
inline TBatchJob Job(TJobCommand command, const QString &fileName = QString(),
                     const QString &instance = QString()) {
    TBatchJob j;
    j.Command = command;
    j.FileName = fileName;
    j.Instance = instance;
    j.Priority = QStringLiteral("Normal");
    j.Delay = QStringLiteral("0");
    return j;
}

// Fresh program state for one test: settings record, work objects and an instance list
// of the default entry and two named instances.
inline void ResetEditorState() {
    ResetGlobals();
    Config = TConfig();
    Config.DefaultWorkingDir = QStringLiteral("/home/u/VelloranData");
    QVERIFY(data_GetMem());
    InstancePaths << QStringLiteral("Velloran as last logged in=default")
                  << QStringLiteral("Prod=/reg/prod.reg")
                  << QStringLiteral("Sandbox=/reg/sandbox.reg");
    InstanceColors << QStringLiteral("Velloran as last logged in=clWhite")
                   << QStringLiteral("Prod=$000000FF") << QStringLiteral("Sandbox=clYellow");
}

// What a user's choice in a drop-down list does: the item becomes current and the
// list reports the choice (a program-made selection reports nothing).
inline void Pick(QComboBox *combo, const QString &text) {
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}
