#pragma once

#include <QString>

#include <functional>

// The bytes of one file copied to another path, at the level of the operating system.
enum class FileCopyResult {
    Copied,
    SourceUnreadable, // missing, not a regular file, or cannot be opened
    TargetNotCreated, // a folder, write-protected, or its folder cannot take a new file
    ReadFailed,
    WriteFailed, // includes a write that stores fewer bytes than asked (a full disk)
    Cancelled,   // goOn answered false; what was written is gone as after a failure
};

// Asked between chunks of one file's copy (every MiB), so that a large file can
// be broken off; false stops the copy. Empty: the copy runs to its end.
using CopyGoOn = std::function<bool()>;

// A missing target is created exclusively and removed again when the copy fails; an
// existing regular file is written as a temporary file beside it and renamed over it
// only when every byte has been stored. So a failed copy never leaves a truncated file
// nor destroys the old one; an existing target keeps its
// permission bits and, where allowed, its owner. A symbolic link as target is followed.
// An existing target that is neither (a device, a pipe) is written in place and never
// renamed over or removed.
FileCopyResult CopyFileContents(const QString &source, const QString &target,
                                const CopyGoOn &goOn = {});
// The same for the entry `name` of the open folder dirFd, so that no folder on its way
// is resolved again; a symbolic link there is followed only when followLink is set.
FileCopyResult CopyFileContentsAt(int dirFd, const QString &name, const QString &target,
                                  bool followLink, const CopyGoOn &goOn = {});
// The same from a source already open for reading (the descriptor stays the caller's).
FileCopyResult CopyOpenFile(int sourceFd, const QString &target, const CopyGoOn &goOn = {});

// The kernel-side copy (copy_file_range) is tried first unless switched off; the
// read/write loop with a 512 KiB buffer finishes whatever it leaves, so both give the
// same outcomes. Tests switch it off to exercise the loop.
void SetKernelCopyEnabled(bool enabled);
bool KernelCopyEnabled();
