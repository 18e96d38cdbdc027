#pragma once

#include <QList>
#include <QString>

#include <functional>

// Folder listing and the removal of entries, without ever following a link by surprise.

enum class EntryKind { Missing, File, Folder, Link, Other };

struct FolderEntry {
    QString name;
    EntryKind kind; // as the entry itself is, a symbolic link being a Link
};

// What is at a path, a final symbolic link not followed.
EntryKind EntryKindOf(const QString &path);

struct ListOptions {
    bool followLink = true;    // false: a folder path that is itself a link is not listed
    bool makeWritable = false; // give the owner read, write and search rights on the folder first
};

// The entries of a folder except "." and "..", in the order the file system delivers
// them. False when the folder cannot be opened or read.
bool ListFolder(const QString &folder, QList<FolderEntry> *entries, ListOptions options = {});

// Device and inode of what a path names, a final link followed: the identity that
// tells a folder reached a second time (through a link or a bind mount) from a new one.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity &o) const { return device == o.device && inode == o.inode; }
};
bool IdentityOf(const QString &path, FileIdentity *identity);
// True when the path names a folder, a final link followed.
bool IsFolder(const QString &path);

// The calls that delete, at the level of a folder handle and a name, so that no path
// is ever resolved again between looking at an entry and removing it. Tests replace
// them with recorders, so that nothing a test does can remove files outside its own
// folder.
class IFileRemoval {
public:
    virtual ~IFileRemoval() = default;
    // Removes the file or symbolic link (the link itself) `name` of the open folder
    // dirFd; never a folder.
    virtual bool removeFile(int dirFd, const QString &name) = 0;
    // Removes the empty folder `name` of the open folder dirFd; never follows a link.
    virtual bool removeFolder(int dirFd, const QString &name) = 0;
    // The tree delete is about to enter the folder `name` of dirFd. Nothing to do for
    // the system; tests change the tree here while the delete runs.
    virtual void enteringFolder(int dirFd, const QString &name) {
        (void)dirFd;
        (void)name;
    }
};

// unlinkat, with AT_REMOVEDIR for folders.
class SystemFileRemoval : public IFileRemoval {
public:
    bool removeFile(int dirFd, const QString &name) override;
    bool removeFolder(int dirFd, const QString &name) override;
};

IFileRemoval &FileRemoval();
// Installs a replacement (not owned); nullptr returns to SystemFileRemoval.
void SetFileRemoval(IFileRemoval *removal);

// The path of an open folder as the system names it now; empty when unknown.
QString OpenFolderPath(int dirFd);

// Walking a tree by folder handles, so that a path is never resolved again below
// the first folder: -1 (errno set) where the folder cannot be opened. OpenFolderPathFd
// follows a link at the path; OpenSubFolder never follows one (ELOOP or ENOTDIR when
// the entry is no folder now).
int OpenFolderPathFd(const QString &folder);
int OpenSubFolder(int dirFd, const QString &name);
void CloseFolder(int dirFd);
// The entries of an open folder, as ListFolder gives them.
bool ListFolderAt(int dirFd, QList<FolderEntry> *entries);
bool IdentityOfOpen(int fd, FileIdentity *identity);
// Opens the parent of an open folder again; -1 unless it is the folder `expected`
// (it was moved elsewhere meanwhile).
int OpenParentFolder(int dirFd, const FileIdentity &expected);

// Removes the file or link at a path through FileRemoval, its folder opened first.
bool RemoveFileAt(const QString &path);

// Deletes the real folder at `folder` (a link there is not entered: false) with
// everything in it, walking by folder handles: entries are opened relative to their
// folder, never through a link, so no link anywhere is followed, whatever is swapped
// in while the delete runs, and neither depth nor path length is limited. Each folder
// is made writable for its owner before its entries are removed. A failure is
// remembered and the rest is still deleted; a folder is removed only when everything
// in it was. True when the folder was removed. goOn, when given, is asked before each
// entry; false stops the delete there, leaving the rest in place (false).
bool RemoveFolderTree(const QString &folder, const std::function<bool()> &goOn = {});
