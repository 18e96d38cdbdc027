/*
 * Tests the About box and the start-up splash with real widgets. init resets globals and settings
 * and installs a URL opener that records instead of opening, so tests can assert which addresses
 * would have opened; cleanup removes it. The About tests cover the launch count, layout, the click
 * areas that close the box, its single accessible button and the reuse of one box across shows.
 * The splash tests cover its computed position, a minimum display time spent serving events
 * without busy CPU, and its removal before any message box; the last two tests check where the
 * manual is looked for and what the help commands open.
 */
#include "commands/HelpCommands.h"
#include "common/FakeProgress.h"
#include "common/TestSupport.h"
#include "execution/Runner.h"
#include "execution/WorkObjects.h"
#include "model/Globals.h"
#include "model/Messages.h"
#include "platform/Clock.h"
#include "settings/Config.h"
#include "ui/dialogs/AboutFormUnit.h"
#include "ui/dialogs/SplashFormUnit.h"
#include "ui/widgets/Artwork.h"

#include <QAccessible>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>

namespace {

// User plus system CPU time of this process in seconds; the microsecond fields are added before
// scaling, so 1 s 700000 us of user and 600000 us of system time give 1 + 1.3 = 2.3 s.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Notes whether the splash was still up when a box came.
class BoxWatcher : public MessageRecorder {
public:
    // One flag per box, in the order shown: true when a splash form still existed at that moment.
    QList<bool> splashUp;
    // The flag is noted before the box is passed on, so flags and recorded texts stay aligned.
    void show(const QString &caption, const QString &text, MsgIcon icon) override {
        splashUp << (SplashForm() != nullptr);
        MessageRecorder::show(caption, text, icon);
    }
};

} // namespace

class TestAboutSplash : public QObject {
    Q_OBJECT
    const QPoint Label2Probe{292, 272};
    QTemporaryDir m_dir{TestTempDir() + "/about-XXXXXX"};
    // URLs handed to the recording opener, in call order; cleared in each init.
    QList<QUrl> m_opened;

private slots:
    void init() {
        ResetGlobals();
        Config = TConfig();
        m_opened.clear();
        // Reports success without opening anything, so no browser starts during the run.
        SetUrlOpener([this](const QUrl &u) {
            m_opened << u;
            return true;
        });
    }
    // Removes the opener so nothing later calls a lambda that captures this test object.
    void cleanup() { SetUrlOpener(nullptr); }

    // The count is the one in memory: runs since start are included.
    void countAfterTwoRuns() {
        // The batch runs below use LogDir; it is set under the temp folder and created first.
        LogDir = m_dir.path() + "/logs/";
        QDir().mkpath(LogDir);
        QVERIFY(data_GetMem());
        Config.Count = 41; // as read from the settings file
        {
            // Two runs of a one-remark batch; starting from 41 the box must then read 41 + 2 = 43.
            FakeProgressInstall fake;
            TBatch batch;
            TBatchJob remark;
            remark.Command = TJobCommand::Remark;
            remark.Parameter = "hello";
            batch.appendJob(remark);
            batch.setFileName(m_dir.path() + "/b.twk");
            Execute(batch, QString(), false);
            Execute(batch, QString(), false);
        }
        data_FreeMem();
        TAboutForm form;
        form.show();
        QCOMPARE(form.Label6->text(), QString("Batchfiles launched so far: 43"));
        QCOMPARE(form.Label4->text(), QString("Build: 1.5.0.9"));
        QCOMPARE(form.windowTitle(), QString("Velloran Tarnwick"));
        // A fixed 495 by 451 box, with the artwork filling it edge to edge.
        QCOMPARE(form.size(), QSize(495, 451));
        QCOMPARE(form.Image1->geometry(), QRect(0, 0, 495, 451));
        // The build stands at 381 unless the font in use needs it further left to be whole.
        QCOMPARE(form.Label4->pos(), QPoint(qMin(381, 485 - form.Label4->width()), 179));
        // For the build label's position checked above: a label 120 wide gives 485 - 120 = 365,
        // less than 381, so it moves to x 365 and still ends at 485, ten pixels inside the box.
        // Each of these labels must be wide enough for its text in the current font and lie wholly
        // inside the box.
        for (QLabel *l : {form.Label4, form.Label6, form.Label12}) {
            QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
            QVERIFY(form.rect().contains(l->geometry()));
        }
        QCOMPARE(form.Label6->pos(), QPoint(160, 210));
        QCOMPARE(form.Label12->pos(), QPoint(160, 232));
    }

