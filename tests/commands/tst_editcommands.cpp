/*
 * Tests the edit commands that act on a batch model and its selection model: moving, dragging and
 * dropping rows, cut, copy, paste, delete, appending new jobs, and turning dropped files, folders
 * and URLs into jobs. Fixture builds a batch of Run jobs whose Parameter records each job's first
 * row as j0, j1, and so on, so order() and selectedJobs() can read positions back after any
 * reordering. Each test selects rows as a user would and calls one command. It then compares job
 * order, selection and the modified flag, and uses QSignalSpy to count how many model signals the
 * change emitted. Drop tests build real files, folders and symbolic links under a folder that init
 * makes for each test.
 */
#include "commands/EditCommands.h"
#include "common/TestSupport.h"
#include "model/Batch.h"

#include <QItemSelectionModel>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

#include <unistd.h>

using Rows = QVector<int>;
// Lets QVector<int> serve as a QTest data column and pass through QFETCH.
Q_DECLARE_METATYPE(Rows)

// A batch of numbered jobs "j0", "j1", ... (in Parameter) with its selection model.
struct Fixture {
    // Declared before selection, which is built on it; members are constructed in declaration
    // order, so the model exists when the selection model attaches to it.
    TBatch batch;
    // Receives cut or copied jobs and, as the paste test shows, is emptied by paste.
    TBatch clipboard;
    QItemSelectionModel selection{&batch};

