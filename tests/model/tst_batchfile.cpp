#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "formats/TextFile.h"
#include "model/BatchFile.h"
#include "model/Globals.h"
#include "model/Messages.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

// Every line, including the last, gets a CRLF, so files built here always end with a line break.
QByteArray crlf(const QStringList &lines) {
    QByteArray b;
    for (const QString &l : lines)
        b += l.toUtf8() + "\r\n";
    return b;
}

// Truncate makes a rewrite of the same path (load() always uses "in.twk") drop any longer earlier
// content.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be read yields a marker text instead of empty bytes, so a comparison with an
// expected empty file can never pass by accident.
QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// One record: line 1 and the seven lines after it.
QStringList record(const QString &l1, const QString &l2 = {}, const QString &l3 = {},
                   const QString &l4 = {}, const QString &l5 = {}, const QString &l6 = {},
                   const QString &l7 = {}, const QString &l8 = {}) {
    // Missing lines default to empty strings, so each call always yields exactly eight lines.
    return {l1, l2, l3, l4, l5, l6, l7, l8};
}

TBatchJob job(TJobCommand c, const QString &file, const QString &param = {}) {
    TBatchJob j;
    j.Command = c;
    j.FileName = file;
    j.Parameter = param;
    j.Priority = NormalPriority;
    j.Delay = "0";
    return j;
}

} // namespace

class TestBatchFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/batchfile-XXXXXX"};
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Always loads through the same "in.twk", so fileJobsMatchTheReader can reread the exact bytes
    // that the editor's reader saw. Returns the reader's error code, with 0 for success.
    int load(TBatch &b, const QByteArray &bytes) {
        const QString p = path("in.twk");
        writeBytes(p, bytes);
        b.setFileName(p);
        return LoadBatchFile(b);
    }

