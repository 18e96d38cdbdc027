/*
 * Runs one modal, non-native QFileDialog for a FileDialogRequest and returns the first selected
 * path, or an empty string when the dialog is cancelled or nothing is selected. The request's kind
 * chooses the accept and file modes, and its optional fields apply only when they are set.
 */
#include "ui/dialogs/QtFileDialog.h"

#include "ui/dialogs/QtMessageBox.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

QString QtFileDialog::choose(const FileDialogRequest &request) {
    QFileDialog dialog(DialogParent(), request.caption, request.directory);
    // Only Qt's own dialog has child widgets, so the "treeView" lookup below depends on this.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    switch (request.kind) {
    case FileDialogRequest::OpenFile:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Without mustExist a name that does not exist yet is accepted.
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        break;
    case FileDialogRequest::SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The option is inverted: confirmOverwrite true turns DontConfirmOverwrite off.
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
        // The selected filter applies only when a filter list is given.
        if (!request.selectedFilter.isEmpty())
            dialog.selectNameFilter(request.selectedFilter);
    }
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (request.showHidden)
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // Room for the name, size, type and date columns without cutting them short.
    const int dpi = dialog.logicalDpiX() > 0 ? dialog.logicalDpiX() : 96;
    // Never shrinks the dialog; at 144 dpi the minimum is 1200 by 720.
    dialog.resize(qMax(dialog.width(), 800 * dpi / 96), qMax(dialog.height(), 480 * dpi / 96));
    // When the details view is there, its first four columns get 300, 90, 140 and 150, scaled the
    // same way.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const int widths[] = {300, 90, 140, 150};
        for (int c = 0; c < 4; ++c)
            details->header()->resizeSection(c, widths[c] * dpi / 96);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
