#pragma once

// Logs of real runs of the program for the run history's tests: a run that
// succeeded, one with failed jobs, one cancelled by SIGTERM, one killed with SIGKILL
// in the middle, a log in Windows-1252 as older versions wrote it, and files in the
// log folder that are no logs. HOME is the test's own (the test runner sets it).

#include "common/E2E.h"
#include "common/TestFiles.h"
#include "execution/RunHistory.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <utility>

namespace history_fixtures {

struct Job {
    QString line1, workingDir, parameter, delay = {}, wait = {};
};

inline QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray batch(const QList<Job> &jobs) {
    QStringList lines{"Tarnwick 3.0"};
    for (const Job &j : jobs)
        lines << j.line1 << j.workingDir << j.parameter << (j.delay.isEmpty() ? "0" : j.delay) << ""
              << "" << j.wait << "Normal";
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

inline QString logDir() {
    return QDir::homePath() + "/Documents/TarnwickData/LogFiles/";
}

inline QString logOf(const QString &stem) {
    const QStringList logs = QDir(logDir()).entryList({stem + "Log_*.txt"}, QDir::Files);
    return logs.size() == 1 ? logDir() + logs[0] : QString();
}

// Waits until the log of a running batch holds `text`.
inline bool waitForLogLine(const QString &stem, const QString &text, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const QString log = logOf(stem);
        if (!log.isEmpty() && QString::fromUtf8(readBytes(log)).contains(text))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// The environment of a run without a display, on the C locale.
inline QProcessEnvironment runEnvironment(const QString &dir) {
    QProcessEnvironment env = HeadlessEnvironment();
    env.insert("LANG", "C");
    env.insert("LC_ALL", "C");
    env.insert("TARNWICK_REGISTRY_DIR",
               WriteRegistryFolder(dir + "/registry", "2.60.71", dir + "/companion"));
    return env;
}

// Runs the batches good, bad, term, kill and Café (made Windows-1252 afterwards, its
// record removed) from `dir`, and plants files that are no logs.
inline void makeFixtures(const QString &dir, const QProcessEnvironment &env) {
    const QString sb = dir + "/sand box";
    WriteTestFile(sb + "/in/a.txt", "a");
    // Every command the history names on a job's bar, a delay, and a folder the copy
    // makes on its way (its line reads like a MakeDir job's).
    WriteTestFile(dir + "/good.twk", batch({{"Remark", "", "nightly start"},
                                            {"Copy " + sb + "/in/*.txt", "", sb + "/out/"},
                                            {"/bin/true", "", "", "1100", "X"},
                                            {"MakeDir " + sb + "/made", "", ""}}));
    WriteTestFile(dir + "/bad.twk",
                  batch({{"/no/such/program", "", ""},
                         {"Remark", "", "between"},
                         {"Rename " + sb + "/missing.txt", "", sb + "/x.txt"},
                         {"RunVelloran", "Set by Velloran", sb + "/scenario.xml", "", "X"}}));
    WriteTestFile(dir + "/term.twk", batch({{"Remark", "", "first"},
                                            {"/bin/sleep", "", "30", "", "X"},
                                            {"Remark", "", "never"}}));
    WriteTestFile(dir + "/kill.twk", batch({{"Remark", "", "first"},
                                            {"/bin/sleep", "", "3", "", "X"},
                                            {"Remark", "", "never"}}));
    WriteTestFile(dir + "/Café.twk",
                  batch({{"Remark", "", "naïve"}, {"/bin/true", "", "", "", "X"}}));

    for (const char *stem : {"good", "bad", "Café"}) {
        const TarnwickRun r =
            RunTarnwick({"-execute", dir + "/" + QString::fromUtf8(stem) + ".twk"}, env);
        QVERIFY2(r.finished, stem);
    }
    for (const auto &[stem, sig] : {std::pair{"term", SIGTERM}, std::pair{"kill", SIGKILL}}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(TarnwickBinary(), {"-execute", dir + "/" + stem + ".twk"});
        QVERIFY(p.waitForStarted());
        QVERIFY2(waitForLogLine(stem, "Running /bin/sleep"), stem);
        ::kill(pid_t(p.processId()), sig);
        QVERIFY(p.waitForFinished(20000));
    }
    // The killed run's sleep outlives it by a few seconds and ends by itself.

    // The log as the Windows versions wrote it: single-byte code page, no record.
    const QString cafe = logOf("Café");
    QVERIFY(!cafe.isEmpty());
    WriteTestFile(cafe, QString::fromUtf8(readBytes(cafe)).toLatin1());
    QVERIFY(QFile::remove(RunRecordPath(cafe)));

    // Files that are no logs: one that even holds a summary-like line.
    WriteTestFile(logDir() + "notes.txt",
                  "Some notes\r\n12/12/26 10:00:00 PM UTC: Batch completed in 0 hours 0 "
                  "minutes 1 seconds.\r\n");
    WriteTestFile(logDir() + "picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11));
    WriteTestFile(logDir() + "stray.run", "Tarnwick run record 1\nbatch=/x.twk\n");
}

} // namespace history_fixtures
