/*
 * Sends desktop notifications to the freedesktop notification service on the session bus.
 * SendDesktopNotification finds the bus through SessionBusAddress and opens a connection of its
 * own. It then asks for GetCapabilities, renders the body to suit the answer, and calls Notify.
 * The connection is dropped whatever happened.
 */
#include "platform/Notification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// A named connection of its own, so the application's default session connection is left alone.
const QString ConnectionName = QStringLiteral("tarnwick-notification");

bool isSocket(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A service that announces markup reads "<", ">" and "&" as markup.
QString bodyText(const QString &text, bool markup) {
    return markup ? text.toHtmlEscaped() : text;
}

QString renderedBody(const DesktopNotification &n, const QStringList &capabilities) {
    const bool markup = capabilities.contains(QLatin1String("body-markup"));
    const bool links = capabilities.contains(QLatin1String("body-hyperlinks"));
    // The path is escaped wherever the service reads markup. A path "a&b.txt" is sent as
    // "a&amp;b.txt" so that it shows as "a&b.txt".
    QString file = bodyText(n.filePath, markup || links);
    if (links && !n.filePath.isEmpty())
        file =
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(QUrl::fromLocalFile(n.filePath).toString(QUrl::FullyEncoded).toHtmlEscaped(),
                     file);
    QString body = bodyText(n.body, markup || links);
    // The body is escaped before the substitution, so the file's markup is not escaped a second
    // time. A body without "%1" is sent as it is, and the path is not shown.
    return body.contains(QLatin1String("%1")) ? body.arg(file) : body;
}

} // namespace

QString SessionBusAddress() {
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/%1").arg(::getuid());
    const QString socket = runtime + QStringLiteral("/bus");
    return isSocket(socket) ? QStringLiteral("unix:path=") + socket : QString();
}

bool SendDesktopNotification(const DesktopNotification &n) {
    const QString address = SessionBusAddress();
    if (address.isEmpty())
        return false;
    bool sent = false;
    {
        // Scoped so that the connection object is gone before disconnectFromBus below.
        QDBusConnection bus = QDBusConnection::connectToBus(address, ConnectionName);
        if (bus.isConnected()) {
            const QDBusMessage capabilities =
                bus.call(QDBusMessage::createMethodCall(Service, Path, Interface,
                                                        QStringLiteral("GetCapabilities")),
                         QDBus::Block, NotificationTimeoutMs);
            if (capabilities.type() == QDBusMessage::ReplyMessage) {
                QDBusMessage notify = QDBusMessage::createMethodCall(Service, Path, Interface,
                                                                     QStringLiteral("Notify"));
                QVariantMap hints;
                if (!n.desktopEntry.isEmpty())
                    hints.insert(QStringLiteral("desktop-entry"), n.desktopEntry);
                hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
                // Notify takes its arguments in this order: application, 0 to replace no earlier
                // notification, icon, summary, body, no actions, hints, and -1 to leave the expiry
                // time to the server.
                notify << n.appName << uint(0) << n.iconName << n.summary
                       << renderedBody(n, capabilities.arguments().value(0).toStringList())
                       << QStringList() << hints << int(-1);
                const QDBusMessage reply = bus.call(notify, QDBus::Block, NotificationTimeoutMs);
                sent = reply.type() == QDBusMessage::ReplyMessage;
            }
        }
    }
    // Runs even after a failed connection, so nothing stays registered under the name for the next
    // call.
    QDBusConnection::disconnectFromBus(ConnectionName);
    return sent;
}
