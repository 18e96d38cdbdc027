/*
 * Reads and writes batch files, which hold a header line followed by one eight-line record per
 * job. BatchToLines turns a batch into those lines, and appendRecord turns one record back into a
 * job. LoadBatchFile and TBatchFileJobs::load both check the file through readBatchText and then
 * cut its text with LineReader, skipping the same records, so their row numbers agree.
 * SaveBatchFile writes the lines out. Load and save tell the editor through the shared
 * batchFileHooks record, and callHook skips any hook that was never set.
 */
#include "model/BatchFile.h"

#include "platform/FileProblem.h"

#include "formats/TextFile.h"
#include "model/Globals.h"
#include "model/Messages.h"

namespace {

// Uppercases only a to z, one character for one, so the result has the same length as the input
// and a keyword's length can be used as an offset into the original text.
QString asciiUpper(const QString &s) {
    QString u = s;
    for (QChar &c : u) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return u;
}

// A field that holds a line break would shift every following record.
QString oneLine(const QString &field) {
    // A CR LF pair becomes one space before lone CR and LF are each replaced, so "a\r\nb" gives "a
    // b" rather than two spaces.
    if (!field.contains(QLatin1Char('\r')) && !field.contains(QLatin1Char('\n')))
        return field;
    QString s = field;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// A keyword in upper case and the command that a first line starting with it is read as; both
// SECTION and REMARK read as Remark.
struct Keyword {
    const char *text;
    TJobCommand command;
};

// Reader order: the first keyword the line begins with decides.
const Keyword keywords[] = {
    {"RUNVELLORAN", TJobCommand::RunVelloran},
    {"COPY", TJobCommand::Copy},
    {"RENAME", TJobCommand::Rename},
    {"MAKEDIR", TJobCommand::MakeDir},
    {"DELETE", TJobCommand::Delete},
    {"DELTREE", TJobCommand::DelTree},
    {"END PROCESS", TJobCommand::EndProcess},
    {"KILL PROCESS", TJobCommand::KillProcess},
    {"TEXT TO CLIPBOARD", TJobCommand::TextToClipboard},
    {"SECTION", TJobCommand::Remark},
    {"REMARK", TJobCommand::Remark},
};

// Builds a record's first line. A Run job writes only its file name, since a line with no keyword
// reads back as Run. RunVelloran writes "RunVelloran" because its display name "Run Velloran"
// would not match the reader's keyword. Remark writes only its keyword. The other commands write
// their display name, which uppercases to a reader keyword, then a space and the file name, e.g.
// "Copy a.txt".
QString commandLine(const TBatchJob &job) {
    switch (job.Command) {
    case TJobCommand::RunVelloran:
        return QStringLiteral("RunVelloran");
    case TJobCommand::Run:
        return job.FileName;
    case TJobCommand::Remark:
        return QStringLiteral("Remark");
    default:
        return CommandName(job.Command) + QLatin1Char(' ') + job.FileName;
    }
}

// An unset std::function tests false, so a hook nobody set is skipped instead of throwing
// std::bad_function_call.
template <typename F> void callHook(const F &f) {
    if (f)
        f();
}

} // namespace

// One hooks record for the whole program, made on first use; load and save read its members at
// each call.
BatchFileHooks &batchFileHooks() {
    static BatchFileHooks hooks;
    return hooks;
}

// Returns text unchanged when neither end needs trimming; " \tab\n" gives "ab".
QString TrimBlanks(const QString &text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return (b == 0 && e == text.size()) ? text : text.mid(b, e - b);
}

QString TaskNameFromHeader(const QString &header) {
    // The whole header line is the task name when it holds '#' but not "Tarnwick{"; any other
    // header gives an empty name.
    if (header.contains(QLatin1Char('#')) && !header.contains(QLatin1String("Tarnwick{")))
        return header;
    return QString();
}

// Writes the header (the task name, or DefaultBatchHeader when there is none), then eight lines
// per job in the order appendRecord reads them: first line, WorkingDir, Parameter, Delay, Max,
// Min, Wait, and a last line holding Color for Remark, Instance for RunVelloran and Priority
// otherwise.
QStringList BatchToLines(TBatch &batch) {
    QStringList lines;
    // Room for the header and eight lines per job: 3 jobs give 25.
    lines.reserve(1 + batch.count() * 8);
    lines.append(oneLine(batch.taskName().isEmpty() ? DefaultBatchHeader : batch.taskName()));
    for (int row = 0; row < batch.count(); ++row) {
        // A Run job with an empty file name would write an empty first line, which the reader
        // skips as no job, so the name becomes NewItemFileName in the batch itself and not only in
        // the output.
        if (batch.job(row).Command == TJobCommand::Run && batch.job(row).FileName.isEmpty()) {
            TBatchJob j = batch.job(row);
            j.FileName = NewItemFileName;
            batch.setJob(row, j);
        }
        const TBatchJob &job = batch.job(row);
        QString first = commandLine(job);
        // A leading ';' marks a disabled job; appendRecord strips it and clears Enabled.
        if (!job.Enabled)
            first.prepend(QLatin1Char(';'));
        lines.append(oneLine(first));
        lines.append(oneLine(job.WorkingDir));
        lines.append(oneLine(job.Parameter));
        lines.append(oneLine(job.Delay));
        lines.append(oneLine(job.Max));
        lines.append(oneLine(job.Min));
        lines.append(oneLine(job.Wait));
        if (job.Command == TJobCommand::Remark)
            lines.append(QString::number(job.Color));
        else if (job.Command == TJobCommand::RunVelloran)
            lines.append(oneLine(job.Instance));
        else
            lines.append(oneLine(job.Priority));
    }
    return lines;
}

namespace {

// One eight-line record (rec[0] is its first line); a record with an empty first
// line holds no job.
void appendRecord(const QString *rec, QVector<TBatchJob> &jobs) {
    // Blanks around the first line are dropped before the ';' and keyword checks; an empty first
    // line adds nothing.
    QString text = TrimBlanks(rec[0]);
    if (text.isEmpty())
        return;
    TBatchJob job;
    job.Enabled = true;
    if (text.startsWith(QLatin1Char(';'))) {
        text.remove(0, 1);
        job.Enabled = false;
    }
    // With no keyword, the whole text is a Run job's file name.
    job.Command = TJobCommand::Run;
    job.FileName = text;
    // Example: ";copy  a.txt" is disabled, its upper form "COPY  A.TXT" matches COPY, and mid(4)
    // trimmed gives FileName "a.txt".
    const QString upper = asciiUpper(text);
    for (const Keyword &kw : keywords) {
        const QLatin1String word(kw.text);
        if (!upper.startsWith(word))
            continue;
        job.Command = kw.command;
        // RunVelloran always gets VelloranFileName and Remark an empty name, whatever follows the
        // keyword.
        if (kw.command == TJobCommand::RunVelloran)
            job.FileName = VelloranFileName;
        else if (kw.command == TJobCommand::Remark)
            job.FileName.clear();
        else
            job.FileName = TrimBlanks(text.mid(word.size()));
        break;
    }
    // A Copy or Rename with nothing after its keyword takes its file name from the third line, up
    // to the first comma, and the rest becomes Parameter: "a.txt,b.txt" gives "a.txt" and "b.txt".
    // Without a comma, the name stays empty and the whole line stays the Parameter. MakeDir and
    // Delete in that case take the whole third line as the name and leave Parameter empty.
    QString line3 = rec[2];
    if ((job.Command == TJobCommand::Copy || job.Command == TJobCommand::Rename) &&
        job.FileName.isEmpty()) {
        const qsizetype comma = line3.indexOf(QLatin1Char(','));
        job.FileName = comma >= 0 ? line3.left(comma) : QString();
        line3 = comma >= 0 ? line3.mid(comma + 1) : line3;
    } else if ((job.Command == TJobCommand::MakeDir || job.Command == TJobCommand::Delete) &&
               job.FileName.isEmpty()) {
        job.FileName = line3;
        line3.clear();
    }
    job.WorkingDir = rec[1];
    job.Parameter = line3;
    const QString &line8 = rec[7];
    // The eighth line is read as BatchToLines wrote it. Remark has no priority, RunVelloran always
    // gets NormalPriority, and for other commands an empty line reads as NormalPriority.
    switch (job.Command) {
    case TJobCommand::Remark:
        job.Priority.clear();
        break;
    case TJobCommand::RunVelloran:
        job.Priority = NormalPriority;
        break;
    default:
        job.Priority = line8.isEmpty() ? NormalPriority : line8;
    }
    job.Max = rec[4];
    job.Min = rec[5];
    job.Wait = rec[6];
    job.Delay = job.Command == TJobCommand::Remark ? QString() : rec[3];
    // An empty eighth line, or NormalPriority there, gives LastLoggedInInstance.
    if (job.Command == TJobCommand::RunVelloran)
        job.Instance = (line8.isEmpty() || line8 == NormalPriority) ? LastLoggedInInstance : line8;
    // Color is parsed only for Remark; a line that is not a whole number gives 0, which
    // RemarkColor draws in the default colour.
    job.Color = job.Command == TJobCommand::Remark ? NumberOrZero(line8) : 0;
    jobs.append(std::move(job));
}

} // namespace

void LinesToJobs(const QStringList &lines, QVector<TBatchJob> &jobs) {
    jobs.clear();
    const qsizetype records = lines.isEmpty() ? 0 : (lines.size() - 1) / 8;
    jobs.reserve(records);
    for (qsizetype k = 0; k < records; ++k)
        appendRecord(lines.constData() + 1 + k * 8, jobs);
}

namespace {

// The lines of a text as SplitLines cuts them, one at a time, so that a long batch is
// never held as a list of lines next to its jobs.
class LineReader {
public:
    // Keeps a reference, so the text must outlive the reader and stay unchanged while it reads.
    explicit LineReader(const QString &text) : m_text(text) {}
    // Each CR LF pair, lone CR or lone LF ends one line, and a break at the very end yields no
    // extra empty line: "a\r\nb\n" gives "a", then "b", then false.
    bool next(QString &line) {
        const qsizetype n = m_text.size();
        if (m_pos >= n)
            return false;
        qsizetype i = m_pos;
        const QChar *d = m_text.constData();
        while (i < n && d[i] != QLatin1Char('\r') && d[i] != QLatin1Char('\n'))
            ++i;
        line = m_text.mid(m_pos, i - m_pos);
        if (i < n && d[i] == QLatin1Char('\r') && i + 1 < n && d[i + 1] == QLatin1Char('\n'))
            ++i;
        m_pos = i + 1;
        return true;
    }
    // pos() is where the next line starts; TBatchFileJobs stores it so that seek() can come back
    // to a record.
    qsizetype pos() const { return m_pos; }
    void seek(qsizetype pos) { m_pos = pos; }

private:
    const QString &m_text;
    qsizetype m_pos = 0;
};

// Counts lines by LineReader's rules: "a\r\nb" gives 2, "a\n" gives 1, and empty text gives 0. The
// early return keeps a final break from adding a line.
qsizetype countLines(const QString &text) {
    qsizetype count = 0;
    const qsizetype n = text.size();
    const QChar *d = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] == QLatin1Char('\r') || d[i] == QLatin1Char('\n')) {
            ++count;
            if (d[i] == QLatin1Char('\r') && i + 1 < n && d[i + 1] == QLatin1Char('\n'))
                ++i;
            if (i + 1 == n)
                return count;
        }
    }
    return n > 0 ? count + 1 : 0;
}

