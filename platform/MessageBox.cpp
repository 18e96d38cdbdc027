/*
 * Sends every message box and question through one replaceable service. By default that service
 * writes to standard error, never waits, and answers each question with SafeAnswer.
 */
#include "platform/MessageBox.h"

#include <cstdio>

namespace {
void writeLine(const QString &text) {
    const QByteArray line = "Tarnwick: " + text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}
} // namespace

MsgAnswer SafeAnswer(MsgButtons buttons) {
    // YesNo gives No; YesNoCancel and OkCancel offer Cancel and get it.
    return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
}

void StderrMessageBox::show(const QString &, const QString &text, MsgIcon) {
    writeLine(text);
}

MsgAnswer StderrMessageBox::ask(const QString &, const QString &text, MsgButtons buttons, MsgIcon) {
    writeLine(text);
    return SafeAnswer(buttons);
}

namespace {
StderrMessageBox g_stderrBox;
IMessageBox *g_service = nullptr;
} // namespace

IMessageBox &MessageBoxService() {
    // The installed service is not owned and stays in use until replaced, so it must remain alive
    // while installed.
    return g_service ? *g_service : g_stderrBox;
}

void SetMessageBoxService(IMessageBox *service) {
    g_service = service;
}

MsgAnswer AskQuestion(const QString &caption, const QString &text, MsgButtons buttons,
                      MsgIcon icon) {
    return MessageBoxService().ask(caption, text, buttons, icon);
}
