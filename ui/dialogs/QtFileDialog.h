#pragma once

#include "platform/FileDialog.h"

// Qt's own file dialog (not the desktop's), so it behaves the same on every
// desktop and can be driven in tests; transient for the dialog parent.
class QtFileDialog : public IFileDialog {
public:
    QString choose(const FileDialogRequest &request) override;
};