// Reads the whole file into content and its first line into header, telling the user
// when it cannot be used. Returns the error code, 0 on success.
int readBatchText(const QString &path, QString &content, QString &header) {
    TraceStep(QStringLiteral("LoadBatchFile: ") + path);
    QString readError;
    if (!ReadTextFile(path, content, &readError)) {
        // The fixed text guesses; the second line says what really happened.
        const QString problem = FileReadProblem(path);
        ShowErrorMessage(1,
                         path + QStringLiteral(": ") + (problem.isEmpty() ? readError : problem));
        return 1;
    }
    // This reader only fetches the header; callers read the text again from the start with their
    // own reader.
    LineReader reader(content);
    const bool empty = !reader.next(header);
    // An empty file is taken for a damaged one rather than for an empty batch.
    if (empty || !header.startsWith(QLatin1String("Tarnwick"))) {
        ShowErrorMessage(
            2,
            path + (empty ? QStringLiteral(": the file is empty")
                          : QStringLiteral(": its first line does not begin with \"Tarnwick\"")));
        return 2;
    }
    return 0;
}

} // namespace

// On a read error the file name is cleared, so the batch no longer names the failed file, while
// the jobs and task name stay as they were.
int LoadBatchFile(TBatch &batch) {
    const QString path = batch.fileName();
    QString content;
    QString header;
    if (const int error = readBatchText(path, content, header)) {
        batch.setFileName(QString());
        return error;
    }
    LineReader reader(content);
    // Skips the header that readBatchText has already checked.
    reader.next(header);
    BatchFileHooks &hooks = batchFileHooks();
    if (!StartingUp)
        callHook(hooks.clearDisplay);
    // The task name is emptied before clearScheduleState runs and set from the new header only
    // after it.
    batch.setTaskName(QString());
    callHook(hooks.clearScheduleState);
    batch.setTaskName(TaskNameFromHeader(header));
    QVector<TBatchJob> jobs;
    // Reserves from the line count less the header: 17 lines give 2 jobs. Records with an empty
    // first line may leave some of that room unused.
    jobs.reserve((countLines(content) - 1) / 8);
    QString rec[8];
    for (;;) {
        int got = 0;
        // Each pass takes eight lines; a shorter last group ends the loop and is dropped.
        while (got < 8 && reader.next(rec[got]))
            ++got;
        if (got < 8)
            break; // an incomplete last record holds no job
        appendRecord(rec, jobs);
    }
    // Frees the file text before the jobs go into the batch.
    content.clear();
    batch.setJobs(jobs);
    if (!jobs.isEmpty())
        callHook(hooks.clearSelection);
    callHook(hooks.refreshScheduleState);
    // Modified is cleared last, since setJobs leaves it alone.
    batch.setModified(false);
    return 0;
}

