/*
 * Turns a FileDialogRequest into Qt's own non-native QFileDialog. It returns the one chosen path,
 * or an empty string when the user cancels or nothing is selected.
 */
#include "ui/QtFileDialog.h"

#include "ui/QtMessageBox.h"

#include <QDir>
#include <QFileDialog>

QString QtFileDialog::choose(const FileDialogRequest &request) {
    QFileDialog dialog(DialogParent(), request.caption, request.directory);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    switch (request.kind) {
    case FileDialogRequest::OpenFile:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Without mustExist the open dialog also accepts a name that is not on disk.
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        break;
    case FileDialogRequest::SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Inverted: a true confirmOverwrite leaves the overwrite question on.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        break;
    case FileDialogRequest::Folder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    if (!request.filters.isEmpty()) {
        dialog.setNameFilters(request.filters);
        // The chosen filter is applied only when filters were given.
        if (!request.selectedFilter.isEmpty())
            dialog.selectNameFilter(request.selectedFilter);
    }
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    // Adds hidden entries to whatever the dialog already lists.
    if (request.showHidden)
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