    // Help > About: one box, shown modally, filled afresh each time, brought to
    // the front instead of shown again while it is up.
    void oneBoxFilledAtEachShow() {
        Config.Count = 1;
        TAboutForm *first = nullptr;
        bool nestedReturned = false;
        // ShowAboutBox runs the box modally and returns only when it closes, so the checks run
        // from a zero-delay timer inside its event loop.
        QTimer::singleShot(0, this, [&] {
            first = AboutForm();
            QVERIFY(first && first->isVisible() && first->isModal());
            ShowAboutBox(nullptr); // already up: comes back at once
            nestedReturned = true;
            first->close();
        });
        ShowAboutBox(nullptr);
        QVERIFY(nestedReturned);
        // After the modal call returns, the same box object still exists, only hidden.
        QVERIFY(first && !first->isVisible());
        QCOMPARE(first->Label6->text(), QString("Batchfiles launched so far: 1"));
        Config.Count = 2;
        // The second show reuses the first object and refills the count label from the new value
        // 2.
        QTimer::singleShot(0, this, [&] {
            QCOMPARE(AboutForm(), first);
            QCOMPARE(first->Label6->text(), QString("Batchfiles launched so far: 2"));
            // Escape closes the box and ends the second modal call.
            QTest::keyClick(first, Qt::Key_Escape);
        });
        ShowAboutBox(nullptr);
        QVERIFY(!first->isVisible());
        // After the box is deleted by hand, AboutForm reports null, not the dangling object.
        delete first;
        QCOMPARE(AboutForm(), nullptr);
    }

