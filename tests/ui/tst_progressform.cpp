/*
 * Tests the run progress window and its gauge. TPmGauge is checked on its own for range rules,
 * clamping, percentages, painting and its text label. TProgressForm is shown and hidden through
 * showWindow and hideWindow, and the global Config decides its height and position. Its memo,
 * Cancel/Close button, batched gauge repaints, screen fitting, accessibility and shading pictures
 * are also checked. init resets the shared globals (ShowMess, the stored position, BatchCancelled)
 * before each test, because forms and runs read and change them. Two tests use the global form
 * through InstallProgressForm, ProgressForm and CreateProgressForm.
 */
#include "common/TestSupport.h"
#include "execution/ProgressView.h"
#include "execution/Runner.h"
#include "execution/WorkObjects.h"
#include "model/Batch.h"
#include "model/Globals.h"
#include "model/Messages.h"
#include "settings/Config.h"
#include "ui/dialogs/ProgressFormUnit.h"
#include "ui/widgets/PmGauge.h"

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

class TestProgressForm : public QObject {
    Q_OBJECT

    static QColor at(const QImage &image, int x, int y) { return QColor(image.pixel(x, y)); }
    // A pixel counts as white when all three channels are above 200; this detects the gauge's
    // label drawn over dark colours. The scan stops at the first hit and returns false for an
    // empty image.
    static bool hasWhite(const QImage &image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) > 200 &&
                    qBlue(image.pixel(x, y)) > 200)
                    return true;
        return false;
    }

