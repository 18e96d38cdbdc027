/*
 * Holds the job panel's browse buttons and the Edit Scenario command. Each browse function opens a
 * file or folder chooser through ChooseFile. It picks a start folder from the panel's current
 * text, falling back to the default working directory and then to DataDir, and writes the choice
 * back into a panel field. What it does is decided by the command name shown on the panel,
 * compared as text with CommandName. Edit Scenario starts the companion executable once per Run
 * Velloran job.
 */
#include "ui/mainwindow/ScenarioCommands.h"

#include "execution/Launcher.h"
#include "instances/InstanceList.h"
#include "model/Globals.h"
#include "model/Helpers.h"
#include "model/Messages.h"
#include "model/Placeholders.h"
#include "platform/FileDialog.h"
#include "settings/Config.h"
#include "settings/VelloranCommandLine.h"

#include <QFileInfo>
#include <QLineEdit>

namespace {

// Returns the first candidate that IsExistingFolder accepts, in the order given, and DataDir when
// none is accepted.
QString firstExistingFolder(std::initializer_list<QString> candidates) {
    for (const QString &c : candidates)
        if (IsExistingFolder(c))
            return c;
    return DataDir;
}

const QString AllFiles = QStringLiteral("All files (*)");
const QString ExeFiles = QStringLiteral("Executable files (*.exe)");

bool commandIs(const QString &shown, TJobCommand command) {
    return shown == CommandName(command);
}

} // namespace

QString EditScenarioArguments(const TBatchJob &job) {
    const QString scenario = job.Parameter.trimmed();
    const QString instance = InstancePathOf(job.Instance);
    return ExpandPath(VelloranArguments(scenario, instance, VelloranEditKeywords));
}

void EditScenario(const QVector<TBatchJob> &jobs) {
    TraceStep(QStringLiteral("edit_startClick"));
    // Jobs with any other command are skipped. The executable is looked up again for each job,
    // which is why error 8 can be shown several times.
    for (const TBatchJob &job : jobs) {
        if (job.Command != TJobCommand::RunVelloran)
            continue;
        const QString args = EditScenarioArguments(job);
        const QString exe = VelloranExecutable();
        if (exe.isEmpty()) {
            ShowErrorMessage(8);
            continue;
        }
        // Editing never starts minimised and never waits; a failed start is not reported.
        io_RunFile(exe, QString(), args, job.Priority, FlagOn(job.Max), false, false);
    }
}

void BrowseForFileName(const TJobPanelFields &panel) {
    const QString current = panel.fileName->text();
    // A DelTree job names a folder, so it gets a folder chooser that starts in the current text,
    // its folder part or the default working directory.
    if (commandIs(panel.command, TJobCommand::DelTree)) {
        FileDialogRequest req;
        req.kind = FileDialogRequest::Folder;
        req.caption = QStringLiteral("Select DelTree dir");
        req.directory =
            firstExistingFolder({current, FolderPart(current), Config.DefaultWorkingDir});
        const QString chosen = ChooseFile(req);
        if (!chosen.isEmpty())
            panel.fileName->setText(chosen);
        return;
    }

    FileDialogRequest req;
    req.kind = FileDialogRequest::OpenFile;
    // Linux programs carry no extension, so a Run job offers every file first.
    req.filters = commandIs(panel.command, TJobCommand::Run) ? QStringList{AllFiles, ExeFiles}
                                                             : QStringList{ExeFiles, AllFiles};
    req.mustExist = true;
    req.showHidden = true;
    const QString folder = FolderPart(current);
    // The start folder is the folder of the current text, or DataDir when that does not exist.
    req.directory = IsExistingFolder(folder) ? folder : DataDir;

    TJobCommand command = TJobCommand::Run;
    // When the shown name is not a known command, known stays false and every test below that uses
    // command is skipped, whatever its default value.
    const bool known = CommandFromName(panel.command, &command);
    // The file commands work without a working directory; it is cleared even
    // when the dialog is then cancelled.
    if (known && int(command) > int(TJobCommand::Run))
        panel.workingDir->clear();

    const QString chosen = ChooseFile(req);
    if (chosen.isEmpty())
        return;
    const QString full = QFileInfo(chosen).absoluteFilePath();
    // A process to end or kill is named by its file name alone. For example, a chosen
    // /usr/bin/tool becomes just tool.
    if (known && (command == TJobCommand::EndProcess || command == TJobCommand::KillProcess)) {
        panel.fileName->setText(QFileInfo(full).fileName());
        return;
    }
    panel.fileName->setText(full);
    // Run and Run Velloran jobs also take the program's folder as their working directory. If
    // FolderPart gives /opt/tool/, the last character is chopped and the field gets /opt/tool.
    if (known && (command == TJobCommand::RunVelloran || command == TJobCommand::Run)) {
        QString dir = FolderPart(full);
        if (dir.size() > 1)
            dir.chop(
                1); // the root keeps its "/": an empty folder would mean "no working directory"
        panel.workingDir->setText(dir);
    }
}

void BrowseForParameter(const TJobPanelFields &panel) {
    FileDialogRequest req;
    req.kind = FileDialogRequest::OpenFile;
    req.filters = QStringList{AllFiles, ExeFiles};
    req.mustExist = true;
    req.showHidden = true;
    // The start folder is tried in this order: the folder of the current parameter, the working
    // directory, the folder of the file name, then the default working directory.
    req.directory =
        firstExistingFolder({FolderPart(panel.parameter->text()), panel.workingDir->text(),
                             FolderPart(panel.fileName->text()), Config.DefaultWorkingDir});
    const QString chosen = ChooseFile(req);
    if (chosen.isEmpty())
        return;
    QString path = QFileInfo(chosen).absoluteFilePath();
    // A scenario is handed to the companion in double quotes.
    if (commandIs(panel.command, TJobCommand::RunVelloran) && !path.startsWith(QLatin1Char('"')))
        path = QLatin1Char('"') + path + QLatin1Char('"');
    const QString before = panel.parameter->text();
    // The path is added after any text already there, separated by a space, so several files can
    // be collected into one parameter. The cursor is then placed at the end.
    panel.parameter->setText(before.isEmpty() ? path : before + QLatin1Char(' ') + path);
    panel.parameter->setCursorPosition(int(panel.parameter->text().size()));
}

void BrowseForWorkingDir(const TJobPanelFields &panel) {
    FileDialogRequest req;
    req.kind = FileDialogRequest::Folder;
    req.caption = QStringLiteral("Select working dir");
    // Starts in the current working directory, then the file name's folder, then the default
    // working directory.
    req.directory = firstExistingFolder(
        {panel.workingDir->text(), FolderPart(panel.fileName->text()), Config.DefaultWorkingDir});
    const QString chosen = ChooseFile(req);
    if (!chosen.isEmpty())
        panel.workingDir->setText(chosen);
}
