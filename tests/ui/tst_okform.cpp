/*
 * Tests the yes/no/cancel question asked by isok, with the real message boxes installed and one
 * main window, set as the dialog parent, kept for the whole case. Each test goes through
 * askAndAct, which queues a zero-delay timer and then enters isok. The dialog's modal loop runs
 * the timer, whose lambda finds the active TOkForm and presses keys, clicks or closes it. isok
 * then returns the answer code the test compares: 1 for Yes, 2 for No, 0 for Cancel or close. The
 * last test answers through a recording service and puts the real boxes back afterwards.
 */
#include "common/TestSupport.h"
#include "ui/dialogs/OkFormUnit.h"
#include "ui/dialogs/QtMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

// isok with the real window: real message boxes are installed, and a zero-delay timer
// acts on the window once it is shown, as a user would.
class TestOkForm : public QObject {
    Q_OBJECT

    QtMessageBox m_boxes;
    QWidget *m_main = nullptr;

    // The timer is queued before isok because isok blocks in the dialog's event loop. The timer
    // fires inside that loop, so the lambda sees the dialog as the active modal widget.
    quint8 askAndAct(const QString &question, const std::function<void(TOkForm *)> &act) {
        QTimer::singleShot(0, this, [act] {
            // qobject_cast gives null when no modal widget is active or when it is not a TOkForm;
            // in that case the lambda only warns.
            auto *form = qobject_cast<TOkForm *>(QApplication::activeModalWidget());
            if (!form) {
                qWarning("no confirmation dialog is shown");
                return;
            }
            if (!QTest::qWaitForWindowActive(form))
                qWarning("the confirmation dialog did not become active");
            // A failing QCOMPARE or QVERIFY inside act returns from act, not from the test, and
            // can leave the dialog open. The Cancel click below then closes it so isok returns.
            act(form);
            if (form->isVisible()) // a failed check must not leave the test waiting
                form->ButtonCancelClick();
        });
        return isok(question);
    }

private slots:
    // Installs the real boxes and shows a 600x400 main window at (100,100) before any test, then
    // makes it the dialog parent that windowReused checks.
    void initTestCase() {
        SetMessageBoxService(&m_boxes);
        m_main = new QWidget;
        m_main->setGeometry(100, 100, 600, 400);
        m_main->show();
        SetDialogParent(m_main);
    }
    // The service is removed before the main window is deleted. OkForm must then be null, which
    // shows the dialog went down with its parent.
    void cleanupTestCase() {
        SetMessageBoxService(nullptr);
        delete m_main;
        QVERIFY(!OkForm); // destroyed with its main window, reference cleared
    }
    // placement moves the main window, so each test starts again from the same 600x400 frame.
    void init() { m_main->setGeometry(100, 100, 600, 400); }

