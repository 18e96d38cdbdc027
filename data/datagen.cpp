// Build and install helper: writes the icon theme files, the desktop entries and
// the MIME package, and sets the type's default application, from the same code
// the program itself uses for "-register". Not installed.
#include "data/IconArt.h"
#include "formats/TextFile.h"
#include "settings/FileAssociation.h"

#include <QBuffer>
#include <QDir>
#include <QStringList>
#include <cstdio>

namespace {

// Reports the error on stderr and returns 1, so that main can return the result as the exit
// status.
int fail(const QString &text) {
    std::fprintf(stderr, "tw_datagen: %s\n", text.toLocal8Bit().constData());
    return 1;
}

// Creates the file's folder first, because theme subfolders such as "32x32/apps" may not exist
// yet; WriteFileAtomic then reports into the same error text.
bool writeTo(const QString &path, const QByteArray &data, QString *error) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    return WriteFileAtomic(path, data, error);
}

// Writes the scalable SVG and then one PNG for each size; the first failure stops with exit status
// 1, and files already written stay in place.
int writeIcons(const QString &themeDir) {
    QString error;
    if (!writeTo(themeDir + QStringLiteral("/scalable/apps/tarnwick.svg"), TarnwickIconSvg(),
                 &error))
        return fail(error);
    for (const int size : TarnwickIconSizes) {
        QByteArray png;
        QBuffer buffer(&png);
        // The PNG is encoded into the byte array in memory and then written through the same
        // writeTo as the SVG.
        buffer.open(QIODevice::WriteOnly);
        if (!PaintTarnwickIcon(size).save(&buffer, "PNG"))
            return fail(QStringLiteral("cannot encode the %1 px icon").arg(size));
        // For example, size 48 under "/t" gives "/t/48x48/apps/tarnwick.png".
        const QString path = QStringLiteral("%1/%2x%2/apps/tarnwick.png").arg(themeDir).arg(size);
        if (!writeTo(path, png, &error))
            return fail(error);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // value(0) gives an empty string when there are no arguments, so that case falls through to
    // the usage text.
    const QString command = args.value(0);
    QString error;
    // Each command needs exactly its own argument count; anything else prints the usage text and
    // returns 1.
    if (command == QLatin1String("icons") && args.size() == 2)
        return writeIcons(args[1]);
    if (command == QLatin1String("entries") && args.size() == 4)
        return WriteAssociationFiles(args[1], args[2], args[3], &error) ? 0 : fail(error);
    if (command == QLatin1String("mimeapps") && args.size() == 2)
        return SetDefaultApplication(args[1], &error) ? 0 : fail(error);
    return fail(QStringLiteral("usage: tw_datagen icons THEMEDIR | entries PROGRAM MIMEPACKAGESDIR "
                               "APPLICATIONSDIR | mimeapps FILE"));
}
