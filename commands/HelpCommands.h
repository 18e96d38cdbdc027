#pragma once

#include <QString>
#include <QUrl>
#include <functional>

inline const QString TarnwickHomePage = QStringLiteral("https://tarnwick.example.org/");

// The manual installed with the program (share/tarnwick/manual/index.html
// beside the program's bin folder); empty when it is not there.
QString ManualPath();
// The same for a program in binDir.
QString ManualPathIn(const QString &binDir);

// Help > Online Help: the manual in the default browser; nothing is reported
// when it is missing or cannot be opened.
void OpenOnlineHelp();
// Help > Visit Tarnwick Homepage.
void OpenHomePage();

// Opens an address with the desktop's default handler; tests record instead.
using UrlOpener = std::function<bool(const QUrl &)>;
void SetUrlOpener(UrlOpener opener); // empty restores the desktop's
