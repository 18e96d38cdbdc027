#include "ui/EditorSupport.h"
#include "ui/widgets/ScheduleLight.h"

#include <QLabel>
#include <QTableView>
#include <QToolButton>

// The main window at the sizes its users meet: the smallest it allows, 1000 pixels wide,
// the usual 1280 x 800, and all of them again at twice the scale (the same program run
// with QT_SCALE_FACTOR=2). Every control lies inside the window and every toolbar
// command can be reached.
class TestWindowLayout : public QObject {
    Q_OBJECT

    static QList<QToolButton *> toolbarButtons(TTarnwickF &w) {
        return {w.button_new,       w.button_open,   w.button_save,   w.button_schedule,
                w.button_execute,   w.button_newjob, w.button_remark, w.button_editscenario,
                w.button_startitem, w.button_cut,    w.button_copy,   w.button_paste,
                w.button_delete};
    }

    static QRect inWindow(TTarnwickF &w, QWidget *c) {
        return QRect(c->mapTo(&w, QPoint(0, 0)), c->size());
    }

private slots:
    void init() { ResetEditorState(); }
    void cleanup() { data_FreeMem(); }

    void everythingReachable_data() {
        QTest::addColumn<QSize>("size"); // an empty size: the window's minimum
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("wholeToolbar"); // all toolbar buttons shown without the overflow
        for (const QString command : {"Run Velloran", "Run", "Copy", "Remark"}) {
            QTest::addRow("smallest, %s", qPrintable(command)) << QSize() << command << false;
            QTest::addRow("1000 px, %s", qPrintable(command))
                << QSize(1000, 700) << command << false;
            QTest::addRow("1280 x 800, %s", qPrintable(command))
                << QSize(1280, 800) << command << true;
        }
    }
    void everythingReachable() {
        QFETCH(QSize, size);
        QFETCH(QString, command);
        QFETCH(bool, wholeToolbar);
        TTarnwickF w;
        w.batch()->setJobs({Job(TJobCommand::Run), Job(TJobCommand::Run)});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.SelectJobs({0, 1}); // the plural captions are the wider ones
        Pick(w.combo_command, command);
        const QSize want = size.isEmpty() ? w.minimumSize() : size;
        w.resize(want);
        QVERIFY(QTest::qWaitFor([&] { return w.size() == want; }));
        QCoreApplication::processEvents();
        const QRect window = w.rect();

        // Every shown control of the window, the panel's included, lies inside it, and
        // no two controls of the panel lie over each other.
        QList<QWidget *> panel;
        for (QWidget *c : w.findChildren<QWidget *>()) {
            if (!c->isVisibleTo(&w) || c->window() != &w)
                continue;
            QVERIFY2(window.contains(inWindow(w, c)),
                     qPrintable(QString("%1 (%2) at %3,%4 %5x%6 in %7x%8")
                                    .arg(c->objectName(), c->metaObject()->className())
                                    .arg(inWindow(w, c).x())
                                    .arg(inWindow(w, c).y())
                                    .arg(c->width())
                                    .arg(c->height())
                                    .arg(window.width())
                                    .arg(window.height())));
            if (c->parentWidget() == w.panel_mid && !c->objectName().startsWith("panel_mid_"))
                panel << c;
        }
        for (int i = 0; i < panel.size(); ++i)
            for (int j = i + 1; j < panel.size(); ++j)
                QVERIFY2(
                    !panel[i]->geometry().intersects(panel[j]->geometry()),
                    qPrintable(panel[i]->objectName() + " overlaps " + panel[j]->objectName()));
        // The job list keeps room for rows.
        QVERIFY(w.l1->viewport()->height() >= w.l1->rowHeight(0));
        // The lists show their longest item whole.
        for (QComboBox *c : {w.combo_command, w.combo_prio, w.combo_runmode}) {
            int longest = 0;
            for (int i = 0; i < c->count(); ++i)
                longest = qMax(longest, c->fontMetrics().horizontalAdvance(c->itemText(i)));
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                           QStyle::SC_ComboBoxEditField, c);
            QVERIFY2(field.width() >= longest, qPrintable(c->objectName()));
        }

        // Toolbar buttons that do not fit are behind the toolbar's overflow button, which
        // then shows them all inside the window.
        auto *more = w.panel_top->findChild<QToolButton *>("qt_toolbar_ext_button");
        bool allShown = true;
        for (QToolButton *b : toolbarButtons(w))
            allShown = allShown && b->isVisibleTo(&w);
        if (wholeToolbar)
            QVERIFY(allShown);
        if (!allShown) {
            QVERIFY(more && more->isVisibleTo(&w));
            QVERIFY(window.contains(inWindow(w, more)));
            more->click();
            QVERIFY(QTest::qWaitFor([&] {
                for (QToolButton *b : toolbarButtons(w))
                    if (!b->isVisibleTo(&w))
                        return false;
                return true;
            }));
        }
        for (QToolButton *b : toolbarButtons(w)) {
            QVERIFY2(window.contains(inWindow(w, b)), qPrintable(b->text()));
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        }
    }
};

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
