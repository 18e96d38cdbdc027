/*
 * Maps the platform's message-box and file-dialog requests onto Qt widgets and decides which
 * window they attach to. DialogParent prefers the window set through SetDialogParent and otherwise
 * uses the application's active window; every box built here is parented to it.
 * InstallMessageBoxService must run after the QGuiApplication exists, since it reads the platform
 * name to choose between the Qt services and null services.
 */
#include "ui/dialogs/QtMessageBox.h"

#include "ui/dialogs/OkFormUnit.h"
#include "ui/dialogs/QtFileDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {
// QPointer clears itself when the widget is destroyed, so a deleted parent falls back to the
// active window rather than dangling.
QPointer<QWidget> g_dialogParent;

// MsgIcon::None, and any value not listed, gives a box without an icon.
QMessageBox::Icon boxIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void SetDialogParent(QWidget *parent) {
    g_dialogParent = parent;
}

QWidget *DialogParent() {
    if (g_dialogParent)
        return g_dialogParent;
    return QApplication::activeWindow();
}

void QtMessageBox::show(const QString &caption, const QString &text, MsgIcon icon) {
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, DialogParent());
    box.exec();
}

MsgAnswer QtMessageBox::ask(const QString &caption, const QString &text, MsgButtons buttons,
                            MsgIcon icon) {
    // A three-button question under ConfirmationCaption goes to AskInOkForm instead of a
    // QMessageBox.
    if (caption == ConfirmationCaption && buttons == MsgButtons::YesNoCancel)
        return AskInOkForm(text);
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case MsgButtons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case MsgButtons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case MsgButtons::OkCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(boxIcon(icon), caption, text, set, DialogParent());
    // A Yes/No box has no Cancel button, so Escape is mapped to No here.
    if (buttons == MsgButtons::YesNo)
        box.setEscapeButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Ok:
        return MsgAnswer::Ok;
    // Escape on Yes/No/Cancel or Ok/Cancel, or closing the box, lands here and is answered by
    // SafeAnswer for that button set.
    default:
        return SafeAnswer(buttons);
    }
}

bool RunningOffscreen() {
    return QGuiApplication::platformName() == QLatin1String("offscreen") ||
           QGuiApplication::platformName() == QLatin1String("minimal");
}

void InstallMessageBoxService() {
    // Function-local statics live until program exit, so the pointers handed to the services stay
    // valid.
    static QtMessageBox qtBox;
    static QtFileDialog qtDialog;
    const bool offscreen = RunningOffscreen();
    SetMessageBoxService(offscreen ? nullptr : &qtBox);
    SetFileDialogService(offscreen ? nullptr : &qtDialog);
}
