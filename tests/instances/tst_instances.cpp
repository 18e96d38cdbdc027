/*
 * Tests the colour text conversions and the instance lookups that read the global InstancePaths
 * and InstanceColors lists. Before each slot, init() writes five "name=value" entries into those
 * globals through reference members, and cleanup() empties them afterwards, so no test sees
 * another test's edits. The colour cases check that identifiers, "$" hex and decimal forms parse,
 * and that every value written by ColorToString reads back unchanged. The lookup cases cover
 * case-insensitive name matching, splitting at the first '=', pairing of paths with colours by
 * position, and the repair of lists whose lengths differ.
 */
#include "instances/ColorText.h"
#include "instances/InstanceList.h"
#include "model/Globals.h"

#include <QtTest>

class TestInstances : public QObject {
    Q_OBJECT
    QStringList &m_paths = InstancePaths;
    QStringList &m_colors = InstanceColors;

private slots:
    // The paths include two names that differ only in case ("Prod" and "prod"), an empty value and
    // a value that contains '='. Each colour sits at the same position as its path.
    void init() {
        m_paths = {"Velloran as last logged in=default", "Prod=/i/prod.reg",
                   "Empty=", "prod=/i/second.reg", "Eq=/a=b.reg"};
        m_colors = {"Velloran as last logged in=clWhite", "Prod=clYellow", "Empty=$00CCFFCC",
                    "prod=clRed", "Eq=oops"};
    }
    // The lists are cleared through the globals themselves, so tests in other files that share the
    // globals start empty.
    void cleanup() {
        InstancePaths.clear();
        InstanceColors.clear();
    }

    // Every table entry must map to a distinct value, and the text a value writes back to must
    // equal its identifier. Each identifier, given in upper case, must parse back to the same
    // value, so identifier matching ignores case.
    void everyIdentifierBothWays() {
        QCOMPARE(ColorIdentCount(), 52);
        QSet<TColor> seen;
        for (int i = 0; i < ColorIdentCount(); ++i) {
            TColor value;
            const QString ident = ColorIdentAt(i, &value);
            QVERIFY(!seen.contains(value));
            seen.insert(value);
            QCOMPARE(ColorToString(value), ident);
            TColor back = -1;
            QVERIFY(StringToColor(ident.toUpper(), &back));
            QCOMPARE(back, value);
        }
        // A value that has an identifier is written as that identifier even when its high bits are
        // set.
        QCOMPARE(ColorToString(TColor(0xFF00001Au)), QString("clHotLight"));
        QCOMPARE(ColorToString(TColor(0xFF000019u)), QString("$FF000019")); // index 25 has no name
    }