    // Points in box coordinates: the five LabelN spots close the box; the artwork beside them, the
    // build label and the address do not.
    void clickAreas_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Label1") << QPoint(350, 285) << true;
        QTest::newRow("Label2") << QPoint(292, 272) << true;
        QTest::newRow("Label3") << QPoint(295, 295) << true;
        QTest::newRow("Label7") << QPoint(450, 400) << true;
        QTest::newRow("Label9") << QPoint(398, 410) << true;
        QTest::newRow("artwork, top left") << QPoint(10, 10) << false;
        QTest::newRow("artwork, beside Label2") << QPoint(286, 290) << false;
        QTest::newRow("artwork, below Label1") << QPoint(350, 310) << false;
        QTest::newRow("build label") << QPoint(390, 185) << false;
        QTest::newRow("address") << QPoint(170, 238) << false;
    }
    void clickAreas() {
        QFETCH(QPoint, at);
        QFETCH(bool, closes);
        TAboutForm form;
        form.show();
        // childAt finds the widget under the point, and the click is sent to it in its own
        // coordinates, as a user's click would arrive.
        QWidget *target = form.childAt(at);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&form, at));
        QCOMPARE(form.isVisible(), !closes);
        QVERIFY(m_opened.isEmpty()); // the address is only text
    }

    // The address looks like a link: pointing-hand cursor, underlined, dark blue (0, 0, 0x80),
    // with the address itself as tooltip.
    void addressLabel() {
        TAboutForm form;
        form.show();
        QCOMPARE(form.Label12->text(), TarnwickHomePage);
        QCOMPARE(form.Label12->toolTip(), TarnwickHomePage);
        QCOMPARE(form.Label12->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(form.Label12->font().underline());
        QCOMPARE(form.Label12->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
    }

    // One button for the keyboard and a screen reader: the box's accessible tree holds
    // exactly one push button, named "Close", with no fragments of other click areas;
    // the artwork draws it once.
    void oneButtonForKeyboardAndScreenReader() {
        TAboutForm form;
        form.show();
        // Label1 holds focus as soon as the box shows; it is the one keyboard button.
        QCOMPARE(form.focusWidget(), form.Label1);
        QStringList buttons;
        // Breadth-first walk of the accessible tree from the form, collecting the names of nodes
        // with the button role; a null interface anywhere fails the test.
        QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(&form)};
        while (!pending.isEmpty()) {
            QAccessibleInterface *ai = pending.takeFirst();
            QVERIFY(ai);
            if (ai->role() == QAccessible::Button)
                buttons << ai->text(QAccessible::Name);
            for (int i = 0; i < ai->childCount(); ++i)
                pending << ai->child(i);
        }
        QCOMPARE(buttons, QStringList{"Close"});
        // Tab stays on the one button.
        QTest::keyClick(form.Label1, Qt::Key_Tab);
        QCOMPARE(form.focusWidget(), form.Label1);
        QTest::keyClick(form.Label1, Qt::Key_Space);
        QVERIFY(!form.isVisible());

        // The artwork shows one button, where the click areas at its left edge are.
        const QImage art = form.Image1->grab().toImage();
        // Label2Probe (292, 272) lies on the drawn button and (280, 280) off it, so their colours
        // must differ.
        QVERIFY(art.pixelColor(Label2Probe) != art.pixelColor(280, 280));
        // Where a second button was drawn at the bottom there is only the background.
        QCOMPARE(art.pixelColor(450, 400), art.pixelColor(380, 400));
    }

    void splashPosition_data() {
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QPoint>("pos");
        // (1280 - 1119) / 2 + (1119 - 500) / 2 = 80 + 309; (800 - 698) / 2 + (698 - 279) / 2 = 51 +
        // 209
        QTest::newRow("first run")
            << true << QRect(60, 60, 1119, 698) << QRect(0, 0, 1280, 800) << QPoint(389, 260);
        QTest::newRow("first run, work area from a panel")
            << true << QRect(0, 0, 1000, 600) << QRect(0, 30, 1280, 770) << QPoint(390, 260);
        // Saved bounds centre on the saved window: x = 100 + (1001 - 500) / 2 = 100 + 250 = 350, y
        // = 50 + (600 - 279) / 2 = 50 + 160 = 210. For the narrow window below, x = -20 + (-199) /
        // 2 = -20 - 99 = -119, where flooring would give -120, and y = -10 + (-178) / 2 = -99.
        QTest::newRow("saved bounds")
            << false << QRect(100, 50, 1001, 600) << QRect(0, 0, 1280, 800) << QPoint(350, 210);
        // Halves round toward zero, also below zero.
        QTest::newRow("window narrower than the splash")
            << false << QRect(-20, -10, 301, 101) << QRect(0, 0, 1280, 800) << QPoint(-119, -99);
    }
    void splashPosition() {
        QFETCH(bool, firstRun);
        QFETCH(QRect, bounds);
        QFETCH(QRect, workArea);
        QFETCH(QPoint, pos);
        // A fresh settings record carries only the row's first-run flag and bounds; the 500 by 279
        // size matches the splash size checked below.
        TConfig c;
        c.FirstRun = firstRun;
        c.Left = bounds.x();
        c.Top = bounds.y();
        c.Width = bounds.width();
        c.Height = bounds.height();
        QCOMPARE(SplashPosition(c, workArea, QSize(500, 279)), pos);
    }

    // Up at least 1501 ms, serving events meanwhile, without spinning a core.
    void splashStaysWithoutBusyWaiting() {
        Config.FirstRun = true;
        // The work area is passed directly; the splash must stand where SplashPosition puts it for
        // the same inputs.
        ShowSplash(QRect(0, 0, 1280, 800));
        TSplashForm *splash = SplashForm();
        QVERIFY(splash && splash->isVisible());
        QCOMPARE(splash->size(), QSize(500, 279));
        QCOMPARE(splash->windowTitle(), QString("Tarnwick, loading ..."));
        QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(splash->pos(), SplashPosition(Config, QRect(0, 0, 1280, 800), QSize(500, 279)));
        bool served = false;
        // A 300 ms timer firing proves CloseSplash served events while it waited.
        QTimer::singleShot(300, this, [&] { served = true; });
        // Under 0.5 s of CPU across at least 1.5 s of waiting rules out a spin loop.
        const double cpu0 = cpuSeconds();
        CloseSplash();
        const double cpu = cpuSeconds() - cpu0;
        // The difference of two uint32_t tick values stays correct even across a wrap of the
        // counter.
        const uint32_t shown = TickCount() - SplashShownAt;
        QVERIFY2(shown >= 1501, qPrintable(QString::number(shown)));
        QVERIFY(served);
        QVERIFY2(cpu < 0.5, qPrintable(QString("%1 s of CPU while waiting").arg(cpu)));
        QCOMPARE(SplashForm(), nullptr);
        CloseSplash(); // nothing left to close
    }

    // A box during start-up takes the splash away first, so it never hides under it.
    void boxClosesSplashFirst() {
        // BoxWatcher is the message service while it exists, as the address comparison below
        // checks.
        BoxWatcher boxes;
        ShowSplash(QRect(0, 0, 1280, 800));
        QVERIFY(SplashForm());
        ShowErrorText("Cannot load the batch");
        QCOMPARE(boxes.splashUp, QList<bool>{false});
        QCOMPARE(&MessageBoxService(), static_cast<IMessageBox *>(&boxes));
        // The splash is already gone, so CloseSplash must return at once rather than wait out the
        // minimum time.
        QElapsedTimer t;
        t.start();
        CloseSplash();
        QVERIFY(t.elapsed() < 1000);
        ShowErrorText("later");
        QCOMPARE(boxes.texts(), (QStringList{"Cannot load the batch", "later"}));
    }

    void manualInstalledBesideProgram() {
        // TW_BINARY_DIR and TW_SOURCE_DIR come from the environment; the manual found beside the
        // program must equal the source page byte for byte.
        const QString manual = ManualPathIn(qEnvironmentVariable("TW_BINARY_DIR") + "/app");
        QVERIFY(!manual.isEmpty());
        QFile built(manual),
            source(qEnvironmentVariable("TW_SOURCE_DIR") + "/doc/manual/index.html");
        QVERIFY(built.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
        const QByteArray html = source.readAll();
        QCOMPARE(built.readAll(), html);
        // Every link inside the manual leads somewhere.
        QRegularExpression href("href=\"#([^\"]+)\"");
        // Each in-page link href="#id" needs a matching id="id" in the same page; the missing id
        // is shown on failure.
        for (auto m = href.globalMatch(QString::fromUtf8(html)); m.hasNext();) {
            const QString id = m.next().captured(1);
            QVERIFY2(html.contains(("id=\"" + id + "\"").toUtf8()), qPrintable(id));
        }
        // A folder with no manual in it gives an empty path.
        QCOMPARE(ManualPathIn(m_dir.path()), QString());
    }

    void helpCommands() {
        MessageRecorder boxes;
        // This test program has no manual beside it: nothing opens, nothing is said.
        QCOMPARE(ManualPath(), QString());
        // With no manual, online help opens nothing and shows no box, while the home page still
        // goes through the recording opener.
        OpenOnlineHelp();
        QVERIFY(m_opened.isEmpty());
        OpenHomePage();
        QCOMPARE(m_opened, QList<QUrl>{QUrl(TarnwickHomePage)});
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_MAIN(TestAboutSplash)
#include "tst_aboutsplash.moc"