    // Every job is a Run job, so only Parameter tells them apart; setJobs gives the whole list at
    // once.
    explicit Fixture(int rows) {
        QVector<TBatchJob> jobs;
        for (int i = 0; i < rows; ++i) {
            TBatchJob job;
            job.Command = TJobCommand::Run;
            job.Parameter = QStringLiteral("j%1").arg(i);
            jobs.append(job);
        }
        batch.setJobs(jobs);
    }
    // Selects the rows as clicks would; `focused` gets the focus mark (-1: none).
    void select(const Rows &rows, int focused = -1) {
        // clear() drops both the previous selection and the current index, so rows from an earlier
        // call never linger.
        selection.clear();
        if (focused >= 0)
            selection.setCurrentIndex(batch.index(focused, 0), QItemSelectionModel::NoUpdate);
        for (int r : rows)
            selection.select(batch.index(r, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The jobs' numbers in list order.
    Rows order() const {
        Rows out;
        for (const TBatchJob &j : batch.jobs())
            out.append(j.Parameter.mid(1).toInt());
        return out;
    }
    // The numbers of the selected jobs, in list order.
    Rows selectedJobs() const {
        Rows out;
        // Rows are mapped through the batch, so the result names jobs rather than their present
        // positions.
        for (int r : SelectedRows(&selection))
            out.append(batch.job(r).Parameter.mid(1).toInt());
        return out;
    }
    QStringList clipboardTexts() const {
        // Parameter texts in clipboard order, which cutCopy compares with the expected job names.
        QStringList out;
        for (const TBatchJob &j : clipboard.jobs())
            out.append(j.Parameter);
        return out;
    }
};

class TestEditCommands : public QObject {
    Q_OBJECT

    QString m_dir;

    QString makeDir(const QString &relative) {
        // Returns the absolute path under m_dir; mkpath also succeeds when the folder already
        // exists.
        const QString path = m_dir + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        return path;
    }
    // Opening for writing creates an empty file. A failing QVERIFY here returns only from this
    // helper, not from the calling test.
    void touch(const QString &path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    // Runs before each test; the counter from qrand_ makes each folder name distinct within one
    // run.
    void init() {
        // A folder name without a full stop, so that only the names under test have one.
        m_dir = TestTempDir() + QStringLiteral("/drops") + QString::number(qrand_());
        QVERIFY(QDir().mkpath(m_dir));
    }

    void move_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<bool>("down");
        QTest::addColumn<Rows>("order");
        QTest::addColumn<Rows>("selectedAfter");
        // Moving up, the first selected job goes up one row and the others close up behind it:
        // with j2 and j5 selected, j2 moves to row 1 and j5 to row 2, giving 0 2 5 1 3 4 6.
        QTest::newRow("up, gaps gathered")
            << 7 << Rows{2, 5} << false << Rows{0, 2, 5, 1, 3, 4, 6} << Rows{2, 5};
        QTest::newRow("up, a block moves one row")
            << 5 << Rows{2, 3} << false << Rows{0, 2, 3, 1, 4} << Rows{2, 3};
        // When the first selected row is already at the top nothing moves at all, not even j3 to
        // close the gap.
        QTest::newRow("up at the top")
            << 5 << Rows{0, 3} << false << Rows{0, 1, 2, 3, 4} << Rows{0, 3};
        // Moving down mirrors this: the last selected job goes down one and the others gather
        // above it, so j3 lands on row 4 and j1 on row 3.
        QTest::newRow("down, gaps gathered")
            << 6 << Rows{1, 3} << true << Rows{0, 2, 4, 1, 3, 5} << Rows{1, 3};
        QTest::newRow("down, a block moves one row")
            << 5 << Rows{1, 2} << true << Rows{0, 3, 1, 2, 4} << Rows{1, 2};
        QTest::newRow("down with the last row selected")
            << 6 << Rows{2, 5} << true << Rows{0, 1, 2, 3, 4, 5} << Rows{2, 5};
        QTest::newRow("nothing selected") << 3 << Rows{} << true << Rows{0, 1, 2} << Rows{};
    }
    // moved must be true exactly when the order changed, and Modified must follow it, so a move
    // that does nothing leaves the batch unmodified.
    void move() {
        QFETCH(int, rows);
        QFETCH(Rows, selected);
        QFETCH(bool, down);
        QFETCH(Rows, order);
        QFETCH(Rows, selectedAfter);
        Fixture f(rows);
        f.select(selected);
        // The spies count signals: a move must be a single layoutChanged and never an insertion.
        QSignalSpy layouts(&f.batch, &QAbstractItemModel::layoutChanged);
        QSignalSpy inserts(&f.batch, &QAbstractItemModel::rowsInserted);
        const bool moved = MoveJobs(f.batch, &f.selection, down);
        QCOMPARE(f.order(), order);
        QCOMPARE(f.selectedJobs(), selectedAfter);
        Rows unchanged(rows);
        // std::iota fills 0 to rows-1, the order of an untouched batch.
        std::iota(unchanged.begin(), unchanged.end(), 0);
        QCOMPARE(moved, order != unchanged);
        QCOMPARE(f.batch.modified(), moved);
        // One update of the list, never a row at a time.
        QCOMPARE(layouts.count(), moved ? 1 : 0);
        QCOMPARE(inserts.count(), 0);
    }

    // As the rows read, a drop puts the selection after the target row, so a single row dropped on
    // itself or on the row just above it would stay where it is and is refused; -1 means no row
    // and is refused too.
    void dragAcceptance_data() {
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("onto itself") << Rows{2} << 2 << false;
        QTest::newRow("onto the row above") << Rows{2} << 1 << false;
        QTest::newRow("onto the row below") << Rows{2} << 3 << true;
        QTest::newRow("onto the top row") << Rows{2} << 0 << true;
        QTest::newRow("outside any row") << Rows{2} << -1 << false;
        QTest::newRow("onto another selected row") << Rows{1, 3} << 3 << true;
    }
    void dragAcceptance() {
        QFETCH(Rows, selected);
        QFETCH(int, target);
        QFETCH(bool, accepted);
        Fixture f(5);
        f.select(selected);
        QCOMPARE(RowDropAccepted(&f.selection, target), accepted);
    }

    // Selected jobs are taken out and put back as a block just after the target job, in their old
    // order: j0 and j4 dropped on j2 leave 1 2 3, and the block goes after j2, giving 1 2 0 4 3.
    // When the target is itself selected, the block goes after the last unselected job above it,
    // so j1 and j3 dropped on j3 give 0 2 1 3 4.
    void drop_data() {
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<int>("target");
        QTest::addColumn<Rows>("order");
        QTest::newRow("on the row below: down by one") << Rows{2} << 3 << Rows{0, 1, 3, 2, 4};
        QTest::newRow("on the top row") << Rows{3} << 0 << Rows{0, 3, 1, 2, 4};
        QTest::newRow("gapped rows below the target") << Rows{0, 4} << 2 << Rows{1, 2, 0, 4, 3};
        QTest::newRow("on another selected row") << Rows{1, 3} << 3 << Rows{0, 2, 1, 3, 4};
        QTest::newRow("on the last row") << Rows{0, 1} << 4 << Rows{2, 3, 4, 0, 1};
    }
    void drop() {
        QFETCH(Rows, selected);
        QFETCH(int, target);
        QFETCH(Rows, order);
        Fixture f(5);
        f.select(selected);
        QVERIFY(DropJobsAfter(f.batch, &f.selection, target));
        QCOMPARE(f.order(), order);
        // The dropped jobs stay selected, compared by their numbers rather than their new rows.
        QCOMPARE(f.selectedJobs(), selected);
        QVERIFY(f.batch.modified());
    }

    // Both refusals, no target row and no selection, return false and leave the order and the
    // modified flag untouched.
    void dropNowhere() {
        Fixture f(3);
        f.select({1});
        QVERIFY(!DropJobsAfter(f.batch, &f.selection, -1));
        f.select({});
        QVERIFY(!DropJobsAfter(f.batch, &f.selection, 0));
        QCOMPARE(f.order(), (Rows{0, 1, 2}));
        QVERIFY(!f.batch.modified());
    }

    // Copy never changes Modified; cut sets it unless the cut empties the batch, which clears it.
    // Afterwards only the focused job stays selected, or the nearest remaining job above it if it
    // was cut. Cutting j1 and j3 with the focus on j3 leaves 0 2 4 with j2 selected, and with no
    // focus mark the selection is left as it was.
    void cutCopy_data() {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<int>("focused");
        QTest::addColumn<bool>("modifiedBefore");
        QTest::addColumn<Rows>("order");
        QTest::addColumn<QStringList>("clipboard");
        QTest::addColumn<bool>("modifiedAfter");
        QTest::addColumn<Rows>("selectedAfter");
        QTest::newRow("copy leaves Modified, keeps only the focused row selected")
            << false << Rows{1, 3} << 3 << false << Rows{0, 1, 2, 3, 4} << QStringList{"j1", "j3"}
            << false << Rows{3};
        QTest::newRow("copy of a modified batch")
            << false << Rows{0} << 0 << true << Rows{0, 1, 2, 3, 4} << QStringList{"j0"} << true
            << Rows{0};
        QTest::newRow("cut, focus moves to the row above")
            << true << Rows{1, 3} << 3 << false << Rows{0, 2, 4} << QStringList{"j1", "j3"} << true
            << Rows{2};
        QTest::newRow("cut of every job clears Modified")
            << true << Rows{0, 1, 2, 3, 4} << 2 << true << Rows{}
            << QStringList{"j0", "j1", "j2", "j3", "j4"} << false << Rows{};
        QTest::newRow("without a focus mark the selection stays")
            << false << Rows{1, 2} << -1 << false << Rows{0, 1, 2, 3, 4} << QStringList{"j1", "j2"}
            << false << Rows{1, 2};
    }
    void cutCopy() {
        QFETCH(bool, cut);
        QFETCH(Rows, selected);
        QFETCH(int, focused);
        QFETCH(bool, modifiedBefore);
        QFETCH(Rows, order);
        QFETCH(QStringList, clipboard);
        QFETCH(bool, modifiedAfter);
        QFETCH(Rows, selectedAfter);
        Fixture f(5);
        f.clipboard.appendJob(TBatchJob()); // replaced, not added to
        f.batch.setModified(modifiedBefore);
        f.select(selected, focused);
        // Returns true for any non-empty selection, whether cutting or copying.
        QVERIFY(CutOrCopyJobs(f.batch, &f.selection, f.clipboard, cut));
        QCOMPARE(f.order(), order);
        QCOMPARE(f.clipboardTexts(), clipboard);
        QCOMPARE(f.batch.modified(), modifiedAfter);
        QCOMPARE(f.selectedJobs(), selectedAfter);
    }

    // With nothing selected the command returns false, and neither the clipboard's old job nor the
    // batch rows are touched.
    void cutWithoutSelection() {
        Fixture f(3);
        f.clipboard.appendJob(TBatchJob());
        QVERIFY(!CutOrCopyJobs(f.batch, &f.selection, f.clipboard, true));
        QCOMPARE(f.clipboard.count(), 1);
        QCOMPARE(f.batch.count(), 3);
    }

    // Paste inserts before the first selected row, or at the top when none is selected, keeps
    // clipboard order, and leaves the same jobs selected.
    void paste_data() {
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<Rows>("order");
        QTest::addColumn<Rows>("selectedAfter");
        // Clipboard holds j7 and j9, copied in that order.
        QTest::newRow("before the current job")
            << Rows{2, 4} << Rows{0, 1, 7, 9, 2, 3, 4} << Rows{2, 4};
        QTest::newRow("at the top with nothing selected")
            << Rows{} << Rows{7, 9, 0, 1, 2, 3, 4} << Rows{};
    }
    // The clipboard is filled by a real copy from another fixture, j7 and j9 with the focus on j7.
    // Paste must insert them with one rowsInserted signal and leave the clipboard empty.
    void paste() {
        QFETCH(Rows, selected);
        QFETCH(Rows, order);
        QFETCH(Rows, selectedAfter);
        Fixture f(5);
        Fixture source(10);
        source.select({7, 9}, 7);
        QVERIFY(CutOrCopyJobs(source.batch, &source.selection, f.clipboard, false));
        f.select(selected);
        QSignalSpy inserts(&f.batch, &QAbstractItemModel::rowsInserted);
        QVERIFY(PasteJobs(f.batch, &f.selection, f.clipboard));
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(f.order(), order);
        QCOMPARE(f.selectedJobs(), selectedAfter);
        QVERIFY(f.batch.modified());
        QCOMPARE(f.clipboard.count(), 0);
        // A job is pasted only once.
        f.batch.setModified(false);
        QVERIFY(!PasteJobs(f.batch, &f.selection, f.clipboard));
        QCOMPARE(f.order(), order);
        QVERIFY(!f.batch.modified());
    }

    // After a delete the focused job stays selected alone if it survives; otherwise the nearest
    // surviving job above it is chosen, or failing that the nearest below. Deleting j1, j3 and j4
    // with the focus on j4 selects j2. Deleting every row clears Modified; any other delete sets
    // it.
    void deleting_data() {
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<int>("focused");
        QTest::addColumn<bool>("modifiedBefore");
        QTest::addColumn<Rows>("order");
        QTest::addColumn<bool>("modifiedAfter");
        QTest::addColumn<Rows>("selectedAfter");
        QTest::newRow("focused row kept")
            << Rows{0, 2} << 1 << false << Rows{1, 3, 4, 5} << true << Rows{1};
        QTest::newRow("focus to the nearest row above")
            << Rows{1, 3, 4} << 4 << false << Rows{0, 2, 5} << true << Rows{2};
        QTest::newRow("focus below when none is left above")
            << Rows{0, 1, 3} << 0 << false << Rows{2, 4, 5} << true << Rows{2};
        QTest::newRow("no focus mark")
            << Rows{1, 4} << -1 << false << Rows{0, 2, 3, 5} << true << Rows{};
        QTest::newRow("every row clears Modified")
            << Rows{0, 1, 2, 3, 4, 5} << 3 << true << Rows{} << false << Rows{};
    }
    void deleting() {
        QFETCH(Rows, selected);
        QFETCH(int, focused);
        QFETCH(bool, modifiedBefore);
        QFETCH(Rows, order);
        QFETCH(bool, modifiedAfter);
        QFETCH(Rows, selectedAfter);
        Fixture f(6);
        f.batch.setModified(modifiedBefore);
        f.select(selected, focused);
        QSignalSpy removals(&f.batch, &QAbstractItemModel::rowsRemoved);
        QVERIFY(DeleteJobs(f.batch, &f.selection));
        QCOMPARE(f.order(), order);
        QCOMPARE(f.batch.modified(), modifiedAfter);
        QCOMPARE(f.selectedJobs(), selectedAfter);
        QCOMPARE(removals.count(), 1); // rows with gaps go in one removal
    }

    void deleteAllKeepsModified_data() {
        QTest::addColumn<bool>("modified");
        QTest::newRow("set") << true;
        QTest::newRow("clear") << false;
    }
    // DeleteAllJobs leaves the modified flag as it was, set or clear, unlike DeleteJobs on every
    // row, which clears it.
    void deleteAllKeepsModified() {
        QFETCH(bool, modified);
        Fixture f(4);
        f.batch.setModified(modified);
        DeleteAllJobs(f.batch);
        QCOMPARE(f.batch.count(), 0);
        QCOMPARE(f.batch.modified(), modified);
    }

    // AppendSelectedJob adds the job after the last row, returns its row, and makes it both the
    // only selected row and the focus. The remark from NewRemarkJob has an empty Priority, unlike
    // a folder remark from a drop, which gets Normal.
    void newRowsSelectedAlone() {
        Fixture f(3);
        f.select({0, 1}, 1);
        const int row = AppendSelectedJob(f.batch, &f.selection, NewVelloranJob("Prod"));
        QCOMPARE(row, 3);
        QCOMPARE(SelectedRows(&f.selection), (Rows{3}));
        QCOMPARE(FocusedRow(&f.selection), 3);
        QVERIFY(f.batch.modified());
        const TBatchJob &job = f.batch.job(3);
        QCOMPARE(job.Command, TJobCommand::RunVelloran);
        QCOMPARE(job.Instance, QStringLiteral("Prod"));
        QCOMPARE(job.Wait, QStringLiteral("X"));
        AppendSelectedJob(f.batch, &f.selection, NewRemarkJob());
        QCOMPARE(f.batch.job(4).Parameter, QStringLiteral("Enter freeform text remark here."));
        QCOMPARE(f.batch.job(4).Priority, QString());
        QCOMPARE(SelectedRows(&f.selection), (Rows{4}));
    }

    // Order of dropped paths, as the rows read: a path with a full stop anywhere, even in a folder
    // name, comes first. Otherwise letters compare without case, a shorter prefix goes first, an
    // underscore sorts after letters, and non-ASCII characters compare by code, so lower-case e
    // acute follows upper-case E acute.
    void compareDroppedNames_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("full stop first") << "/x/zz.exe"
                                         << "/x/aa" << -1;
        QTest::newRow("full stop in a folder name") << "/x.d/b"
                                                    << "/y/a" << -1;
        QTest::newRow("letter case ignored") << "/x/B"
                                             << "/x/a" << 1;
        QTest::newRow("same but for case") << "/x/ABC"
                                           << "/x/abc" << 0;
        QTest::newRow("underscore after letters") << "/x/a_b"
                                                  << "/x/ab" << 1;
        QTest::newRow("shorter first") << "/x/ab"
                                       << "/x/abc" << -1;
        QTest::newRow("non-ASCII by code") << "/x/\u00e9"
                                           << "/x/\u00c9" << 1;
    }
    // Only the sign matters, and the reversed call must give the opposite sign, so every row also
    // checks that swapping the arguments swaps the result.
    void compareDroppedNames() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int r = CompareDroppedNames(a, b);
        QCOMPARE(r < 0 ? -1 : r > 0 ? 1 : 0, sign);
        const int back = CompareDroppedNames(b, a);
        QCOMPARE(back < 0 ? -1 : back > 0 ? 1 : 0, -sign);
    }

    // A file whose extension ends in xml, in any case, becomes a Run Velloran job whether dropped
    // directly or found in a folder. Any other file becomes a Run job only when dropped directly
    // and is skipped inside a folder. In sub.d/xml the full stop belongs to the folder, so the
    // file has no extension and is a Run job.
    void droppedFileJobs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inFolder");
        QTest::addColumn<QString>("command");
        QTest::newRow("scenario") << "a.xml" << false << "Run Velloran";
        QTest::newRow("upper-case extension") << "B.XML" << true << "Run Velloran";
        QTest::newRow("extension ending in xml") << "c.sxml" << true << "Run Velloran";
        QTest::newRow("other file dropped directly") << "tool.sh" << false << "Run";
        QTest::newRow("no extension, dropped directly") << "tool" << false << "Run";
        QTest::newRow("other file inside a folder") << "notes.txt" << true << "";
        QTest::newRow("full stop only in the folder") << "sub.d/xml" << false << "Run";
    }
    // A Run job takes the path as FileName, its folder with a trailing slash as WorkingDir, and no
    // Instance. A Run Velloran job quotes the path in Parameter and takes the Instance given to
    // TDroppedJobs.
    void droppedFileJobs() {
        QFETCH(QString, name);
        QFETCH(bool, inFolder);
        QFETCH(QString, command);
        // Made in every row so that the sub.d/xml row finds its folder.
        makeDir(QStringLiteral("sub.d"));
        const QString path = m_dir + QLatin1Char('/') + name;
        touch(path);
        TDroppedJobs dropped(QStringLiteral("Prod"));
        dropped.AddDroppedFiles({path}, inFolder);
        if (command.isEmpty()) {
            QCOMPARE(dropped.jobs().size(), 0);
            return;
        }
        QCOMPARE(dropped.jobs().size(), 1);
        const TBatchJob &job = dropped.jobs().first();
        QCOMPARE(CommandName(job.Command), command);
        if (job.Command == TJobCommand::Run) {
            QCOMPARE(job.FileName, path);
            QCOMPARE(job.WorkingDir, path.left(path.lastIndexOf('/') + 1));
            QCOMPARE(job.Instance, QString());
        } else {
            QCOMPARE(job.Parameter, QLatin1Char('"') + path + QLatin1Char('"'));
            QCOMPARE(job.Instance, QStringLiteral("Prod"));
        }
    }

