#pragma once

#include <QString>

// One desktop notification through the session bus's notification service.
struct DesktopNotification {
    QString appName;
    QString iconName;
    QString desktopEntry; // the desktop entry's name without ".desktop"
    QString summary;
    // Plain text; "%1" in it stands for `filePath`, given as a link where the
    // service shows links, else as plain text.
    QString body;
    QString filePath;
};

// The session bus's address, without starting one: DBUS_SESSION_BUS_ADDRESS,
// else the user's bus socket in XDG_RUNTIME_DIR (or /run/user/<uid> when that
// variable is unset, as under cron). Empty when there is no bus.
QString SessionBusAddress();

// Sends it and returns whether the service accepted it. Without a bus it returns
// at once; otherwise each call to the service waits at most NotificationTimeoutMs.
// Asks for no actions: nothing stays behind to wait for them.
constexpr int NotificationTimeoutMs = 1000;
bool SendDesktopNotification(const DesktopNotification &notification);