private slots:
    // A stored left and top of -1 mean no saved position, so the form centres itself; ShowMess
    // true gives the tall window.
    void init() {
        Config.ShowMess = true;
        Config.ProgressLeft = -1;
        Config.ProgressTop = -1;
        BatchCancelled = false;
    }

    // Each row gives the range, the progress set, the progress read back after clamping, and the
    // percent done. 2 of 3 truncates to 66, not 67. The last row's span of 4294967294 does not fit
    // in int, and -1 sits just below its middle, so 49 is expected.
    void percentages_data() {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("expectedProgress");
        QTest::addColumn<int>("percent");
        QTest::newRow("empty range") << 0 << 0 << 3 << 0 << 0;
        QTest::newRow("two of five") << 0 << 5 << 2 << 2 << 40;
        QTest::newRow("truncated") << 0 << 3 << 2 << 2 << 66;
        QTest::newRow("clamped high") << 0 << 5 << 9 << 5 << 100;
        QTest::newRow("clamped low") << 10 << 20 << -4 << 10 << 0;
        QTest::newRow("offset range") << 10 << 20 << 15 << 15 << 50;
        QTest::newRow("whole int range") << -2147483647 << 2147483647 << -1 << -1 << 49;
    }
    void percentages() {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, progress);
        QFETCH(int, expectedProgress);
        QFETCH(int, percent);
        TPmGauge g;
        g.setMaxValue(max);
        g.setMinValue(min);
        g.setProgress(progress);
        QCOMPARE(g.Progress(), expectedProgress);
        QCOMPARE(g.PercentDone(), percent);
    }

    // A fresh gauge has range 0 to 100, progress 0, text shown, a single border and a 100x100
    // size.
    void defaults() {
        TPmGauge g;
        QCOMPARE(g.MinValue(), 0);
        QCOMPARE(g.MaxValue(), 100);
        QCOMPARE(g.Progress(), 0);
        QVERIFY(g.ShowText());
        QCOMPARE(g.BorderStyle(), TPmGauge::bsSingle);
        QCOMPARE(g.size(), QSize(100, 100));
    }

    // A failed setter throws EGaugeRangeError and keeps both bounds. The message gives limits
    // derived from the other bound: with min 10 the message reads 11 upward, and with max 100 it
    // reads up to 99, with 2147483647 and -2147483647 as the outer limits.
    void rangeErrors() {
        TPmGauge g;
        g.setMinValue(10);
        g.setProgress(50);
        try {
            g.setMaxValue(5);
            QFAIL("no error");
        } catch (const EGaugeRangeError &e) {
            QCOMPARE(QString(e.what()), "Value must be between 11 and 2147483647");
        }
        try {
            g.setMinValue(101);
            QFAIL("no error");
        } catch (const EGaugeRangeError &e) {
            QCOMPARE(QString(e.what()), "Value must be between -2147483647 and 99");
        }
        QCOMPARE(g.MinValue(), 10);
        QCOMPARE(g.MaxValue(), 100);
        // Narrowing the range pulls progress along: max 10 clamps progress 50 down to 10, and
        // raising min to 45 later lifts progress 40 up to 45.
        g.setMaxValue(10); // equal to the minimum is allowed
        QCOMPARE(g.Progress(), 10);
        g.setMaxValue(60);
        g.setProgress(40);
        g.setMinValue(45);
        QCOMPARE(g.Progress(), 45);
    }

    // With a single border the outer ring of the 102x18 image is black and the inner width is 100.
    // 2 of 5 is 40 %, so a = 100*40/100 = 40 is where the test expects green to begin.
    void paintsBarAndFrame() {
        TPmGauge g;
        g.resize(102, 18);
        g.setShowText(false);
        g.setForeColor(Qt::blue);
        g.setBackColor(Qt::green);
        g.setMaxValue(5);
        g.setProgress(2);
        const QImage img = g.render();
        const int w = 100;          // inner width
        const int a = w * 40 / 100; // bar end, exclusive
        QCOMPARE(at(img, 0, 0), QColor(Qt::black));
        QCOMPARE(at(img, 101, 17), QColor(Qt::black));
        QCOMPARE(at(img, 1, 1), QColor(Qt::blue));
        QCOMPARE(at(img, a - 1, 16), QColor(Qt::blue));
        QCOMPARE(at(img, a, 9), QColor(Qt::green));
        QCOMPARE(at(img, 100, 9), QColor(Qt::green));

        // Without a border the bar and background reach the widget's corners.
        g.setBorderStyle(TPmGauge::bsNone);
        const QImage plain = g.render();
        QCOMPARE(at(plain, 0, 0), QColor(Qt::blue));
        QCOMPARE(at(plain, 101, 17), QColor(Qt::green));
    }

    // Each row gives the width, max, progress and whether a white label appears. Max 0 draws no
    // label, and neither does a 30-pixel gauge, whose bar is too short to hold it.
    void label_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("progress");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("wide bar") << 470 << 5 << 2 << true;
        QTest::newRow("maximum 0") << 470 << 0 << 0 << false;
        QTest::newRow("bar narrower than label") << 30 << 5 << 2 << false;
    }
    void label() {
        QFETCH(int, width);
        QFETCH(int, max);
        QFETCH(int, progress);
        QFETCH(bool, drawn);
        TPmGauge g;
        g.resize(width, 18);
        g.setForeColor(Qt::darkBlue);
        g.setBackColor(Qt::gray);
        g.setMaxValue(max);
        g.setProgress(progress);
        const QImage img = g.render();
        QCOMPARE(hasWhite(img), drawn);
        if (drawn) {
            // The label sits on the bar, never beyond it.
            const int a = (width - 2) * g.PercentDone() / 100;
            QVERIFY(!hasWhite(img.copy(a, 0, img.width() - a, img.height())));
        }
    }

    void windowLayout() {
        TProgressForm f;
        // The window stays on top, has no maximize button, and places the gauge and button at
        // fixed unscaled geometries.
        QCOMPARE(f.windowTitle(), "Velloran Tarnwick  Progress");
        QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(f.ProgressGauge()->geometry(), QRect(15, 13, 468, 18));
        QCOMPARE(f.button_cancel()->geometry(), QRect(499, 12, 75, 22));
        QCOMPARE(f.ProgressGauge()->ForeColor(), QColor(0x27, 0x6D, 0x94));
    }

    // The frame is 410 high with messages and 72 without, while the width stays 588.
    void heightFollowsMessages_data() {
        QTest::addColumn<bool>("showMess");
        QTest::addColumn<int>("height");
        QTest::newRow("messages on") << true << 410;
        QTest::newRow("messages off") << false << 72;
    }
    void heightFollowsMessages() {
        QFETCH(bool, showMess);
        QFETCH(int, height);
        Config.ShowMess = showMess;
        TProgressForm f;
        f.showWindow();
        QCOMPARE(f.frameGeometry().height(), height);
        QCOMPARE(f.width(), 588);
        f.hideWindow();
        // The height follows Config.ShowMess as read at each showWindow, not at construction.
        Config.ShowMess = !showMess;
        f.showWindow();
        QCOMPARE(f.frameGeometry().height(), showMess ? 72 : 410);
        // A run that says otherwise wins over the setting (the editor's runs show
        // the messages whatever it holds).
        f.hideWindow();
        // setMessagesShown takes precedence: Config now holds the opposite value, yet the height
        // returns to the row's own value.
        f.setMessagesShown(showMess);
        f.showWindow();
        QCOMPARE(f.frameGeometry().height(), height);
    }

    // Each row gives the stored left and top and whether centring is expected. A left of 0 counts
    // as unset like -1, so (0,300) is centred, while (200,150) becomes the frame's top-left.
    void placement_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("showMess");
        QTest::newRow("unset") << -1 << -1 << true << true;
        QTest::newRow("unset, messages off") << -1 << -1 << true << false;
        QTest::newRow("zero") << 0 << 300 << true << true;
        QTest::newRow("stored") << 200 << 150 << false << true;
    }
    void placement() {
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(bool, centred);
        QFETCH(bool, showMess);
        Config.ShowMess = showMess;
        Config.ProgressLeft = left;
        Config.ProgressTop = top;
        TProgressForm f;
        f.showWindow();
        if (centred) {
            const QRect area = f.screen()->availableGeometry();
            const QRect outer = f.frameGeometry();
            QCOMPARE(outer.height(), showMess ? 410 : 72);
            // The expected left is (area.x + area.width - outer.width)/2. For example, a 1280x800
            // area at the origin and a 590x410 frame give (345,195).
            QCOMPARE(outer.left(), (area.x() + area.width() - outer.width()) / 2);
            QCOMPARE(outer.top(), (area.y() + area.height() - outer.height()) / 2);
        } else {
            QCOMPARE(f.frameGeometry().topLeft(), QPoint(200, 150));
        }
    }

    // LastSteps[0] holds the most recent step name. addMemoLine keeps empty lines and splits CRLF
    // into separate lines.
    void showClearsMemoAndButton() {
        TProgressForm f;
        f.showWindow();
        QVERIFY(f.isShown());
        QCOMPARE(LastSteps[0], "ProgressForm.FormShow");
        f.addMemoLine("first");
        f.addMemoLine("");
        f.addMemoLine("two\r\nlines");
        QCOMPARE(f.memoLines(), (QStringList{"first", "", "two", "lines"}));
        QVERIFY(f.Memo1()->isReadOnly());
        f.setButtonCaption("Close");
        // Still visible: showing again changes nothing.
        f.showWindow();
        QCOMPARE(f.memoLines().size(), 4);
        QCOMPARE(f.button_cancel()->text(), "Close");
        f.hideWindow();
        f.showWindow();
        QVERIFY(f.memoLines().isEmpty());
        QCOMPARE(f.button_cancel()->text(), "Cancel");
    }

    // A very long status line must not freeze the run: the list shows its start, the
    // log keeps it whole. Laying the whole line out took minutes.
    void longLineWithWindowShown() {
        // The run logs into a temporary directory. data_GetMem and data_FreeMem bracket the run,
        // and the form is fetched afterwards through ProgressForm.
        QTemporaryDir dir(TestTempDir() + "/longline-XXXXXX");
        LogDir = dir.path() + "/";
        QVERIFY(data_GetMem());
        InstallProgressForm();
        TBatch b;
        TBatchJob j;
        j.Command = TJobCommand::Remark;
        j.Enabled = true;
        j.Parameter = QString(1000000, QChar('r'));
        b.appendJob(j);
        QElapsedTimer t;
        t.start();
        file_executeClick(b);
        const qint64 took = t.elapsed();
        auto *form = dynamic_cast<TProgressForm *>(ProgressForm());
        QVERIFY(form && form->isShown());
        const QStringList lines = form->memoLines();
        const qsizetype longest = std::max_element(lines.begin(), lines.end(),
                                                   [](const QString &left, const QString &right) {
                                                       return left.size() < right.size();
                                                   })
                                      ->size();
        form->hideWindow();
        data_FreeMem();
        // Generous against a loaded machine; the fault took 94 s.
        QVERIFY2(took < 3000, qPrintable(QString("took %1 ms").arg(took)));
        // Memo lines stay under 4100 characters, and the Remark line ends in U+2026. The log file
        // keeps all million characters followed by "..." and CRLF.
        QVERIFY(longest < 4100);
        QVERIFY(lines.filter("Passing Remark rrr").value(0).endsWith(QChar(0x2026)));
        const QStringList logs = QDir(LogDir).entryList({"*.txt"}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        QFile log(LogDir + logs[0]);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("Passing Remark " + QByteArray(1000000, 'r') + "...\r\n"));
    }

    // Lines come in batches but none is lost, and they keep their order.
    void memoBatches() {
        // 2000 lines are added without processing events. QTRY waits up to 2 s for the batches to
        // reach the document, then contents and order must match.
        TProgressForm f;
        f.showWindow();
        QStringList sent;
        for (int i = 0; i < 2000; ++i) {
            sent << QString("line %1").arg(i);
            f.addMemoLine(sent.last());
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.Memo1()->document()->blockCount(), 2000, 2000);
        QCOMPARE(f.memoLines(), sent);
        // The list follows its end: the newest line is in view.
        const QScrollBar *bar = f.Memo1()->verticalScrollBar();
        // A maximum above 0 proves the list really scrolls, so value equal to maximum means the
        // newest line is in view.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // A run of quick jobs repaints the gauge at the batch rate, not once per job, and
    // the last value still reaches the screen.
    void gaugeRepaintsInBatches() {
        // The window must be exposed so that real Paint events reach the gauge. The filter counts
        // them and returns false, so painting still happens.
        TProgressForm f;
        f.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override {
                paints += e->type() == QEvent::Paint;
                return false;
            }
        } counter;
        f.ProgressGauge()->installEventFilter(&counter);
        f.setGaugeMax(1000);
        QElapsedTimer t;
        t.start();
        for (int i = 1; i <= 1000; ++i) {
            f.setGaugeProgress(i);
            QCoreApplication::processEvents();
        }
        const qint64 took = t.elapsed();
        // The bound allows one paint per MemoBatchMs of elapsed time plus 3 spare. For example,
        // 200 ms with a 50 ms interval would allow 7.
        QVERIFY2(counter.paints <= took / TProgressForm::MemoBatchMs + 3,
                 qPrintable(QString("%1 paints in %2 ms").arg(counter.paints).arg(took)));
        // The test waits until the gauge has updates enabled again, then expects 1000 of 1000 to
        // read 100 %.
        QTRY_VERIFY(f.ProgressGauge()->updatesEnabled());
        QCOMPARE(f.ProgressGauge()->PercentDone(), 100);
    }

    // The frame on the screen's free area: as asked when it fits; otherwise moved in and
    // made no taller than the area, title bar first.
    void fitOnScreen_data() {
        // Each row gives the requested frame, the available area, the frame height not known yet
        // (added above the client area) and the expected result. A frame at (25,-5) 410 high in a
        // 400-high area moves to top 0 and is cut to 400. With 20 still unknown it moves to top 20
        // at height 380. (1200,700) moves back to (1280-590, 800-410) = (690,390). A frame wider
        // than the area only moves to x 0.
        QTest::addColumn<QRect>("outer");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("unknownFrame");
        QTest::addColumn<QRect>("fitted");
        const QRect screen(0, 0, 1280, 800);
        QTest::newRow("fits") << QRect(345, 195, 590, 410) << screen << 0
                              << QRect(345, 195, 590, 410);
        QTest::newRow("taller than a small or scaled screen")
            << QRect(25, -5, 590, 410) << QRect(0, 0, 640, 400) << 0 << QRect(25, 0, 590, 400);
        QTest::newRow("taller, frame not known yet")
            << QRect(25, -5, 590, 410) << QRect(0, 0, 640, 400) << 20 << QRect(25, 20, 590, 380);
        QTest::newRow("fits with the frame still to come")
            << QRect(345, 195, 590, 410) << screen << 20 << QRect(345, 195, 590, 410);
        QTest::newRow("left beyond the right and bottom edges")
            << QRect(1200, 700, 590, 410) << screen << 0 << QRect(690, 390, 590, 410);
        QTest::newRow("left above and before the screen")
            << QRect(-300, -50, 590, 72) << screen << 0 << QRect(0, 0, 590, 72);
        QTest::newRow("on a second screen to the right")
            << QRect(1500, 100, 590, 410) << QRect(1280, 0, 1920, 1050) << 0
            << QRect(1500, 100, 590, 410);
        QTest::newRow("below a top panel")
            << QRect(100, 0, 590, 410) << QRect(0, 28, 1280, 772) << 0 << QRect(100, 28, 590, 410);
        QTest::newRow("wider than the screen")
            << QRect(50, 10, 590, 72) << QRect(0, 0, 500, 300) << 0 << QRect(0, 10, 590, 72);
    }
    // FitOnScreen is static, so these rows need no window.
    void fitOnScreen() {
        QFETCH(QRect, outer);
        QFETCH(QRect, area);
        QFETCH(int, unknownFrame);
        QFETCH(QRect, fitted);
        QCOMPARE(TProgressForm::FitOnScreen(outer, area, unknownFrame), fitted);
    }

    // While the caption reads Cancel, a click sets BatchCancelled and keeps the window. Once it
    // reads Close, the click also hides the window and records FormClose.
    void cancelAndClose() {
        TProgressForm f;
        f.showWindow();
        f.button_cancel()->click();
        QVERIFY(BatchCancelled);
        QVERIFY(f.isShown()); // Cancel during a run keeps the window
        BatchCancelled = false;
        f.setButtonCaption("Close");
        f.button_cancel()->click();
        QVERIFY(BatchCancelled);
        QVERIFY(!f.isShown());
        QCOMPARE(LastSteps[0], "ProgressForm.FormClose");

        // The close box cancels too, and only hides the window.
        f.showWindow();
        BatchCancelled = false;
        QVERIFY(f.close());
        QVERIFY(BatchCancelled);
        QVERIFY(!f.isShown());
        // Neither delete-on-close nor quit-on-close is set, so closing keeps the object usable and
        // does not end the application.
        QVERIFY(!f.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!f.testAttribute(Qt::WA_QuitOnClose));
    }

    // A screen reader finds a named progress bar with its value and range, and a named
    // message list; the value follows the gauge.
    void accessibleRolesAndNames() {
        // The Value text is a percentage ("25%" for 1 of 4), while the value interface gives raw
        // numbers. The current value follows setGaugeProgress(3) without querying again.
        TProgressForm f;
        f.showWindow();
        f.setGaugeMax(4);
        f.setGaugeProgress(1);
        QAccessibleInterface *gauge = QAccessible::queryAccessibleInterface(f.ProgressGauge());
        QVERIFY(gauge);
        QCOMPARE(gauge->role(), QAccessible::ProgressBar);
        QCOMPARE(gauge->text(QAccessible::Name), QString("Run progress"));
        QCOMPARE(gauge->text(QAccessible::Value), QString("25%"));
        QAccessibleValueInterface *value = gauge->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), 1);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 4);
        f.setGaugeProgress(3);
        QCOMPARE(value->currentValue().toInt(), 3);

        QAccessibleInterface *memo = QAccessible::queryAccessibleInterface(f.Memo1());
        QVERIFY(memo);
        QCOMPARE(memo->role(), QAccessible::EditableText);
        QCOMPARE(memo->text(QAccessible::Name), QString("Status messages"));
        QVERIFY(memo->state().readOnly);

        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(f.button_cancel());
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QString("Cancel"));
    }

    // Esc does nothing while the run goes on (no cancel by a stray key) and closes the
    // window once the button reads "Close".
    void escapeClosesAfterRun_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("closes");
        QTest::newRow("during the run") << "Cancel" << false;
        QTest::newRow("after the run") << "Close" << true;
    }
    // Esc while the caption is Cancel neither hides nor cancels; while it is Close it does both.
    void escapeClosesAfterRun() {
        QFETCH(QString, caption);
        QFETCH(bool, closes);
        TProgressForm f;
        f.showWindow();
        f.setButtonCaption(caption);
        f.button_cancel()->setFocus();
        QTest::keyClick(f.button_cancel(), Qt::Key_Escape);
        QCOMPARE(!f.isShown(), closes);
        QCOMPARE(BatchCancelled, closes);
    }

    // The IProgressView setters reach the same gauge: two steps out of 5 give 40 %, and 9 is
    // clamped to 5.
    void gaugeThroughView() {
        TProgressForm f;
        IProgressView &view = f;
        view.setGaugeMax(5);
        view.setGaugeProgress(view.gaugeProgress() + 1);
        view.setGaugeProgress(view.gaugeProgress() + 1);
        QCOMPARE(f.ProgressGauge()->PercentDone(), 40);
        view.setGaugeProgress(9);
        QCOMPARE(view.gaugeProgress(), 5);
    }

    // The three pictures are 24 bits deep, at 2x18, 6x18 and 476x8. ShadeWithBackground scales
    // each channel by background/255 and truncates: (255,0,128) with (200,100,255) gives
    // (200,0,128), and (100,200,1) gives (78,78,1).
    void shading() {
        const struct {
            TProgressForm::ShadingPiece piece;
            QSize size;
        } pieces[] = {{TProgressForm::ShadeLeft, {2, 18}},
                      {TProgressForm::ShadeRight, {6, 18}},
                      {TProgressForm::ShadeBottom, {476, 8}}};
        for (const auto &p : pieces) {
            const QImage img = TProgressForm::ShadingPicture(p.piece);
            QCOMPARE(img.size(), p.size);
            QCOMPARE(img.depth(), 24);
        }
        QImage picture(2, 1, QImage::Format_RGB888);
        picture.setPixel(0, 0, qRgb(255, 0, 128));
        picture.setPixel(1, 0, qRgb(100, 200, 1));
        const QImage out = TProgressForm::ShadeWithBackground(picture, QColor(200, 100, 255));
        QCOMPARE(QColor(out.pixel(0, 0)), QColor(200, 0, 128)); // 255*128/255 = 128
        QCOMPARE(QColor(out.pixel(1, 0)), QColor(78, 78, 1));   // 200*100/255 = 78.4
    }

    // After ResetProgressForm, CreateProgressForm hands back the same window, which has no parent.
    // Resetting and clearing the factory at the end leaves no form for later tests.
    void factoryMakesOneWindow() {
        ResetProgressForm();
        InstallProgressForm();
        IProgressView *first = CreateProgressForm();
        QVERIFY(first);
        QCOMPARE(ProgressForm(), first);
        ResetProgressForm();
        QCOMPARE(CreateProgressForm(), first);
        QVERIFY(dynamic_cast<TProgressForm *>(first)->parent() == nullptr);
        ResetProgressForm();
        SetProgressFormFactory(nullptr);
    }
};

// QTEST_MAIN builds the QApplication these widgets need.
QTEST_MAIN(TestProgressForm)
#include "tst_progressform.moc"