private slots:
    void init() {
        ResetGlobals();
        // Clearing every hook lets a slot install only the callbacks it checks. With no hooks
        // installed, the reader only loads.
        batchFileHooks() = BatchFileHooks();
    }

    // Records are eight lines after the header: 9 lines give one job, and 16 lines still give one,
    // because the trailing seven-line fragment is dropped. Only 17 lines complete a second record.
    void recordCount_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("jobs");
        QTest::newRow("header only") << 1 << 0;
        QTest::newRow("one record") << 9 << 1;
        QTest::newRow("partial second record") << 16 << 1;
        QTest::newRow("two records") << 17 << 2;
    }
    void recordCount() {
        QFETCH(int, lines);
        QFETCH(int, jobs);
        QStringList l{"Tarnwick 3.0"};
        while (l.size() < lines)
            l << QString("/bin/prog%1").arg(l.size());
        // A cut-off last record is dropped silently: no message box is raised.
        MessageRecorder rec;
        TBatch b;
        QCOMPARE(load(b, crlf(l)), 0);
        QCOMPARE(b.count(), jobs);
        QVERIFY(rec.boxes.isEmpty());
    }

    // The header must start with "Tarnwick" in that exact case and with no leading blank;
    // otherwise the load fails with code 2. Only the "Tarnwick#..." form is kept as the task name.
    // A plain header, or one with '{' right after the word, leaves the task name empty.
    void header_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("task");
        QTest::newRow("plain") << "Tarnwick 3.0" << 0 << "";
        QTest::newRow("task name") << "Tarnwick#Nightly#{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}" << 0
                                   << "Tarnwick#Nightly#{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}";
        QTest::newRow("brace form never a task") << "Tarnwick{x}#y" << 0 << "";
        QTest::newRow("lower case header") << "tarnwick 3.0" << 2 << "";
        QTest::newRow("leading blank") << " Tarnwick 3.0" << 2 << "";
        QTest::newRow("other file") << "[Options]" << 2 << "";
    }
    void header() {
        QFETCH(QString, header);
        QFETCH(int, error);
        QFETCH(QString, task);
        MessageRecorder rec;
        TBatch b;
        // The preset task name shows that a failed load keeps it, while a successful load replaces
        // it, even with an empty one.
        b.setTaskName("old task");
        QCOMPARE(load(b, crlf(QStringList{header} + record("/bin/true"))), error);
        if (error) {
            // The box's first line is the numbered error text, and the second names the file and
            // the reason.
            QCOMPARE(rec.texts().value(0).section('\n', 0, 0), ErrorText(error));
            QVERIFY(rec.texts().value(0).section('\n', 1).endsWith(
                ": its first line does not begin with \"Tarnwick\""));
            QCOMPARE(rec.boxes[0].caption, QString("Tarnwick"));
            QCOMPARE(rec.boxes[0].icon, MsgIcon::Error);
            QVERIFY(b.fileName().isEmpty());
            QCOMPARE(b.taskName(), QString("old task"));
        } else {
            QCOMPARE(b.taskName(), task);
        }
    }

    // The numbered box keeps its text; a second line names the file and the reason.
    void failedLoadKeepsBatch_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing" << 1 << "No such file or directory";
        QTest::newRow("folder") << "folder" << 1 << "it is a folder";
        QTest::newRow("empty file") << "empty" << 2 << "the file is empty";
        QTest::newRow("not a batch")
            << "foreign" << 2 << "its first line does not begin with \"Tarnwick\"";
    }
    void failedLoadKeepsBatch() {
        QFETCH(QString, kind);
        QFETCH(int, error);
        QFETCH(QString, reason);
        // For "missing" nothing is created, so the path stays absent.
        QString p = path("target-" + kind);
        if (kind == "folder")
            QVERIFY(QDir().mkpath(p));
        else if (kind == "empty")
            writeBytes(p, {});
        else if (kind == "foreign")
            writeBytes(p, "hello\r\n");
        MessageRecorder rec;
        TBatch b;
        // The batch already holds one modified job. A failed load must clear only the file name,
        // leaving the job and the modified flag as they were.
        b.appendJob(job(TJobCommand::Copy, "/a", "/b"));
        b.setModified(true);
        b.setFileName(p);
        QCOMPARE(LoadBatchFile(b), error);
        QCOMPARE(rec.texts(), QStringList{ErrorText(error) + "\n" + p + ": " + reason});
        QVERIFY(b.fileName().isEmpty());
        QCOMPARE(b.count(), 1);
        QVERIFY(b.modified());
    }

    void commandLine_data() {
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line3");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("parameter");
        QTest::newRow("run") << "/usr/bin/prog"
                             << "-x" << true << "Run"
                             << "/usr/bin/prog"
                             << "-x";
        QTest::newRow("disabled run velloran") << ";RunVelloran"
                                               << "/s/a.xml" << false << "Run Velloran"
                                               << "Velloran"
                                               << "/s/a.xml";
        QTest::newRow("velloran ignores tail") << "RUNVELLORAN whatever"
                                               << "" << true << "Run Velloran"
                                               << "Velloran"
                                               << "";
        QTest::newRow("copy") << "Copy /a/*.csv"
                              << "/b/" << true << "Copy"
                              << "/a/*.csv"
                              << "/b/";
        // The keyword needs no blank after it, so "copy.bat" is a Copy of ".bat".
        QTest::newRow("keyword glued to name") << "copy.bat"
                                               << "" << true << "Copy"
                                               << ".bat"
                                               << "";
        QTest::newRow("older copy") << "Copy"
                                    << "/a.txt,/d/b/" << true << "Copy"
                                    << "/a.txt"
                                    << "/d/b/";
        QTest::newRow("older copy without comma") << "Copy"
                                                  << "/a.txt" << true << "Copy"
                                                  << ""
                                                  << "/a.txt";
        QTest::newRow("older rename") << "rename"
                                      << "/x,/y,z" << true << "Rename"
                                      << "/x"
                                      << "/y,z";
        QTest::newRow("older makedir") << "MakeDir"
                                       << "/New" << true << "MakeDir"
                                       << "/New"
                                       << "";
        QTest::newRow("older delete") << "DELETE  "
                                      << "/t/*.tmp" << true << "Delete"
                                      << "/t/*.tmp"
                                      << "";
        QTest::newRow("deltree") << "DelTree   /old  "
                                 << "" << true << "DelTree"
                                 << "/old"
                                 << "";
        QTest::newRow("end process") << "end process app.bin"
                                     << "" << true << "End Process"
                                     << "app.bin"
                                     << "";
        QTest::newRow("kill process") << "Kill Process app.bin"
                                      << "" << true << "Kill Process"
                                      << "app.bin"
                                      << "";
        // Blanks between the keyword and the text are trimmed, but blanks inside the text are
        // kept.
        QTest::newRow("clipboard") << "Text to Clipboard  hello world"
                                   << "" << true << "Text to Clipboard"
                                   << "hello world"
                                   << "";
        QTest::newRow("remark") << "Remark"
                                << "a note" << true << "Remark"
                                << ""
                                << "a note";
        QTest::newRow("section is a remark") << "section 2"
                                             << "n" << true << "Remark"
                                             << ""
                                             << "n";
        // Prefix matching wins over a program name, so "Remarks.exe" becomes a Remark, not a Run.
        QTest::newRow("remarks.exe is a remark") << "Remarks.exe"
                                                 << "" << true << "Remark"
                                                 << ""
                                                 << "";
        QTest::newRow("blanks and tabs trimmed") << " \t/bin/ls\t "
                                                 << "" << true << "Run"
                                                 << "/bin/ls"
                                                 << "";
        // Only one ';' is removed. The next ';' blocks keyword matching, so the line becomes a
        // disabled Run named ";Copy /a".
        QTest::newRow("double semicolon stays in the name") << ";;Copy /a"
                                                            << "" << false << "Run"
                                                            << ";Copy /a"
                                                            << "";
    }
    void commandLine() {
        QFETCH(QString, line1);
        QFETCH(QString, line3);
        QFETCH(bool, enabled);
        QFETCH(QString, command);
        QFETCH(QString, fileName);
        QFETCH(QString, parameter);
        TBatch b;
        QCOMPARE(load(b, crlf(QStringList{"Tarnwick 3.0"} + record(line1, "", line3))), 0);
        QCOMPARE(b.count(), 1);
        QCOMPARE(b.job(0).Enabled, enabled);
        QCOMPARE(CommandName(b.job(0).Command), command);
        QCOMPARE(b.job(0).FileName, fileName);
        QCOMPARE(b.job(0).Parameter, parameter);
    }

    void blankFirstLineSkipsRecord() {
        TBatch b;
        const QStringList lines = QStringList{"Tarnwick 3.0"} + record(" \t ", "w", "p") +
                                  record("/bin/b", " w ", " p ", "500", "X", "x", "X", "Idle");
        QCOMPARE(load(b, crlf(lines)), 0);
        QCOMPARE(b.count(), 1);
        const TBatchJob &j = b.job(0);
        // Lines 2 to 8 are taken as they stand.
        QCOMPARE(j.WorkingDir, QString(" w "));
        QCOMPARE(j.Parameter, QString(" p "));
        QCOMPARE(j.Delay, QString("500"));
        QCOMPARE(j.Max, QString("X"));
        QCOMPARE(j.Min, QString("x"));
        QCOMPARE(j.Wait, QString("X"));
        QCOMPARE(j.Priority, QString("Idle"));
        QVERIFY(!b.modified());
    }

    void lineEightByCommand_data() {
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line8");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("instance");
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("delay");
        QTest::newRow("velloran instance") << "RunVelloran"
                                           << "Prod"
                                           << "Normal"
                                           << "Prod" << 0 << "7";
        QTest::newRow("velloran empty") << "RunVelloran"
                                        << ""
                                        << "Normal" << LastLoggedInInstance << 0 << "7";
        QTest::newRow("velloran Normal") << "RunVelloran"
                                         << "Normal"
                                         << "Normal" << LastLoggedInInstance << 0 << "7";
        QTest::newRow("run priority") << "/bin/x"
                                      << "High"
                                      << "High"
                                      << "" << 0 << "7";
        QTest::newRow("run empty priority") << "/bin/x"
                                            << ""
                                            << "Normal"
                                            << "" << 0 << "7";
        QTest::newRow("remark colour") << "Remark"
                                       << "255"
                                       << ""
                                       << "" << 255 << "";
        QTest::newRow("remark bad colour") << "Remark"
                                           << "red"
                                           << ""
                                           << "" << 0 << "";
        QTest::newRow("remark negative colour") << "Remark"
                                                << "-16777201"
                                                << ""
                                                << "" << -16777201 << "";
    }
    void lineEightByCommand() {
        QFETCH(QString, line1);
        QFETCH(QString, line8);
        QFETCH(QString, priority);
        QFETCH(QString, instance);
        QFETCH(int, color);
        QFETCH(QString, delay);
        TBatch b;
        QCOMPARE(load(b, crlf(QStringList{"Tarnwick 3.0"} +
                              record(line1, "", "", "7", "", "", "", line8))),
                 0);
        QCOMPARE(b.job(0).Priority, priority);
        QCOMPARE(b.job(0).Instance, instance);
        QCOMPARE(b.job(0).Color, color);
        QCOMPARE(b.job(0).Delay, delay);
    }

    void lineBreaksAndEncodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<int>("jobs");
        const QByteArray body = "\r\n\r\n0\r\n\r\n\r\n\r\nNormal";
        // LF-only and CR-only line breaks are read just like CRLF.
        QTest::newRow("LF only") << QByteArray("Tarnwick 3.0\n/bin/a\n\npar\n0\n\n\n\nNormal\n")
                                 << "/bin/a"
                                 << "par" << 1;
        QTest::newRow("CR only") << QByteArray("Tarnwick 3.0\r/bin/a\r\rpar\r0\r\r\r\rNormal")
                                 << "/bin/a"
                                 << "par" << 1;
        QTest::newRow("UTF-8") << QByteArray("Tarnwick 3.0\r\n/d/caf\xC3\xA9\r\n\r\n\xE2\x82\xAC") +
                                      body.mid(2)
                               << QString::fromUtf8("/d/caf\xC3\xA9")
                               << QString::fromUtf8("\xE2\x82\xAC") << 1;
        // Bytes that are not valid UTF-8 are read as Windows-1252, so 0xE9 becomes é and 0x80
        // becomes €, the same as in the UTF-8 row.
        QTest::newRow("Windows-1252")
            << QByteArray("Tarnwick 3.0\r\n/d/caf\xE9\r\n\r\n\x80") + body.mid(2)
            << QString::fromUtf8("/d/caf\xC3\xA9") << QString::fromUtf8("\xE2\x82\xAC") << 1;
        // The explicit length keeps the bytes after the embedded NUL, which a plain C-string
        // constructor would cut off. The reader stops at the NUL, so the only record is incomplete
        // and no job is loaded.
        QTest::newRow("NUL ends the text")
            << QByteArray("Tarnwick 3.0\r\n/bin/a\r\n\r\np\0ignored\r\n0\r\n\r\n\r\n\r\nx\r\n", 47)
            << ""
            << "" << 0;
        // A UTF-8 byte order mark before the header is skipped, so the header check still sees
        // "Tarnwick".
        QTest::newRow("byte order mark")
            << QByteArray("\xEF\xBB\xBFTarnwick 3.0\r\n/bin/a\r\n\r\np") + body.mid(2) << "/bin/a"
            << "p" << 1;
        // The same text as the UTF-8 row, encoded as UTF-16 in both byte orders.
        const QString wide =
            QString::fromUtf8("Tarnwick 3.0\r\n/d/caf\xC3\xA9\r\n\r\n\xE2\x82\xAC") +
            QString::fromLatin1(body.mid(2));
        QTest::newRow("UTF-16LE") << Utf16Bytes(wide, true) << QString::fromUtf8("/d/caf\xC3\xA9")
                                  << QString::fromUtf8("\xE2\x82\xAC") << 1;
        QTest::newRow("UTF-16BE") << Utf16Bytes(wide, false) << QString::fromUtf8("/d/caf\xC3\xA9")
                                  << QString::fromUtf8("\xE2\x82\xAC") << 1;
        // Every ASCII character has a zero byte in UTF-16: only a NUL character ends it.
        QTest::newRow("UTF-16LE NUL character ends the text")
            << Utf16Bytes(QString("Tarnwick 3.0\r\n/bin/a\r\n\r\np") + QChar(0) +
                              QString("ignored\r\n0\r\n\r\n\r\n\r\nx\r\n"),
                          true)
            << ""
            << "" << 0;
    }
    // The file name and parameter are checked only when a job is expected.
    void lineBreaksAndEncodings() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QFETCH(QString, parameter);
        QFETCH(int, jobs);
        TBatch b;
        QCOMPARE(load(b, bytes), 0);
        QCOMPARE(b.count(), jobs);
        if (jobs) {
            QCOMPARE(b.job(0).FileName, fileName);
            QCOMPARE(b.job(0).Parameter, parameter);
        }
    }

    void writerMatchesExampleFile() {
        TBatch b;
        b.setTaskName("Tarnwick#Nightly#{GUID}");
        TBatchJob v = job(TJobCommand::RunVelloran, "Velloran", "/Scenarios/Dedupe.xml");
        v.WorkingDir = SetByVelloran;
        v.Wait = "X";
        v.Instance = LastLoggedInInstance;
        TBatchJob c = job(TJobCommand::Copy, "/Data/*.csv", "/Backup/");
        c.Enabled = false;
        c.Delay = "500";
        b.appendJob(v);
        b.appendJob(c);
        b.setFileName(path("example.twk"));
        b.setModified(true);
        QVERIFY(SaveBatchFile(b));
        QVERIFY(!b.modified());
        const QByteArray expected =
            crlf({"Tarnwick#Nightly#{GUID}", "RunVelloran", "Set by Velloran",
                  "/Scenarios/Dedupe.xml", "0", "", "", "X", "Velloran as last logged in",
                  ";Copy /Data/*.csv", "", "/Backup/", "500", "", "", "", "Normal"});
        QCOMPARE(readBytes(path("example.twk")), expected);
    }

    // Every command through the writer and back, with the documented exceptions.
    void roundTrip() {
        TBatch b;
        QVector<TBatchJob> jobs;
        // One job per command, with a non-ASCII file name containing a blank; every odd-numbered
        // job is disabled, so both states go through the file.
        for (int i = 0; i < JobCommandCount; ++i) {
            TBatchJob j = job(TJobCommand(i), QString::fromUtf8("/f\xC3\xBC/%1 name").arg(i),
                              QString("param %1").arg(i));
            j.WorkingDir = QString("/work %1").arg(i);
            j.Max = "X";
            j.Wait = "X";
            j.Enabled = i % 2 == 0;
            jobs << j;
        }
        jobs[int(TJobCommand::Run)].Priority = "Idle";
        jobs[int(TJobCommand::RunVelloran)].Instance = "Prod EU";
        jobs[int(TJobCommand::RunVelloran)].Priority = "High";
        jobs[int(TJobCommand::Remark)].Color = 255;
        // The extra Run has an empty file name and is saved as NewItemFileName. The extra Velloran
        // job has an empty instance, which comes back as the last logged-in instance.
        jobs << job(TJobCommand::Run, "") << job(TJobCommand::RunVelloran, "x");
        b.setJobs(jobs);
        b.setFileName(path("rt"));
        QVERIFY(SaveBatchFile(b));
        // The name "rt" has no extension, so saving adds ".twk" and stores the new name in the
        // batch.
        QCOMPARE(b.fileName(), path("rt.twk"));
        QCOMPARE(b.job(11).FileName, NewItemFileName); // written back into the batch too

        TBatch r;
        r.setFileName(b.fileName());
        QCOMPARE(LoadBatchFile(r), 0);
        QCOMPARE(r.count(), b.count());
        for (int i = 0; i < b.count(); ++i) {
            TBatchJob want = b.job(i);
            switch (want.Command) {
            case TJobCommand::RunVelloran:
                want.FileName = VelloranFileName;
                want.Priority = NormalPriority;
                if (want.Instance.isEmpty())
                    want.Instance = LastLoggedInInstance;
                break;
            case TJobCommand::Remark:
                want.FileName.clear();
                want.Priority.clear();
                want.Delay.clear();
                break;
            default:
                break;
            }
            QCOMPARE(r.job(i), want);
        }
    }

    // ".twk" is added unless the name already ends with it in any case. A dot in a folder name
    // does not count as an extension.
    void extensionRule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "nightly"
                                      << "nightly.twk";
        QTest::newRow("upper case extension") << "A.TWK"
                                              << "A.TWK";
        QTest::newRow("other extension") << "b.txt"
                                         << "b.txt.twk";
        QTest::newRow("dot in folder only") << "d.x/nightly"
                                            << "d.x/nightly.twk";
    }
    void extensionRule() {
        QFETCH(QString, name);
        QFETCH(QString, written);
        // The "d.x" folder must exist before the last row can save into it.
        QDir().mkpath(path("d.x"));
        int captions = 0;
        // The caption hook must run once when saving changes the name, and not at all when the
        // name is kept.
        batchFileHooks().updateFormCaption = [&] { ++captions; };
        TBatch b;
        b.setFileName(path(name));
        QVERIFY(SaveBatchFile(b));
        QCOMPARE(b.fileName(), path(written));
        QCOMPARE(captions, name == written ? 0 : 1);
        QVERIFY(QFileInfo(path(written)).isFile());
    }

    // The writer turns each CRLF, LF or lone CR inside a field into a single blank, so the record
    // keeps its eight lines. The following Copy record must still be read from its own lines.
    void lineBreakInFieldStaysOneRecord() {
        TBatch b;
        b.appendJob(job(TJobCommand::TextToClipboard, "line one\r\nline two\nthree\rfour", "a\nb"));
        b.appendJob(job(TJobCommand::Copy, "/a", "/b"));
        b.setFileName(path("breaks.twk"));
        QVERIFY(SaveBatchFile(b));
        TBatch r;
        r.setFileName(b.fileName());
        QCOMPARE(LoadBatchFile(r), 0);
        QCOMPARE(r.count(), 2);
        QCOMPARE(r.job(0).FileName, QString("line one line two three four"));
        QCOMPARE(r.job(0).Parameter, QString("a b"));
        QCOMPARE(r.job(1).Command, TJobCommand::Copy);
        QCOMPARE(r.job(1).Parameter, QString("/b"));
    }

    void failedSaveLeavesOldFile_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("folder is a regular file") << "notdir";
        QTest::newRow("disk full") << "full";
    }
    // Two ways to fail: the target's folder is a regular file, or a 64 KiB tmpfs is filled. The
    // second needs root and is skipped otherwise.
    void failedSaveLeavesOldFile() {
        QFETCH(QString, how);
        QString target;
        QByteArray old;
        QString mountPoint;
        if (how == "notdir") {
            writeBytes(path("plainfile"), "x");
            target = path("plainfile/batch.twk");
        } else {
            if (geteuid() != 0)
                QSKIP("mounting a small tmpfs needs root");
            mountPoint = path("tiny");
            QDir().mkpath(mountPoint);
            if (QProcess::execute("mount",
                                  {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint}) != 0)
                QSKIP("could not mount a tmpfs here");
            target = mountPoint + "/batch.twk";
            old = crlf(QStringList{"Tarnwick 3.0"} + record("/bin/old"));
            writeBytes(target, old);
        }
        MessageRecorder rec;
        TBatch b;
        // 5000 jobs with 40-character names amount to more than 200 KB of text, far more than the
        // 64 KiB tmpfs holds.
        QVector<TBatchJob> jobs(5000, job(TJobCommand::Run, QString(40, 'x')));
        b.setJobs(jobs);
        b.setFileName(target);
        b.setModified(true);
        const bool saved = SaveBatchFile(b);
        // The file and folder listing are read before unmounting, because after umount the mount
        // point shows the empty folder beneath.
        const QByteArray after = how == "full" ? readBytes(target) : QByteArray();
        const QStringList leftovers =
            how == "full" ? QDir(mountPoint).entryList(QDir::Files | QDir::Hidden) : QStringList();
        // Unmounting before any check means a failed QVERIFY cannot leave the tmpfs mounted.
        if (!mountPoint.isEmpty())
            QProcess::execute("umount", {mountPoint});
        QVERIFY(!saved);
        // Exactly one box is raised, with error text 3. The batch stays modified and keeps all its
        // jobs.
        QCOMPARE(rec.texts(), QStringList{ErrorText(3)});
        QVERIFY(b.modified());
        QCOMPARE(b.count(), 5000);
        if (how == "full") {
            QCOMPARE(after, old);
            // The old content survives and no temporary or partial file is left beside it.
            QCOMPARE(leftovers, QStringList{"batch.twk"});
        }
    }

    // A run without the editor reads the file record by record when it needs a job: the
    // same jobs, disabled rows, skipped blank records, cut-off last record, encodings
    // and error boxes as the editor's reader.
    void fileJobsMatchTheReader_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("enabled");
        const QStringList header{"Tarnwick 3.0"};
        // Four records, one of them disabled, so three jobs are enabled.
        QTest::newRow("mixed commands")
            << crlf(header + record("/bin/run", "/w", "-a", "5", "X", "", "X", "High") +
                    record("Remark", "", "note", "", "", "", "", "255") +
                    record(";Copy /a/*", "", "/b/", "0") +
                    record("Run Velloran", "", "s.scn", "", "", "", "", "Prod"))
            << 3;
        // The blank record is skipped, the MakeDir record is kept, and the three-line tail is
        // dropped, leaving one enabled job.
        QTest::newRow("blank record skipped, cut-off record dropped")
            << crlf(header + record("  ") + record("MakeDir /x") +
                    QStringList{"Remark", "", "half"})
            << 1;
        QTest::newRow("no records") << crlf(header) << 0;
        // Mixed CR and LF breaks, with no break after the last line, still give one complete
        // Remark record.
        QTest::newRow("no line break at the end")
            << QByteArray("Tarnwick 3.0\rRemark\n\nr\n\n\n\n\n0") << 1;
        QTest::newRow("Windows-1252")
            << QByteArray("Tarnwick 3.0\r\nRemark\r\n\r\ncaf\xe9\r\n\r\n\r\n\r\n\r\n0\r\n") << 1;
        QTest::newRow("not a batch") << QByteArray("something else\r\n") << 0;
        QTest::newRow("empty file") << QByteArray() << 0;
    }
    void fileJobsMatchTheReader() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, enabled);
        TBatch b;
        MessageRecorder editorBoxes;
        // The editor's reader runs first and writes "in.twk". TBatchFileJobs then reads the same
        // file, and its code, box texts, count and each job must equal the editor's. On failure,
        // the file name is empty and the count is 0.
        const int editorError = load(b, bytes);
        const QStringList editorTexts = editorBoxes.texts();
        MessageRecorder boxes;
        TBatchFileJobs file;
        QCOMPARE(file.load(path("in.twk")), editorError);
        QCOMPARE(boxes.texts(), editorTexts);
        QCOMPARE(file.fileName(), editorError ? QString() : path("in.twk"));
        QCOMPARE(file.count(), editorError ? 0 : b.count());
        QCOMPARE(file.enabledCount(), enabled);
        for (int row = 0; row < file.count(); ++row)
            QVERIFY2(file.job(row) == b.job(row), qPrintable(QString::number(row)));
    }

    // A run without the editor installs no hooks at all: the reader then only loads.
    void loadHooks_data() {
        QTest::addColumn<bool>("startingUp");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<QString>("calls");
        // An editor load not during startup calls the hooks in this order. During startup, the
        // display is not cleared, and with no hooks installed nothing is called.
        QTest::newRow("editor") << false << true << "display,schedule,selection,refresh";
        QTest::newRow("starting up") << true << true << "schedule,selection,refresh";
        QTest::newRow("no editor") << true << false << "";
    }
    void loadHooks() {
        QFETCH(bool, startingUp);
        QFETCH(bool, editor);
        QFETCH(QString, calls);
        StartingUp = startingUp;
        QStringList seen;
        BatchFileHooks &h = batchFileHooks();
        h = BatchFileHooks();
        if (editor) {
            h.clearDisplay = [&] { seen << "display"; };
            h.clearScheduleState = [&] { seen << "schedule"; };
            h.clearSelection = [&] { seen << "selection"; };
            h.refreshScheduleState = [&] { seen << "refresh"; };
        }
        TBatch b;
        QCOMPARE(load(b, crlf(QStringList{"Tarnwick 3.0"} + record("/bin/x"))), 0);
        // The hooks are reset right after the load, because the lambdas capture the local list by
        // reference and must not outlive this slot.
        h = BatchFileHooks();
        QCOMPARE(seen.join(','), calls);
        QCOMPARE(b.count(), 1);
    }
};

// No GUI application object is needed; the batch code reaches the editor only through the hooks.
QTEST_GUILESS_MAIN(TestBatchFile)
#include "tst_batchfile.moc"
