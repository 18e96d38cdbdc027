/*
 * Opens a connection to the session's display, preferring X11 and falling back to a raw Wayland
 * socket. A socket notifier on that connection calls onReadable. onReadable checks whether the
 * connection has ended and, if so, emits displayGone and disables the notifier. The destructor
 * releases whichever connection start opened.
 */
#include "platform/DisplayWatch.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

TDisplayWatch::TDisplayWatch(QObject *parent) : QObject(parent) {}

TDisplayWatch::~TDisplayWatch() {
    if (m_xcb)
        xcb_disconnect(static_cast<xcb_connection_t *>(m_xcb));
    if (m_waylandFd >= 0)
        ::close(m_waylandFd);
}

bool TDisplayWatch::start() {
    const QByteArray display = qgetenv("DISPLAY");
    if (!display.isEmpty()) {
        xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
        // A failed xcb connection is still a handle that must be disconnected, which is why c is
        // released below.
        if (c && !xcb_connection_has_error(c)) {
            m_xcb = c;
            m_name = QString::fromLocal8Bit(display);
            m_notifier =
                new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &TDisplayWatch::onReadable);
            return true;
        }
        if (c)
            xcb_disconnect(c);
    }
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (!wayland.isEmpty()) {
        QByteArray path = wayland;
        // A relative name such as "wayland-0" is resolved under XDG_RUNTIME_DIR.
        if (!path.startsWith('/'))
            path = qgetenv("XDG_RUNTIME_DIR") + '/' + wayland;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // addr is zero-filled, so a path shorter than sun_path stays terminated; a longer one
        // skips Wayland.
        if (size_t(path.size()) < sizeof addr.sun_path) {
            std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
                m_waylandFd = fd;
                m_name = QString::fromLocal8Bit(wayland);
                m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
                connect(m_notifier, &QSocketNotifier::activated, this, &TDisplayWatch::onReadable);
                return true;
            }
            if (fd >= 0)
                ::close(fd);
        }
    }
    return false;
}

void TDisplayWatch::onReadable() {
    bool gone = false;
    if (m_xcb) {
        auto *c = static_cast<xcb_connection_t *>(m_xcb);
        // Events are drained and discarded so the socket stops reading as ready. The connection's
        // error flag then tells whether the server closed it.
        while (xcb_generic_event_t *event = xcb_poll_for_event(c))
            free(event);
        gone = xcb_connection_has_error(c) != 0;
    } else if (m_waylandFd >= 0) {
        // We never speak the protocol, so anything readable is the compositor's end
        // (or an error it sends before closing).
        char buf[256];
        const ssize_t n = ::recv(m_waylandFd, buf, sizeof buf, MSG_DONTWAIT);
        // EAGAIN and EINTR mean nothing arrived yet; end of stream, any other error or any data
        // counts as gone.
        gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR) || n > 0;
    }
    if (gone) {
        // Disabling the notifier stops further wakeups, so displayGone is emitted once per lost
        // connection.
        m_notifier->setEnabled(false);
        emit displayGone();
    }
}
