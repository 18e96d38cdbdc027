#pragma once

#include <QString>
#include <QStringList>

// Every file and folder dialog of the program passes through one service, so
// that tests choose the path (or cancel) and nothing waits without a display.
struct FileDialogRequest {
    enum Kind { OpenFile, SaveFile, Folder };
    Kind kind = OpenFile;
    QString caption;
    QString directory;   // folder the dialog starts in
    QString fileName;    // name proposed in the name field (may be empty)
    QStringList filters; // "Tarnwick files (*.twk)", ...; first is selected unless selectedFilter
    QString selectedFilter; // filter selected at opening, one of filters
    QString defaultSuffix;  // appended by the dialog to a name without one (Save)
    bool mustExist = true;  // path and file must exist (Open)
    bool showHidden = false;
    bool confirmOverwrite = true; // Save: ask before replacing a file the user picked
};

class IFileDialog {
public:
    virtual ~IFileDialog() = default;
    // The chosen path, or an empty text when the user cancelled.
    virtual QString choose(const FileDialogRequest &request) = 0;
};

// The service in use. Without one installed every dialog is cancelled.
IFileDialog &FileDialogService();
// Installs a service (not owned); nullptr returns to "always cancelled".
void SetFileDialogService(IFileDialog *service);

// Shorthand for FileDialogService().choose(request).
QString ChooseFile(const FileDialogRequest &request);
