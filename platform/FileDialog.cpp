/*
 * Routes every file dialog through one replaceable service. A file-local service that always
 * cancels answers until one is installed.
 */
#include "platform/FileDialog.h"

namespace {
class CancelledFileDialog : public IFileDialog {
public:
    QString choose(const FileDialogRequest &) override { return {}; }
};
CancelledFileDialog g_cancelled;
IFileDialog *g_service = nullptr;
} // namespace

IFileDialog &FileDialogService() {
    return g_service ? *g_service : g_cancelled;
}

void SetFileDialogService(IFileDialog *service) {
    g_service = service;
}

QString ChooseFile(const FileDialogRequest &request) {
    return FileDialogService().choose(request);
}