// Path, records and count are reset first, so a failed load leaves an empty object with no file
// name.
int TBatchFileJobs::load(const QString &path) {
    m_path = path;
    m_records.clear();
    m_enabled = 0;
    QString header;
    if (const int error = readBatchText(path, m_text, header)) {
        m_text.clear();
        m_path.clear();
        return error;
    }
    LineReader reader(m_text);
    reader.next(header);
    QString first, rest;
    for (;;) {
        // The start is taken before the first line is read, so job() can seek straight to the
        // record.
        const qsizetype start = reader.pos();
        if (!reader.next(first))
            break;
        int got = 1;
        while (got < 8 && reader.next(rest))
            ++got;
        if (got < 8)
            break; // an incomplete last record holds no job
        const QString text = TrimBlanks(first);
        // Skips exactly the records appendRecord would skip, so rows match the jobs LoadBatchFile
        // builds; a job counts as enabled when its trimmed first line has no leading ';'.
        if (text.isEmpty())
            continue; // a record with an empty first line holds no job
        m_records.append(start);
        if (!text.startsWith(QLatin1Char(';')))
            ++m_enabled;
    }
    m_records.squeeze();
    return 0;
}

// Re-reads the eight lines from the stored offset and parses them with appendRecord; row must be
// in range, as at() requires. Only complete records were stored, so all eight lines are there.
TBatchJob TBatchFileJobs::job(int row) const {
    LineReader reader(m_text);
    reader.seek(m_records.at(row));
    QString rec[8];
    for (QString &line : rec)
        reader.next(line);
    QVector<TBatchJob> one;
    appendRecord(rec, one);
    // value(0) gives a default job if appendRecord added none.
    return one.value(0);
}

bool SaveBatchFile(TBatch &batch) {
    TraceStep(QStringLiteral("file_saveClick"));
    QString path = batch.fileName();
    if (path.isEmpty())
        return false;
    BatchFileHooks &hooks = batchFileHooks();
    // The extension is compared in lower case: "jobs.TWK" stays as it is, "jobs.txt" becomes
    // "jobs.txt.twk" and "jobs" becomes "jobs.twk". The batch then takes the new name and the
    // caption hook runs.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? path.mid(dot).toLower() : QString();
    if (ext != BatchExtension) {
        path += BatchExtension;
        batch.setFileName(path);
        callHook(hooks.updateFormCaption);
    }
    // BatchToLines may first set empty Run names to NewItemFileName in the batch; the lines are
    // then written with CR LF breaks.
    const bool ok = WriteFileAtomic(path, EncodeCrLfLines(BatchToLines(batch)));
    if (!ok) {
        ShowErrorMessage(3);
        return false;
    }
    // addRecentFile takes the path, so it is tested here rather than through callHook.
    if (hooks.addRecentFile)
        hooks.addRecentFile(path);
    // Modified is cleared and command states refreshed only after a successful write.
    batch.setModified(false);
    callHook(hooks.updateCommandStates);
    return true;
}