    // Each row gives a text, whether it parses, and the value expected. Failing rows carry 0,
    // which is never checked.
    void colorTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("identifier") << "clYellow" << true << 0x00FFFF;
        QTest::newRow("identifier, other case") << "CLwindow" << true << int(0xFF000005u);
        QTest::newRow("dollar form") << "$00CCFFCC" << true << 0x00CCFFCC;
        QTest::newRow("dollar, lower case") << "$ff" << true << 255;
        QTest::newRow("dollar, high bit") << "$FF000005" << true << int(0xFF000005u);
        // A decimal value must fit a signed int, so 4294967295 fails. The dollar form, however,
        // accepts the same bit pattern, as the "high bit" row shows.
        QTest::newRow("decimal") << "13434828" << true << 13434828;
        QTest::newRow("negative") << "-16777211" << true << -16777211;
        QTest::newRow("too large") << "4294967295" << false << 0;
        // A dollar form may have at most eight hex digits.
        QTest::newRow("nine hex digits") << "$100000000" << false << 0;
        QTest::newRow("name") << "white" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("dollar alone") << "$" << false << 0;
        QTest::newRow("blank inside") << "12 3" << false << 0;
        // Only "$" marks hex, so a C-style "0x" prefix is rejected with the generic message.
        QTest::newRow("0x form") << "0xFF" << false << 0;
    }
    // On success the parsed value is written back to text and parsed again, so every accepted form
    // round-trips through ColorToString.
    void colorTexts() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        TColor c = -7;
        QString error;
        QCOMPARE(StringToColor(text, &c, &error), ok);
        if (ok) {
            QCOMPARE(c, value);
            TColor back;
            QVERIFY(StringToColor(ColorToString(c), &back));
            QCOMPARE(back, c);
        } else {
            // Every failure, including an empty text, reports the same message with the input
            // quoted inside it.
            QCOMPARE(error, QString("'%1' is not a valid integer value").arg(text));
        }
    }

    // A value without an identifier is written as "$" and eight upper-case hex digits, zero-padded
    // (1 becomes "$00000001").
    void writtenForms() {
        QCOMPARE(ColorToString(0x00FFFF), QString("clYellow"));
        QCOMPARE(ColorToString(0x00CCFFCC), QString("$00CCFFCC"));
        QCOMPARE(ColorToString(0x1), QString("$00000001"));
        QCOMPARE(ColorToString(clNone), QString("clNone"));
    }

    void pathOf_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        // The default entry's exact name gives an empty path. The same name in other case falls
        // through to a normal case-insensitive search and finds the stored "default".
        QTest::newRow("default entry's exact name") << "Velloran as last logged in"
                                                    << "";
        QTest::newRow("default entry in other case") << "velloran as last logged in"
                                                     << "default";
        QTest::newRow("empty") << ""
                               << "";
        // "PROD" matches both "Prod" and "prod"; the earlier entry wins.
        QTest::newRow("first of two equal names") << "PROD"
                                                  << "/i/prod.reg";
        QTest::newRow("empty path") << "Empty"
                                    << "";
        // The entry "Eq=/a=b.reg" splits at its first '=', so the path keeps the second one.
        QTest::newRow("split at the first =") << "Eq"
                                              << "/a=b.reg";
        QTest::newRow("unknown") << "Gone"
                                 << "";
    }
    void pathOf() {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(InstancePathOf(name), path);
    }

    // The empty name and the exact default name both give clWindow without reading the lists. Any
    // other name takes the colour at the position of its path entry, so "prod" gets "Prod"'s
    // clYellow (0x00FFFF), not "prod"'s clRed.
    void colorOf() {
        QCOMPARE(InstanceColorOf(""), std::optional<TColor>(clWindow));
        QCOMPARE(InstanceColorOf("Velloran as last logged in"), std::optional<TColor>(clWindow));
        QCOMPARE(InstanceColorOf("velloran as last logged in"), std::optional<TColor>(clWhite));
        QCOMPARE(InstanceColorOf("prod"), std::optional<TColor>(0x00FFFF)); // by position
        QCOMPARE(InstanceColorOf("Empty"), std::optional<TColor>(0x00CCFFCC));
        QCOMPARE(InstanceColorOf("Gone"), std::nullopt);
        QString error;
        // A colour text that does not parse gives nullopt and fills the optional error string with
        // the parser's message.
        QCOMPARE(InstanceColorOf("Eq", &error), std::nullopt);
        QCOMPARE(error, QString("'oops' is not a valid integer value"));
        // With the last colour removed, "Eq" has a path at index 4 but no colour there, which also
        // gives nullopt.
        m_colors.removeLast(); // a colour list shorter than the paths
        QCOMPARE(InstanceColorOf("Eq"), std::nullopt);
    }

    // The result is true only when the two lists have the same length. Empty path lists are
    // replaced in both lists by the single default entry. A colour list shorter than the paths is
    // padded with "Name=clWhite". A longer colour list is left as it is.
    void completingLoadedLists_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("colors");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QStringList>("wantPaths");
        QTest::addColumn<QStringList>("wantColors");
        const QStringList defPaths{"Velloran as last logged in=default"};
        const QStringList defColors{"Velloran as last logged in=clWhite"};
        QTest::newRow("nothing") << QStringList{} << QStringList{} << true << defPaths << defColors;
        QTest::newRow("colours only")
            << QStringList{} << QStringList{"A=clRed"} << false << defPaths << defColors;
        QTest::newRow("padded") << QStringList{"A=a", "B=b", "C=c"} << QStringList{"A=clRed"}
                                << false << QStringList{"A=a", "B=b", "C=c"}
                                << QStringList{"A=clRed", "Name=clWhite", "Name=clWhite"};
        QTest::newRow("longer colours stay")
            << QStringList{"A=a"} << QStringList{"A=1", "B=2"} << false << QStringList{"A=a"}
            << QStringList{"A=1", "B=2"};
        QTest::newRow("equal") << QStringList{"A=a"} << QStringList{"A=1"} << true
                               << QStringList{"A=a"} << QStringList{"A=1"};
    }
    void completingLoadedLists() {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, colors);
        QFETCH(bool, matched);
        QFETCH(QStringList, wantPaths);
        QFETCH(QStringList, wantColors);
        QCOMPARE(CompleteInstanceLists(paths, colors), matched);
        QCOMPARE(paths, wantPaths);
        QCOMPARE(colors, wantColors);
    }
};

// The tests only need the core application, so no GUI application object is created.
QTEST_GUILESS_MAIN(TestInstances)
#include "tst_instances.moc"
