#pragma once

#include "platform/MessageBox.h"

class QWidget;

// A real modal box, used when there is a display to show it on.
class QtMessageBox : public IMessageBox {
public:
    void show(const QString &caption, const QString &text, MsgIcon icon) override;
    MsgAnswer ask(const QString &caption, const QString &text, MsgButtons buttons,
                  MsgIcon icon) override;
};

// True when the application runs without any display (the offscreen platform).
bool RunningOffscreen();
// Installs the services that fit the platform: real boxes and file dialogs, or
// standard error and cancelled dialogs offscreen.
void InstallMessageBoxService();

// The window boxes and dialogs are transient for (the main window once it exists);
// the active window is used while none is set.
void SetDialogParent(QWidget *parent);
QWidget *DialogParent();