    // The path is wrapped in double quotes, blanks left alone; a path already quoted is not quoted
    // again, and an empty path adds no job.
    void scenarioQuotedOnce_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parameter");
        QTest::newRow("plain") << "/s/a.xml"
                               << "\"/s/a.xml\"";
        QTest::newRow("with blanks") << "/my s/a b.xml"
                                     << "\"/my s/a b.xml\"";
        QTest::newRow("already quoted") << "\"/s/a.xml\""
                                        << "\"/s/a.xml\"";
        QTest::newRow("empty adds nothing") << ""
                                            << "";
    }
    void scenarioQuotedOnce() {
        QFETCH(QString, path);
        QFETCH(QString, parameter);
        TDroppedJobs dropped{QString()};
        dropped.AddVelloranJob(path);
        QCOMPARE(dropped.jobs().isEmpty(), parameter.isEmpty());
        if (!parameter.isEmpty())
            QCOMPARE(dropped.jobs().first().Parameter, parameter);
    }

    // The remark text is the last path component, a colon has no special meaning, and the root
    // gives an empty text.
    void folderRemarkText_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("folder") << "/home/u/Data"
                                << "Data";
        QTest::newRow("colon is an ordinary character") << "/home/u/a:b"
                                                        << "a:b";
        QTest::newRow("the root") << "/"
                                  << "";
    }
    void folderRemarkText() {
        QFETCH(QString, path);
        QFETCH(QString, text);
        TDroppedJobs dropped{QString()};
        dropped.AddFolderRemark(path);
        QCOMPARE(dropped.jobs().size(), 1);
        QCOMPARE(dropped.jobs().first().Command, TJobCommand::Remark);
        QCOMPARE(dropped.jobs().first().Parameter, text);
        QCOMPARE(dropped.jobs().first().Priority, QStringLiteral("Normal"));
    }

    // The drop of a folder: its remark, then its contents sorted, scenarios only.
    void droppedFolder() {
        // b.txt is skipped because files other than scenarios inside a folder give no job; sub
        // sorts after a.xml and becomes its own remark followed by its scenario.
        const QString data = makeDir(QStringLiteral("Data"));
        touch(data + "/b.txt");
        touch(data + "/a.xml");
        makeDir(QStringLiteral("Data/sub"));
        touch(data + "/sub/c.xml");
        Fixture f(1);
        f.select({0}, 0);
        QSignalSpy inserts(&f.batch, &QAbstractItemModel::rowsInserted);
        // The new rows go after the selected j0, all in one rowsInserted signal, and the selection
        // ends empty.
        QVERIFY(AddDroppedPaths(f.batch, &f.selection, {data}, QStringLiteral("Prod")));
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(f.batch.count(), 5);
        const auto row = [&](int r) {
            const TBatchJob &j = f.batch.job(r);
            return CommandName(j.Command) + QLatin1Char('|') + j.Parameter;
        };
        QCOMPARE(row(1), QStringLiteral("Remark|Data"));
        QCOMPARE(row(2), QStringLiteral("Run Velloran|\"%1/a.xml\"").arg(data));
        QCOMPARE(row(3), QStringLiteral("Remark|sub"));
        QCOMPARE(row(4), QStringLiteral("Run Velloran|\"%1/sub/c.xml\"").arg(data));
        QVERIFY(SelectedRows(&f.selection).isEmpty());
        QVERIFY(f.batch.modified());
    }

    // A file and a folder dropped together: the path with a full stop first.
    void droppedFileAndFolder() {
        makeDir(QStringLiteral("tools"));
        touch(m_dir + "/tools/run.exe");
        makeDir(QStringLiteral("Data"));
        touch(m_dir + "/Data/a.xml");
        // Relative paths: the test's own folder has a full stop in its path.
        const QString before = QDir::currentPath();
        // The working folder is restored right after the call, before any comparison, so a failure
        // cannot leave it changed for later tests.
        QDir::setCurrent(m_dir);
        Fixture f(0);
        QVERIFY(AddDroppedPaths(f.batch, &f.selection, {"Data", "tools/run.exe"}, QString()));
        QDir::setCurrent(before);
        // The Run job for tools/run.exe comes first, since only that path has a full stop, then
        // the Data remark and its scenario; relative paths stay relative in FileName and
        // WorkingDir.
        QCOMPARE(f.batch.count(), 3);
        QCOMPARE(f.batch.job(0).Command, TJobCommand::Run);
        QCOMPARE(f.batch.job(0).FileName, QStringLiteral("tools/run.exe"));
        QCOMPARE(f.batch.job(0).WorkingDir, QStringLiteral("tools/"));
        QCOMPARE(f.batch.job(1).Parameter, QStringLiteral("Data"));
        QCOMPARE(f.batch.job(2).Command, TJobCommand::RunVelloran);
    }

    // Links to parents and the same folder reached twice are listed once, and the drop ends.
    void droppedFolderThatLoops() {
        const QString top = makeDir(QStringLiteral("loop"));
        touch(top + "/a.xml");
        makeDir(QStringLiteral("loop/inner"));
        // inner/up links back to the top folder and zlink beside it links to the same folder,
        // giving both a loop and a second route to a folder already listed.
        QVERIFY(::symlink(top.toLocal8Bit().constData(),
                          (top + "/inner/up").toLocal8Bit().constData()) == 0);
        QVERIFY(::symlink(top.toLocal8Bit().constData(),
                          (m_dir + "/zlink").toLocal8Bit().constData()) == 0);
        Fixture f(0);
        QVERIFY(AddDroppedPaths(f.batch, &f.selection, {top, m_dir + "/zlink"}, QString()));
        QStringList rows;
        for (const TBatchJob &j : f.batch.jobs())
            rows << CommandName(j.Command) + QLatin1Char('|') + j.Parameter;
        // The link inside gives its remark only; the dropped link names a folder already
        // listed, so it gives its remark only as well.
        QCOMPARE(rows,
                 (QStringList{"Remark|loop", QStringLiteral("Run Velloran|\"%1/a.xml\"").arg(top),
                              "Remark|inner", "Remark|up", "Remark|zlink"}));
    }

    // An empty path list returns false and neither adds rows nor sets Modified.
    void emptyDrop() {
        Fixture f(2);
        QVERIFY(!AddDroppedPaths(f.batch, &f.selection, {}, QString()));
        QCOMPARE(f.batch.count(), 2);
        QVERIFY(!f.batch.modified());
    }

    // Only local-file URLs are kept, as local paths with any trailing slash dropped except on the
    // root. The https URL is skipped, and plain text that merely looks like a file URL gives
    // nothing, since only the URL list is read.
    void droppedUrls() {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile("/home/u/a b.xml"), QUrl("https://example.org/x.xml"),
                      QUrl::fromLocalFile("/home/u/Data/"), QUrl::fromLocalFile("/")});
        QCOMPARE(DroppedLocalFiles(&mime), (QStringList{"/home/u/a b.xml", "/home/u/Data", "/"}));
        QMimeData text;
        text.setText("file:///home/u/a.xml");
        QVERIFY(DroppedLocalFiles(&text).isEmpty());
    }

private:
    // Returns 1, 2, 3 and so on; it is a counter, not a random number, so folder names made in one
    // run never repeat.
    static int qrand_() {
        static int n = 0;
        return ++n;
    }
};

// Runs without a QApplication; the batch model, the selection model and QMimeData need only
// QCoreApplication.
QTEST_GUILESS_MAIN(TestEditCommands)
#include "tst_editcommands.moc"
