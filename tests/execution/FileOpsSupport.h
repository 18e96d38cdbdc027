#pragma once

#include "common/TestSupport.h"
#include "execution/ProgressView.h"
#include "platform/FileTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// Stands in for the progress window; keeps the memo's lines.
class MemoRecorder : public IProgressView {
public:
    bool isShown() const override { return shown; }
    void showWindow() override { shown = true; }
    void bringToFront() override {}
    void repaintNow() override {}
    void setGaugeMax(int) override {}
    int gaugeProgress() const override { return 0; }
    void setGaugeProgress(int) override {}
    void addMemoLine(const QString &line) override { lines << line; }
    void setButtonCaption(const QString &) override {}
    void raiseTopmost() override {}
    void hideWindow() override { shown = false; }
    void closeWindow() override { shown = false; }

    bool shown = false;
    QStringList lines;
};

// Installs itself as the progress window for its lifetime.
class MemoInstall {
public:
    MemoInstall() {
        ResetProgressForm();
        SetProgressFormFactory([this]() -> IProgressView * { return &memo; });
        CreateProgressForm();
    }
    ~MemoInstall() {
        ResetProgressForm();
        SetProgressFormFactory(nullptr);
    }
    MemoRecorder memo;
};

// Records every removal (as the path of the folder handle + "/" + name) and carries
// out only those in a folder at or below `root`, checked by the folder's identity,
// not its path text; anything else is refused, so a wrong handle can never delete
// outside the test's folder. Paths listed in `refuse` fail as a file kept open by
// another program would. `onEnter` runs where the tree delete enters a folder.
class RemovalRecorder : public IFileRemoval {
public:
    explicit RemovalRecorder(const QString &root, bool perform = true) : m_perform(perform) {
        struct stat st {};
        if (::stat(QFile::encodeName(root).constData(), &st) == 0)
            m_inside.insert(key(st));
        SetFileRemoval(this);
    }
    ~RemovalRecorder() override { SetFileRemoval(nullptr); }

    bool removeFile(int dirFd, const QString &name) override {
        const QString path = pathOf(dirFd, name);
        files << path;
        return allowed(dirFd, path) && m_system.removeFile(dirFd, name);
    }
    bool removeFolder(int dirFd, const QString &name) override {
        const QString path = pathOf(dirFd, name);
        folders << path;
        return allowed(dirFd, path) && m_system.removeFolder(dirFd, name);
    }
    void enteringFolder(int dirFd, const QString &name) override {
        if (onEnter)
            onEnter(pathOf(dirFd, name));
    }

    QStringList files;
    QStringList folders;
    QStringList refuse;
    std::function<void(const QString &)> onEnter;

private:
    using Key = QPair<quint64, quint64>;
    static Key key(const struct stat &st) { return {quint64(st.st_dev), quint64(st.st_ino)}; }
    static QString pathOf(int dirFd, const QString &name) {
        const QString folder = OpenFolderPath(dirFd);
        return (folder.isEmpty() ? QStringLiteral("<deep>") : folder) + QLatin1Char('/') + name;
    }
    // Whether the open folder is root or below it: its parents are followed up
    // through "..", and every folder found below root is remembered.
    bool insideRoot(int dirFd) {
        QList<Key> chain;
        int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool inside = false;
        while (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) != 0)
                break;
            if (m_inside.contains(key(st))) {
                inside = true;
                break;
            }
            if (chain.contains(key(st)))
                break; // "/" is its own parent
            chain.append(key(st));
            const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = up;
        }
        if (fd >= 0)
            ::close(fd);
        if (inside)
            for (const Key &k : chain)
                m_inside.insert(k);
        return inside;
    }
    bool allowed(int dirFd, const QString &path) {
        return m_perform && !refuse.contains(path) && insideRoot(dirFd);
    }
    QSet<Key> m_inside;
    bool m_perform;
    SystemFileRemoval m_system;
};

inline void WriteBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

inline QByteArray ReadBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fresh folder of its own under the test's temporary folder.
inline QString FreshFolder(const QString &name) {
    const QString dir = TestTempDir() + QLatin1Char('/') + name;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}
