/*
 * Keeps a settings file as its list of lines, so that comments, order and unknown lines survive
 * edits. TIniDocument reads and edits those lines directly, re-parsing each one with parseLine on
 * every lookup; section and key names compare case-insensitively. Lookups and writes use only the
 * first block of a repeated section, while eraseSection removes every block. TIniFile loads the
 * lines, and saves through Update: take the lock file, reread the file, apply the edit, and write
 * atomically only when the lines changed or the file is missing.
 */
#include "formats/IniFile.h"

#include "formats/TextFile.h"
#include "platform/FileLock.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <sys/stat.h>

namespace {

enum class LineKind { Other, Section, Key };

struct Parsed {
    LineKind kind = LineKind::Other;
    QString name;  // section or key name, trimmed
    QString value; // key value, trimmed and unquoted
};

// Blank lines and lines starting with ';' are Other. "[Main" with no ']' still names section
// "Main". A key needs '=' after at least one character, so "=x" is Other. Quotes are stripped only
// when the same mark opens and closes: 'a' gives a, while "a' is kept.
Parsed parseLine(const QString &line) {
    Parsed p;
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return p;
    if (t.startsWith(QLatin1Char('['))) {
        qsizetype end = t.indexOf(QLatin1Char(']'));
        if (end < 0)
            end = t.size();
        p.kind = LineKind::Section;
        p.name = t.mid(1, end - 1).trimmed();
        return p;
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return p;
    p.kind = LineKind::Key;
    p.name = t.left(eq).trimmed();
    QString v = t.mid(eq + 1).trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    p.value = v;
    return p;
}

bool same(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// [begin, end) ranges of the lines belonging to each occurrence of a section,
// the header line included.
struct Range {
    int header;
    int end;
};

// A block ends at the next header of any name. For [A], x=1, [B], [A], y=2 this gives {0,2} and
// {3,5}.
QVector<Range> sectionRanges(const QStringList &lines, const QString &section) {
    QVector<Range> ranges;
    int open = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const Parsed p = parseLine(lines[i]);
        if (p.kind != LineKind::Section)
            continue;
        if (open >= 0) {
            ranges.append({open, i});
            open = -1;
        }
        if (same(p.name, section))
            open = i;
    }
    if (open >= 0)
        ranges.append({open, int(lines.size())});
    return ranges;
}

// A repeated section is read from its first block only; later blocks are kept but
// never read, so a section pasted in twice cannot change a value behind the user's back.
Range firstRange(const QStringList &lines, const QString &section) {
    int open = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const Parsed p = parseLine(lines[i]);
        if (p.kind != LineKind::Section)
            continue;
        if (open >= 0)
            return {open, i};
        if (same(p.name, section))
            open = i;
    }
    // A missing section gives {-1,-1}; callers test header >= 0.
    return {open, open >= 0 ? int(lines.size()) : -1};
}

// Index of the key's line, or -1.
int findKey(const QStringList &lines, const QString &section, const QString &key) {
    const Range r = firstRange(lines, section);
    for (int i = r.header + 1; r.header >= 0 && i < r.end; ++i) {
        const Parsed p = parseLine(lines[i]);
        if (p.kind == LineKind::Key && same(p.name, key))
            return i;
    }
    return -1;
}

// A value must stay on its line.
QString oneLine(QString value) {
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

// Accepts an optional sign, then decimal digits or '$' with hexadecimal digits, and nothing else.
// "$FFFFFFFF" gives -1, "-$10" gives -16, "-2147483648" passes, and "2147483648", "$" and "" fail.
bool ParseIniInteger(const QString &text, int *value) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < t.size() && t[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    }
    if (i >= t.size())
        return false;
    quint64 v = 0;
    for (; i < t.size(); ++i) {
        // For a character outside Latin-1, toLatin1 gives 0, which matches no letter range, so the
        // parse fails.
        const int d = hex ? QChar(t[i]).toLatin1() : 0;
        int digit;
        if (t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
            digit = t[i].unicode() - '0';
        else if (hex && d >= 'a' && d <= 'f')
            digit = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            digit = d - 'A' + 10;
        else
            return false;
        v = v * (hex ? 16 : 10) + quint64(digit);
        // Stopping at 32 bits during accumulation keeps a long digit string from overflowing v.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    qint64 result;
    if (hex) {
        // Eight hexadecimal digits are the 32 bits of the value, sign included.
        result = qint64(qint32(quint32(v)));
        if (negative)
            result = -result;
    } else {
        result = negative ? -qint64(v) : qint64(v);
    }
    if (result < INT32_MIN || result > INT32_MAX)
        return false;
    if (value)
        *value = int(result);
    return true;
}

bool TIniDocument::sectionExists(const QString &section) const {
    return firstRange(m_lines, section).header >= 0;
}

bool TIniDocument::valueExists(const QString &section, const QString &key) const {
    return findKey(m_lines, section, key) >= 0;
}

QString TIniDocument::readString(const QString &section, const QString &key,
                                 const QString &def) const {
    const int i = findKey(m_lines, section, key);
    // A key present with an empty value returns empty text, not def.
    return i < 0 ? def : parseLine(m_lines[i]).value;
}

int TIniDocument::readInteger(const QString &section, const QString &key, int def) const {
    const int i = findKey(m_lines, section, key);
    int v;
    // A value that does not parse also gives def.
    if (i < 0 || !ParseIniInteger(parseLine(m_lines[i]).value, &v))
        return def;
    return v;
}

bool TIniDocument::readBool(const QString &section, const QString &key, bool def) const {
    // Any nonzero integer is true. Text such as "true" does not parse, so it gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

// Keys in file order and as written, repeats included.
QStringList TIniDocument::readSection(const QString &section) const {
    QStringList keys;
    const Range r = firstRange(m_lines, section);
    for (int i = r.header + 1; r.header >= 0 && i < r.end; ++i) {
        const Parsed p = parseLine(m_lines[i]);
        if (p.kind == LineKind::Key)
            keys.append(p.name);
    }
    return keys;
}

QStringList TIniDocument::readSectionValues(const QString &section) const {
    // One pass: a section of thousands of instances is read at every start.
    QStringList out;
    QHash<QString, QString> first; // case-folded key -> the first value
    const Range r = firstRange(m_lines, section);
    for (int i = r.header + 1; r.header >= 0 && i < r.end; ++i) {
        const Parsed p = parseLine(m_lines[i]);
        if (p.kind != LineKind::Key)
            continue;
        // A repeated key reads the first one's value, as the lookup of a single key does.
        const auto it = first.constFind(p.name.toCaseFolded());
        const QString &value =
            it != first.constEnd() ? *it : *first.insert(p.name.toCaseFolded(), p.value);
        out.append(p.name + QLatin1Char('=') + value);
    }
    return out;
}

void TIniDocument::writeString(const QString &section, const QString &key, const QString &value) {
    const QString k = oneLine(key).trimmed();
    const QString v = oneLine(value);
    const int existing = findKey(m_lines, section, k);
    if (existing >= 0) {
        // Keeps the name as written in the file: writing "Name" over an existing "name" leaves
        // "name".
        m_lines[existing] = parseLine(m_lines[existing]).name + QLatin1Char('=') + v;
        return;
    }
    const Range r = firstRange(m_lines, section);
    if (r.header < 0) {
        // A missing section is appended at the end with its one key.
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(k + QLatin1Char('=') + v);
        return;
    }
    // After the section's last non-blank line, so the blank line before the
    // next section stays where it is.
    int at = r.header;
    // For [A], x=1, blank, [B], at ends on x=1, so the new key goes in before the blank line.
    for (int i = r.header + 1; i < r.end; ++i)
        if (!m_lines[i].trimmed().isEmpty())
            at = i;
    m_lines.insert(at + 1, k + QLatin1Char('=') + v);
}

void TIniDocument::writeKeys(const QString &section, const QList<QPair<QString, QString>> &keys) {
    // An existing section is written key by key. For a new section, a repeated key keeps its first
    // position with the last value. An empty key list writes no header.
    if (sectionExists(section)) {
        for (const auto &kv : keys)
            writeString(section, kv.first, kv.second);
        return;
    }
    if (keys.isEmpty())
        return;
    // A new section: the same lines key by key writes would give, without looking
    // each key up in a growing section.
    QStringList names, values;
    QHash<QString, qsizetype> at;
    for (const auto &kv : keys) {
        const QString k = oneLine(kv.first).trimmed();
        const auto it = at.constFind(k.toCaseFolded());
        if (it != at.constEnd()) {
            values[*it] = oneLine(kv.second);
            continue;
        }
        at.insert(k.toCaseFolded(), names.size());
        names.append(k);
        values.append(oneLine(kv.second));
    }
    m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
    for (qsizetype i = 0; i < names.size(); ++i)
        m_lines.append(names[i] + QLatin1Char('=') + values[i]);
}

void TIniDocument::writeInteger(const QString &section, const QString &key, int value) {
    writeString(section, key, QString::number(value));
}

void TIniDocument::writeBool(const QString &section, const QString &key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniDocument::eraseSection(const QString &section) {
    const QVector<Range> ranges = sectionRanges(m_lines, section);
    // Erased from the last block back to the first, so the indices of earlier blocks stay valid.
    for (auto r = ranges.crbegin(); r != ranges.crend(); ++r)
        m_lines.erase(m_lines.begin() + r->header, m_lines.begin() + r->end);
}

void TIniDocument::deleteKey(const QString &section, const QString &key) {
    const int i = findKey(m_lines, section, key);
    // Only the first matching line of the first block goes; repeats stay.
    if (i >= 0)
        m_lines.removeAt(i);
}

bool TIniFile::read(TIniDocument &doc, QString *error) const {
    // Reset first, so a failure leaves an empty document.
    doc = TIniDocument();
    struct stat st {};
    // With lstat, a dangling link is not missing: the read is tried and fails. Only a path that
    // does not exist at all counts as an empty file.
    if (::lstat(QFile::encodeName(m_path).constData(), &st) != 0 && errno == ENOENT)
        return true; // not written yet: every setting has its default
    QStringList lines;
    QString why;
    if (!ReadTextLines(m_path, lines, &why, TextRule::Settings)) {
        if (error)
            *error = why;
        return false;
    }
    doc = TIniDocument(lines);
    return true;
}

TIniDocument TIniFile::read() const {
    TIniDocument doc;
    // Any read error is dropped, and the empty document gives every default.
    read(doc);
    return doc;
}

bool TIniFile::Update(const std::function<void(TIniDocument &)> &edit, QString *error) {
    // Kept as a local for the whole of Update, covering the reread, the edit and the write.
    const TFileLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.locked()) {
        if (error)
            *error = QStringLiteral("The settings file %1 cannot be locked for saving: %2")
                         .arg(m_path, lock.error());
        return false;
    }
    // Read under the lock: another process may have saved since we last looked. A
    // file that exists but cannot be read is never replaced: the new file would hold
    // only the keys of this save.
    TIniDocument doc;
    QString why;
    if (!read(doc, &why)) {
        if (error)
            *error = QStringLiteral("The settings file %1 cannot be read: %2").arg(m_path, why);
        return false;
    }
    const QStringList before = doc.lines();
    edit(doc);
    // An unchanged document is written anyway when the file does not exist, so even an edit that
    // adds nothing creates the file.
    if (doc.lines() == before && QFile::exists(m_path))
        return true;
    if (!WriteFileAtomic(m_path, EncodeCrLfLines(doc.lines()), &why)) {
        if (error)
            *error = QStringLiteral("The settings file %1 cannot be saved: %2").arg(m_path, why);
        return false;
    }
    return true;
}

bool TIniFile::WriteString(const QString &section, const QString &key, const QString &value) {
    // Each of these calls locks, rereads and rewrites the file once on its own; several values can
    // be saved together with one Update call.
    return Update([&](TIniDocument &d) { d.writeString(section, key, value); });
}

bool TIniFile::WriteInteger(const QString &section, const QString &key, int value) {
    return Update([&](TIniDocument &d) { d.writeInteger(section, key, value); });
}

bool TIniFile::WriteBool(const QString &section, const QString &key, bool value) {
    return Update([&](TIniDocument &d) { d.writeBool(section, key, value); });
}

bool TIniFile::EraseSection(const QString &section) {
    return Update([&](TIniDocument &d) { d.eraseSection(section); });
}
