/*
 * Tests for the INI layer: TIniDocument holds a file as a list of lines and looks up sections and
 * keys without regard to case, and TIniFile reads and saves such a document on disk. The two
 * helpers build a document from text split into lines and join its lines back with a bare LF. That
 * lets the in-memory cases compare plain strings, while the file cases compare exact bytes
 * including CR LF. All file cases share one temporary folder, each under its own file name. The
 * last cases check that a save rereads the file first, so two writers on one path, in one process
 * or in two, lose no keys.
 */
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "formats/IniFile.h"
#include "formats/TextFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every in-memory case starts here, with the text split into lines by SplitLines.
TIniDocument doc(const QString &text) {
    return TIniDocument(SplitLines(text));
}
// Joins with LF only, unlike the CR LF written to disk, so the expected strings of the write cases
// use \n.
QString text(const TIniDocument &d) {
    return d.lines().join('\n');
}

} // namespace

// m_dir lives as long as the test object, so every file case writes into the same temporary folder
// and must choose a file name no other case uses.
class TestIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{TestTempDir() + "/ini-XXXXXX"};

private slots:
    // Spaces around a key and its value are trimmed, and double quotes around a value are removed,
    // so "  ShowSplash = 0 " reads as 0 and "a b" loses its quotes.
    void lookupIgnoresCaseAndBlanks() {
        const TIniDocument d = doc("; comment\n"
                                   "[Options]\n"
                                   "  ShowSplash = 0 \n"
                                   "Quoted=\"a b\"\n"
                                   "Empty=\n"
                                   "[options]\n"
                                   "ShowSplash=1\n"
                                   "Later=7\n");
        QCOMPARE(d.readString("OPTIONS", "showsplash", "x"), QString("0")); // first match wins
        QCOMPARE(d.readString("Options", "Quoted", "x"), QString("a b"));
        // An empty value comes back as empty, not as the default; the default is returned only
        // when the key or the section is absent, as the next two lines show.
        QCOMPARE(d.readString("Options", "Empty", "x"), QString(""));
        QCOMPARE(d.readString("Options", "Missing", "x"), QString("x"));
        QCOMPARE(d.readString("Other", "ShowSplash", "x"), QString("x"));
        // A repeated section is read from its first block only.
        QCOMPARE(d.readInteger("options", "later", 0), 0);
        // readSection lists key names in file order with their stored spelling, from the first
        // block only, so Later from the second [options] block is absent.
        QCOMPARE(d.readSection("OPTIONS"), (QStringList{"ShowSplash", "Quoted", "Empty"}));
        // The stored 0 wins over the true default.
        QVERIFY(!d.readBool("Options", "ShowSplash", true));
        // A comment line is not a key, so even its full text finds nothing.
        QVERIFY(!d.valueExists("Options", "; comment"));
    }

    // Hex takes a $ prefix, so $1F gives 31. Text that is not a whole 32-bit number yields the
    // default -5, including one past the int maximum, trailing letters, an empty value and a
    // fraction.
    void integers_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "698" << 698;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("hex") << "$1F" << 31;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        QTest::newRow("too large") << "2147483648" << -5;
        QTest::newRow("letters") << "12abc" << -5;
        QTest::newRow("empty") << "" << -5;
        QTest::newRow("fraction") << "1.5" << -5;
    }
    // Each row is stored as key K of section S, so only the value text changes between rows.
    void integers() {
        QFETCH(QString, value);
        QFETCH(int, expected);
        QCOMPARE(doc("[S]\nK=" + value).readInteger("S", "K", -5), expected);
    }

    // Expected layouts for a single write of k=v: a missing section is appended at the end, a new
    // key goes after the last key of its section, and an existing key changes in place.
    void writesGoWherePrivateProfilesPutThem_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty file") << ""
                                    << "A"
                                    << "k"
                                    << "[A]\nk=v";
        QTest::newRow("new section at the end") << "[A]\nx=1"
                                                << "B"
                                                << "k"
                                                << "[A]\nx=1\n[B]\nk=v";
        // "a" finds [A], and k=v goes right after x=1, before the blank line that separates it
        // from [B].
        QTest::newRow("new key at the end of its section") << "[A]\nx=1\n\n[B]\ny=2"
                                                           << "a"
                                                           << "k"
                                                           << "[A]\nx=1\nk=v\n\n[B]\ny=2";
        // The key is matched without regard to case, and the line keeps its stored spelling Key;
        // only the value changes.
        QTest::newRow("change in place keeps the key's spelling") << "[A]\nKey=1\nz=2"
                                                                  << "a"
                                                                  << "KEY"
                                                                  << "[A]\nKey=v\nz=2";
        QTest::newRow("comments stay") << "; top\n[A]\n; note\nx=1"
                                       << "A"
                                       << "x"
                                       << "; top\n[A]\n; note\nx=v";
    }
    void writesGoWherePrivateProfilesPutThem() {
        QFETCH(QString, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, after);
        TIniDocument d = doc(before);
        // Every row writes the same value, v, so the rows differ only in where it lands.
        d.writeString(section, key, "v");
        QCOMPARE(text(d), after);
    }

    // A value holding CR or LF must not add lines. After the write there are exactly two lines,
    // the header and the key, and the text [B] inside the value never becomes a section.
    void valueWithLineBreakCannotSplitTheFile() {
        TIniDocument d;
        d.writeString("A", "k", "one\r\n[B]\nx=2");
        QCOMPARE(d.lines().size(), 2);
        QVERIFY(!d.sectionExists("B"));
    }

    // Each block whose header matches without regard to case is removed, along with its keys and
    // the blank line that ended it, so the remaining sections close up.
    void eraseSectionRemovesEveryOccurrence() {
        TIniDocument d = doc("[A]\nx=1\n[Inst]\na=1\n\n[B]\ny=2\n[INST]\nb=2");
        d.eraseSection("inst");
        QCOMPARE(text(d), QString("[A]\nx=1\n[B]\ny=2"));
        QCOMPARE(d.readSectionValues("Inst"), QStringList());
    }

    // readSectionValues returns whole key=value lines in file order, and a key with an empty value
    // comes back as "Test=".
    void sectionValuesInFileOrder() {
        const TIniDocument d = doc("[I]\nProd=/p.reg\nTest=\ndup=1\nDUP=2\n");
        QCOMPARE(d.readSectionValues("i"), (QStringList{"Prod=/p.reg", "Test=", "dup=1", "DUP=1"}));
    }

    // Saves are UTF-8 with CR LF line ends. The second half writes bytes that are not valid UTF-8
    // and expects them decoded as Windows-1252.
    void fileIsCrLfUtf8AndReadsWindows1252() {
        const QString path = m_dir.filePath("enc.ini");
        TIniFile ini(path);
        // The file does not exist yet; the first write creates it.
        QVERIFY(ini.WriteString("Paths", "DefaultWorkingDir", QString::fromUtf8("/home/zoë")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[Paths]\r\nDefaultWorkingDir=/home/zo\xC3\xAB\r\n"));
        f.close();

        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Paths]\r\nDefaultWorkingDir=C:\\Users\\Zo\xEB \x80\r\n");
        f.close();
        // Lower-case names still find [Paths] and its key when reading from disk.
        QCOMPARE(ini.ReadString("paths", "defaultworkingdir", ""),
                 QString::fromUtf8("C:\\Users\\Zoë €"));
    }

    // What is read from a settings file, and its bytes after one more key is saved:
    // no key may be lost, whatever the encoding or odd bytes in it.
    void oddFilesKeepEveryKey_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("form"); // Form/Width as read
        QTest::addColumn<QString>("name"); // Paths/Name as read
        QTest::addColumn<QByteArray>("after");
        // plain is the shared content, and saved is its UTF-8 CR LF bytes after Height=600 is
        // added. Every encoded row must end up as saved, so BOM and UTF-16 input is rewritten as
        // UTF-8 without a BOM.
        const QString plain =
            QString::fromUtf8("[Paths]\r\nName=zo\xC3\xAB\r\n[Form]\r\nWidth=800\r\n");
        const QByteArray saved =
            "[Paths]\r\nName=zo\xC3\xAB\r\n[Form]\r\nWidth=800\r\nHeight=600\r\n";
        // The explicit lengths keep the embedded NUL bytes. The total is 9+8+5+8+11 = 41, plus 12
        // for "Height=600\r\n" gives 53: the NUL line stays byte for byte and Height follows
        // Width.
        QTest::newRow("NUL line")
            << QByteArray("[Paths]\r\nName=a\r\nx\0y\r\n[Form]\r\nWidth=800\r\n", 41) << "800"
            << "a"
            << QByteArray("[Paths]\r\nName=a\r\nx\0y\r\n[Form]\r\nWidth=800\r\nHeight=600\r\n", 53);
        // Trailing NUL bytes are dropped on save. With no Paths section, Name reads as the empty
        // default.
        QTest::newRow("NUL padding at the end")
            << QByteArray("[Form]\r\nWidth=800\r\n\0\0\0\0", 23) << "800"
            << "" << QByteArray("[Form]\r\nWidth=800\r\nHeight=600\r\n");
        QTest::newRow("UTF-8 byte order mark")
            << "\xEF\xBB\xBF" + plain.toUtf8() << "800" << QString::fromUtf8("zo\xC3\xAB") << saved;
        QTest::newRow("UTF-16LE byte order mark")
            << Utf16Bytes(plain, true) << "800" << QString::fromUtf8("zo\xC3\xAB") << saved;
        QTest::newRow("UTF-16BE byte order mark")
            << Utf16Bytes(plain, false) << "800" << QString::fromUtf8("zo\xC3\xAB") << saved;
        // Four NUL bytes after UTF-16 text make two NUL code units, which are dropped like the
        // byte padding.
        QTest::newRow("UTF-16LE with NUL padding")
            << Utf16Bytes(plain, true) + QByteArray(4, '\0') << "800"
            << QString::fromUtf8("zo\xC3\xAB") << saved;
        // Read from the first block, and a new key goes there too.
        QTest::newRow("repeated section")
            << QByteArray("[Form]\r\nWidth=800\r\n[Paths]\r\nName=a\r\n[form]\r\nWidth="
                          "640\r\nHeight=1\r\n")
            << "800"
            << "a"
            << QByteArray("[Form]\r\nWidth=800\r\nHeight=600\r\n[Paths]\r\nName=a\r\n[form]"
                          "\r\nWidth=640\r\nHeight=1\r\n");
    }
    // Writes raw bytes, reads three keys, adds Height with WriteInteger, then compares the whole
    // file byte for byte.
    void oddFilesKeepEveryKey() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, form);
        QFETCH(QString, name);
        QFETCH(QByteArray, after);
        // The data tag names the file, so rows in the shared folder never see each other's files.
        const QString path = m_dir.filePath(QString("odd-%1.ini").arg(QTest::currentDataTag()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        TIniFile ini(path);
        QCOMPARE(ini.ReadString("Form", "Width", "default"), form);
        QCOMPARE(ini.ReadString("Paths", "Name", ""), name);
        // In the repeated-section row the second [form] block does hold Height=1. It still reads
        // as none because only the first block counts, and the save adds Height=600 to that first
        // block.
        QCOMPARE(ini.ReadString("Form", "Height", "none"), QString("none"));
        QVERIFY(ini.WriteInteger("Form", "Height", 600));
        // f was closed after the raw write, so it can be reopened to read the saved bytes.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), after);
    }

    // Reading a missing file gives defaults. The first write creates the file, and EraseSection
    // brings the default back.
    void missingFileReadsDefaultsAndFirstWriteCreatesIt() {
        const QString path = m_dir.filePath("fresh.ini");
        TIniFile ini(path);
        QCOMPARE(ini.ReadInteger("Form", "Width", 1119), 1119);
        QVERIFY(ini.WriteInteger("Form", "Width", 800));
        QCOMPARE(ini.ReadInteger("Form", "Width", 1119), 800);
        QVERIFY(ini.EraseSection("Form"));
        QCOMPARE(ini.ReadInteger("Form", "Width", 1119), 1119);
    }

    // A plain file sits where the folder of the settings file should be. The save must fail, fill
    // the error text and leave no key readable.
    void unwritableFolderFailsAndLeavesNothing() {
        const QString blocker = m_dir.filePath("blocker");
        QFile b(blocker);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.close();
        TIniFile ini(blocker + "/Tarnwick.ini"); // a file where the folder should be
        QString error;
        // Update applies the edit function to the document and then saves; it returns false when
        // the save fails.
        QVERIFY(!ini.Update([](TIniDocument &d) { d.writeString("A", "k", "v"); }, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(ini.ReadString("A", "k", "none"), QString("none"));
    }

    // Two objects on one path act as separate writers. mine's second save must keep ShowMess from
    // theirs, and theirs must see mine's newest ShowSplash, so every read and write works on what
    // is on disk at that moment.
    void updateReadsAfreshUnderTheLock() {
        // Another writer saved after we last looked: its keys must survive our save.
        const QString path = m_dir.filePath("shared.ini");
        TIniFile mine(path), theirs(path);
        QVERIFY(mine.WriteString("Options", "ShowSplash", "1"));
        QVERIFY(theirs.WriteString("Options", "ShowMess", "0"));
        QVERIFY(mine.WriteString("Options", "ShowSplash", "0"));
        QCOMPARE(mine.ReadString("Options", "ShowMess", "?"), QString("0"));
        QCOMPARE(theirs.ReadString("Options", "ShowSplash", "?"), QString("0"));
    }

    // Runs two helper processes on one file at the same time, each given a section name and a
    // round count. The checks below expect each name's Key0 to Key4 and its key under Shared to
    // end at rounds - 1, that is 999; a lost save would leave a smaller value or -1.
    void twoProcessesSavingAtOnceLoseNothing() {
        // The helper's path comes from the build folder variable. When the helper is absent the
        // case is skipped rather than failed.
        const QString hammer =
            qEnvironmentVariable("TW_BINARY_DIR") + "/tests/settings/tw_ini_hammer";
        if (!QFileInfo(hammer).isExecutable())
            QSKIP("the helper program tw_ini_hammer is not built");
        const QString path = m_dir.filePath("Tarnwick.ini");
        const int rounds = 1000;
        QProcess a, b;
        a.start(hammer, {path, "First", QString::number(rounds)});
        b.start(hammer, {path, "Second", QString::number(rounds)});
        // Each helper gets up to 120000 ms to finish.
        QVERIFY(a.waitForFinished(120000));
        QVERIFY(b.waitForFinished(120000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);

        // read() loads the document from the file as it is now on disk.
        const TIniDocument d = TIniFile(path).read();
        for (const QString name : {"First", "Second"}) {
            for (int k = 0; k < 5; ++k)
                QCOMPARE(d.readInteger(name, QString("Key%1").arg(k), -1), rounds - 1);
            QCOMPARE(d.readInteger("Shared", name, -1), rounds - 1);
        }
        // Every line is a header, a key or the blank between sections.
        for (const QString &l : d.lines())
            QVERIFY2(l.isEmpty() || l.startsWith('[') || l.contains('='), qPrintable(l));
        // Exactly two keys under Shared, one per process, so no save duplicated a key or dropped
        // one.
        QCOMPARE(d.readSection("Shared").size(), 2);
        // No temporary file is left behind.
        QCOMPARE(QDir(m_dir.path()).entryList({"Tarnwick.ini*"}, QDir::Files).size(), 2);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
