#pragma once

#include "execution/RunHistory.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QVector>
#include <functional>

class QLabel;
class QPushButton;
class QTableView;

// Colours of a run's result and a job's outcome, shared by the table, the chart and
// the timeline.
QColor RunResultColor(RunResult result, bool strong);

// The runs of the table, newest first.
class TRunTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColStart, ColDuration, ColResult, ColFailed, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;
    void setRuns(QVector<TRunInfo> oldestFirst);
    const TRunInfo &run(int row) const { return m_runs.at(m_runs.size() - 1 - row); }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVector<TRunInfo> m_runs; // oldest first, as read
};

// The jobs of one run on a time axis: one bar per job from its start to the next
// job's start, coloured by outcome. Left and Right pick a job; its command and file
// are the tooltip and the accessible description.
class TRunTimeline : public QWidget {
    Q_OBJECT
public:
    explicit TRunTimeline(QWidget *parent = nullptr);
    void setRun(const TRunDetail &run);
    int barCount() const { return m_jobs.size(); }
    QRectF barRect(int job) const;
    QColor barColor(int job) const;
    QString barText(int job) const;
    int currentJob() const { return m_current; }
    void setCurrentJob(int job);
    int jobAt(const QPoint &pos) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRectF plotArea() const;
    double xOf(qint64 ms) const;
    QVector<TRunJob> m_jobs;
    QDateTime m_start;
    qint64 m_spanMs = 0;
    int m_current = -1;
};

// Durations of the last runs as bars, oldest on the left, coloured by result.
// Left and Right pick a run; Enter (or a click) selects it in the table.
class TRunChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxRuns = 30;
    explicit TRunChart(QWidget *parent = nullptr);
    // The newest MaxRuns of these, which are oldest first.
    void setRuns(const QVector<TRunInfo> &oldestFirst);
    int barCount() const { return m_runs.size(); }
    QRectF barRect(int bar) const;
    QColor barColor(int bar) const;
    const TRunInfo &barRun(int bar) const { return m_runs.at(bar); }
    int currentBar() const { return m_current; }
    void setCurrentBar(int bar);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void runChosen(const QString &logPath);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRectF plotArea() const;
    int barAt(const QPoint &pos) const;
    QString barText(int bar) const;
    QVector<TRunInfo> m_runs;
    qint64 m_max = 0;
    int m_current = -1;
};

// "Velloran Tarnwick Run History": the runs of one batch (every run for a batch
// without a file), the selected run's jobs, and the durations of the last runs.
class TRunHistoryForm : public QDialog {
    Q_OBJECT
public:
    explicit TRunHistoryForm(QWidget *parent = nullptr);
    // Reads the runs of batchPath (all runs when empty) from logFolder.
    void showRuns(const QString &logFolder, const QString &batchPath);
    void selectRun(int row);
    QString selectedLog() const;

    QTableView *table() const { return m_table; }
    TRunTableModel *model() const { return m_model; }
    TRunTimeline *timeline() const { return m_timeline; }
    TRunChart *chart() const { return m_chart; }
    QPushButton *openLogButton() const { return m_openLog; }
    QLabel *statusLabel() const { return m_status; }

    // Opens a log with the desktop's application for text; tests record it instead.
    std::function<bool(const QString &path, QString *error)> openLog;

    void button_openlogClick();
    void button_refreshClick();

private:
    void selectionChanged();
    TRunTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    TRunTimeline *m_timeline = nullptr;
    TRunChart *m_chart = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_jobsCaption = nullptr;
    QPushButton *m_openLog = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_close = nullptr;
    QString m_folder;
    QString m_batch;
};