    // Each row gives the button to focus (empty keeps the initial focus on Yes), the key, the
    // modifiers and the expected code. Return or space presses the focused button, Esc gives 0,
    // and Ctrl+Return or Ctrl+keypad Enter gives Yes (1) whatever has focus.
    void keys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("answer");
        // Modifiers are stored as int to fit the column type and are turned back into
        // Qt::KeyboardModifiers in keys.
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
        const int ctrlPad = Qt::ControlModifier | Qt::KeypadModifier;
        QTest::newRow("Enter right after opening") << "" << int(Qt::Key_Return) << none << 1;
        QTest::newRow("Esc") << "" << int(Qt::Key_Escape) << none << 0;
        QTest::newRow("Esc with No focused") << "No" << int(Qt::Key_Escape) << none << 0;
        QTest::newRow("Enter on a focused No") << "No" << int(Qt::Key_Return) << none << 2;
        QTest::newRow("Enter on a focused Cancel") << "Cancel" << int(Qt::Key_Return) << none << 0;
        QTest::newRow("keypad Enter on a focused No")
            << "No" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 2;
        QTest::newRow("space on a focused No") << "No" << int(Qt::Key_Space) << none << 2;
        QTest::newRow("Ctrl+Return with No focused") << "No" << int(Qt::Key_Return) << ctrl << 1;
        QTest::newRow("Ctrl+Return with Cancel focused")
            << "Cancel" << int(Qt::Key_Return) << ctrl << 1;
        QTest::newRow("Ctrl+keypad Enter with No focused")
            << "No" << int(Qt::Key_Enter) << ctrlPad << 1;
    }
    void keys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, answer);
        const quint8 got = askAndAct("Do you want to save changes?", [&](TOkForm *form) {
            // Yes holds the focus when the dialog opens, so rows with an empty focus test the
            // default button.
            QCOMPARE(QApplication::focusWidget(), form->ButtonYes);
            QPushButton *target = focus == "No"       ? form->ButtonNo
                                  : focus == "Cancel" ? form->ButtonCancel
                                                      : form->ButtonYes;
            target->setFocus();
            QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        });
        QCOMPARE(int(got), answer);
    }

    // Closing the window while No has focus still answers 0, so focus does not choose the answer
    // on close.
    void closeBoxAnswersCancel() {
        const quint8 got = askAndAct("Do you want to save changes?", [](TOkForm *form) {
            form->ButtonNo->setFocus();
            form->close();
        });
        QCOMPARE(int(got), 0);
    }

    // One window for every question, the answer reset each time.
    void windowReused() {
        // Both lambdas record the dialog they saw. Equal pointers, also equal to the global
        // OkForm, show the dialog is kept and reused rather than rebuilt.
        TOkForm *first = nullptr;
        QCOMPARE(int(askAndAct("one",
                               [&](TOkForm *f) {
                                   first = f;
                                   f->ButtonYes->click();
                               })),
                 1);
        TOkForm *second = nullptr;
        QCOMPARE(int(askAndAct("two",
                               [&](TOkForm *f) {
                                   second = f;
                                   // answer is back to 0 even though the previous question was
                                   // answered Yes.
                                   QCOMPARE(f->answer, quint16(0));
                                   QCOMPARE(f->text->text(), QStringLiteral("two"));
                                   f->close();
                               })),
                 0);
        QCOMPARE(first, second);
        QCOMPARE(first, OkForm);
        QCOMPARE(OkForm->windowTitle(), QStringLiteral("Tarnwick confirmation dialog"));
        QCOMPARE(OkForm->parentWidget(), m_main); // transient for the main window
    }

    // Each row gives the question, whether the dialog grows past its base width px(448), and the
    // label's top in unscaled pixels. Two lines move the label up from 30 to 24, and 120 W
    // characters widen the window.
    void layout_data() {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("wider");
        QTest::addColumn<int>("labelTop");
        QTest::newRow("short") << "Do you want to save changes?" << false << 30;
        QTest::newRow("two lines") << "Do you want\nto save changes?" << false << 24;
        QTest::newRow("long") << QString(120, QLatin1Char('W')) << true << 30;
    }
    void layout() {
        QFETCH(QString, question);
        QFETCH(bool, wider);
        QFETCH(int, labelTop);
        askAndAct(question, [&](TOkForm *f) {
            const int w = f->width();
            // px converts unscaled layout numbers to the dialog's pixels, so these checks hold at
            // any scale.
            QCOMPARE(w > f->px(448), wider);
            QVERIFY(w >= f->text->x() + f->text->width());
            QCOMPARE(f->text->y(), f->px(labelTop));
            // Buttons placed from the right edge: Cancel ends where Yes begins from the left.
            QCOMPARE(f->ButtonCancel->x(), w - f->px(146));
            QCOMPARE(f->ButtonNo->x(), w - f->px(294));
            QCOMPARE(f->ButtonYes->x(), w - f->px(442));
            // Cancel ends px(6) from the right edge. With x offsets of 146, 294 and 442 from the
            // right, the buttons start px(148) apart.
            QCOMPARE(w - (f->ButtonCancel->x() + f->ButtonCancel->width()), f->px(6));
            // The height stays px(107) in every row, including the two-line question.
            QCOMPARE(f->height(), f->px(107));
            QVERIFY(!f->ButtonYes->geometry().intersects(f->ButtonNo->geometry()));
            QVERIFY(!f->ButtonNo->geometry().intersects(f->ButtonCancel->geometry()));
        });
    }

    // Each row gives the main window frame, the question, and whether the dialog must end at the
    // work area's right edge. A 200-character question over a 200x200 window at the origin cannot
    // be centred there, so it is pushed inside the available area.
    void placement_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("atRightEdge");
        QTest::newRow("centred on the main window")
            << QRect(100, 100, 600, 400) << "short" << false;
        QTest::newRow("kept inside the work area")
            << QRect(0, 0, 200, 200) << QString(200, QLatin1Char('W')) << true;
    }
    void placement() {
        QFETCH(QRect, main);
        QFETCH(QString, question);
        QFETCH(bool, atRightEdge);
        m_main->setGeometry(main);
        // availableGeometry leaves out panels. It is read from the main window's screen before the
        // dialog opens.
        const QRect work = m_main->screen()->availableGeometry();
        askAndAct(question, [&](TOkForm *f) {
            const QRect g = f->frameGeometry();
            const QRect owner = m_main->frameGeometry();
            // Within the few pixels a window frame may add.
            QVERIFY(qAbs(g.center().y() - owner.center().y()) <= 4);
            if (atRightEdge) {
                // Being wider than half the work area confirms the dialog was really wide enough
                // to need clamping.
                QVERIFY(g.width() > work.width() / 2);
                QVERIFY(qAbs(g.x() + g.width() - (work.x() + work.width())) <= 4);
            } else {
                QVERIFY(qAbs(g.center().x() - owner.center().x()) <= 4);
            }
        });
    }

    // Without real boxes (no display, or tests answering) the question goes to the service.
    void throughTheService_data() {
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("code");
        QTest::newRow("Yes") << int(MsgAnswer::Yes) << 1;
        QTest::newRow("No") << int(MsgAnswer::No) << 2;
        QTest::newRow("Cancel") << int(MsgAnswer::Cancel) << 0;
    }
    void throughTheService() {
        QFETCH(int, reply);
        QFETCH(int, code);
        {
            // The recorder is given its reply before isok asks. The real boxes are reinstalled
            // before the QCOMPAREs, because a failing compare returns from the test and would
            // otherwise leave the recorder installed past its scope.
            MessageRecorder recorder;
            recorder.setNextAnswer(MsgAnswer(reply));
            const int got = isok("Do you want to save changes?");
            SetMessageBoxService(&m_boxes);
            QCOMPARE(got, code);
            QCOMPARE(recorder.questions, QStringList{"Do you want to save changes?"});
            QCOMPARE(recorder.boxes.first().caption,
                     QStringLiteral("Tarnwick confirmation dialog"));
        }
        // The boxes are reinstalled again once the recorder is destroyed at the end of the block.
        SetMessageBoxService(&m_boxes);
    }
};

// QTEST_MAIN builds the QApplication that these widget tests need.
QTEST_MAIN(TestOkForm)
#include "tst_okform.moc"
