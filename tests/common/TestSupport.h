#pragma once

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QList>
#include <QString>

// Records every message box instead of showing it; installed for its lifetime.
class MessageRecorder : public IMessageBox {
public:
    struct Box {
        QString caption;
        QString text;
        MsgIcon icon;
    };
    MessageRecorder() { SetMessageBoxService(this); }
    ~MessageRecorder() override { SetMessageBoxService(nullptr); }
    void show(const QString &caption, const QString &text, MsgIcon icon) override {
        boxes.append({caption, text, icon});
    }
    // Questions are recorded like boxes and answered from `answers` in turn;
    // when none is left, with the safe answer (Cancel, or No).
    MsgAnswer ask(const QString &caption, const QString &text, MsgButtons buttons,
                  MsgIcon icon) override {
        boxes.append({caption, text, icon});
        questions.append(text);
        return answers.isEmpty() ? SafeAnswer(buttons) : answers.takeFirst();
    }
    void setNextAnswer(MsgAnswer answer) { answers.append(answer); }
    QStringList texts() const {
        QStringList t;
        for (const Box &b : boxes)
            t << b.text;
        return t;
    }
    QList<Box> boxes;
    QStringList questions;
    QList<MsgAnswer> answers;
};

// Chooses paths instead of showing file dialogs; installed for its lifetime.
// Each dialog takes the next queued path; an empty path, or none queued, is a cancel.
class FileDialogRecorder : public IFileDialog {
public:
    FileDialogRecorder() { SetFileDialogService(this); }
    ~FileDialogRecorder() override { SetFileDialogService(nullptr); }
    QString choose(const FileDialogRequest &request) override {
        requests.append(request);
        return paths.isEmpty() ? QString() : paths.takeFirst();
    }
    void setNextFileName(const QString &path) { paths.append(path); }
    QList<FileDialogRequest> requests;
    QStringList paths;
};

// The test's own temporary folder, made by the test runner (never the real home).
inline QString TestTempDir() {
    const QString dir = qEnvironmentVariable("TW_TEST_TMP");
    return dir.isEmpty() ? QDir::tempPath() : dir;
}
