#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text files of the program: a UTF-8, UTF-16LE or UTF-16BE byte order mark
// selects that encoding (the mark itself is dropped); without one the bytes are
// read as UTF-8 when valid, else as Windows-1252, the code page that files written
// before UTF-8 (and by hand on other systems) most often use.

// Batch files: the text ends at the first NUL character.
QString DecodeText(QByteArray bytes);
// Settings files: a NUL never ends the text (a line holding one keeps it), only
// NUL padding at the very end is dropped.
QString DecodeSettingsText(QByteArray bytes);
QString DecodeWindows1252(const QByteArray &bytes);

// Splits at CR, LF and CR LF; a trailing line break makes no extra empty line.
QStringList SplitLines(const QString &text);

enum class TextRule { Batch, Settings };

// Reads a whole text file, decoded. On failure returns false with the reason.
bool ReadTextFile(const QString &path, QString &text, QString *error = nullptr,
                  TextRule rule = TextRule::Batch);
// Reads a whole text file into lines. On failure returns false with the reason.
bool ReadTextLines(const QString &path, QStringList &lines, QString *error = nullptr,
                   TextRule rule = TextRule::Batch);

// UTF-8 without BOM, every line (the last one too) ended by CR LF.
QByteArray EncodeCrLfLines(const QStringList &lines);

// Writes through a temporary file ".<name>.tw-XXXXXX" in the same folder, every
// write checked and the data synced to the disk before it replaces the target (the
// folder synced after), so the target is either the complete new file or the old one
// byte for byte, even after a power cut. An
// existing target keeps its permission bits (and its owner where allowed); a
// symbolic link as target is followed and the file it names is replaced. Temporary
// files of ours for the same target older than a minute (left by a killed save) are
// removed first. On failure returns false with the reason in *error.
bool WriteFileAtomic(const QString &path, const QByteArray &data, QString *error = nullptr);

// The same, for files only this program writes: a symbolic link at path is refused
// (the reason names it) instead of being followed.
bool WriteFileAtomicNoFollow(const QString &path, const QByteArray &data, QString *error = nullptr);

enum class LinkRule { Follow, Refuse };

// Reads a regular file of at most maxBytes whole. Anything else is refused with the
// reason, without waiting and without reading on: a FIFO, a device such as
// /dev/zero, a folder, a larger file, and with LinkRule::Refuse a symbolic link.
bool ReadRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes,
                     QString *error = nullptr, LinkRule links = LinkRule::Follow);
