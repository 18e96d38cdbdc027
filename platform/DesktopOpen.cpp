/*
 * Finds the default application for a file's content type through GIO and starts it. Desktop-file
 * applications are launched with our own child setup: a new session, the working folder and an
 * unreaped pid that is returned to the caller. Other application kinds use the plain GIO launch,
 * which reports no process. DefaultApplicationId repeats the lookup only to return the
 * application's id.
 */
#include "platform/DesktopOpen.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

namespace {

struct LaunchSetup {
    QByteArray workingDir; // empty: inherit
};

// Runs in the new process between fork and exec.
void childSetup(gpointer data) {
    const auto *setup = static_cast<const LaunchSetup *>(data);
    setsid();
    // A failed chdir ends the child with status 127 before the application is executed, so it
    // never runs in the wrong folder.
    if (!setup->workingDir.isEmpty() && chdir(setup->workingDir.constData()) != 0)
        _exit(127);
}

// Receives the pid through the &pid user data given to the launch call.
void pidReported(GDesktopAppInfo *, GPid pid, gpointer data) {
    *static_cast<int *>(data) = pid;
}

// Takes ownership of the GError: returns its message and frees it, or returns fallback when there
// is none.
QString takeError(GError *error, const QString &fallback) {
    if (!error)
        return fallback;
    const QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    return text;
}

} // namespace

bool OpenWithDefaultApplication(const QString &path, const QString &workingDir, ChildProcess *child,
                                QString *error, bool detached, QString *application) {
    child->pid = -1;
    child->pidfd = -1;
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    GFile *file = g_file_new_for_path(native.constData());
    GError *gerror = nullptr;
    GFileInfo *info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                        G_FILE_QUERY_INFO_NONE, nullptr, &gerror);
    if (!info) {
        g_object_unref(file);
        if (error)
            *error = takeError(gerror, QStringLiteral("Cannot read the file"));
        return false;
    }
    const char *type = g_file_info_get_content_type(info);
    GAppInfo *app = type ? g_app_info_get_default_for_type(type, FALSE) : nullptr;
    // Copied before info is released, because type points into info.
    const QString typeName = QString::fromUtf8(type ? type : "");
    g_object_unref(info);
    if (!app) {
        g_object_unref(file);
        if (error)
            *error = QStringLiteral("No application is set to open files of type %1").arg(typeName);
        return false;
    }
    // Filled before the launch, so it is known even when the launch fails: "Viewer" with id
    // "viewer.desktop" gives "Viewer (viewer.desktop)", and an empty display name leaves just the
    // id.
    if (application) {
        const char *name = g_app_info_get_display_name(app);
        const char *id = g_app_info_get_id(app);
        *application = QString::fromUtf8(name ? name : "");
        if (id && *id)
            *application = application->isEmpty()
                               ? QString::fromUtf8(id)
                               : QStringLiteral("%1 (%2)").arg(*application, QString::fromUtf8(id));
    }
    GList *files = g_list_append(nullptr, file);
    bool ok = false;
    if (G_IS_DESKTOP_APP_INFO(app)) {
        // setup lives on this stack frame for the whole launch call, which is when childSetup
        // reads it.
        LaunchSetup setup{QFile::encodeName(workingDir)};
        int pid = -1;
        gchar *uri = g_file_get_uri(file);
        GList *uris = g_list_append(nullptr, uri);
        // Not reaped by GLib: the exit status is ours to read, and no GLib child watch
        // competes with our own wait.
        const int devnull = detached ? ::open("/dev/null", O_RDWR | O_CLOEXEC) : -1;
        ok = g_desktop_app_info_launch_uris_as_manager_with_fds(
            G_DESKTOP_APP_INFO(app), uris, nullptr,
            GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), childSetup, &setup,
            pidReported, &pid, devnull, devnull, devnull, &gerror);
        // O_CLOEXEC keeps this descriptor from reaching the application apart from the three
        // standard streams, and our copy is closed once the launch returns.
        if (devnull >= 0)
            ::close(devnull);
        g_list_free(uris);
        g_free(uri);
        // pid stays -1 unless pidReported ran; *child then keeps the pid -1 set at entry.
        if (ok && pid > 0)
            *child = AdoptChild(pid);
    } else {
        ok = g_app_info_launch(app, files, nullptr, &gerror);
    }
    g_list_free(files);
    g_object_unref(app);
    g_object_unref(file);
    // gerror is either handed to *error or freed, also when the caller gave no error slot.
    if (!ok && error)
        *error = takeError(gerror, QStringLiteral("The application could not be started"));
    else if (gerror)
        g_error_free(gerror);
    return ok;
}

// Uses the same lookup as OpenWithDefaultApplication. The id is copied before app is released,
// since the string belongs to app.
QString DefaultApplicationId(const QString &path) {
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    GFile *file = g_file_new_for_path(native.constData());
    GFileInfo *info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    g_object_unref(file);
    if (!info)
        return QString();
    const char *type = g_file_info_get_content_type(info);
    GAppInfo *app = type ? g_app_info_get_default_for_type(type, FALSE) : nullptr;
    g_object_unref(info);
    if (!app)
        return QString();
    const char *id = g_app_info_get_id(app);
    const QString result = QString::fromUtf8(id ? id : "");
    g_object_unref(app);
    return result;
}
