/*
 * Shows the run history of a batch in three linked views: a table model that turns the
 * oldest-first runs into newest-first rows, a bar chart of the last 30 run durations, and a
 * timeline of the jobs of one run. showRuns reads the runs with ListRuns and gives the same list
 * to the chart and the model. A change of table row reads that run's detail into the timeline and
 * moves the chart's current bar, while a click or Enter on the chart emits runChosen, which the
 * form maps back to a table row. The log path is the key shared by all three views. Chart and
 * timeline follow the same pattern: plotArea, then barRect, then painting, tooltips and keyboard
 * navigation that update the accessible description.
 */
#include "ui/dialogs/RunHistoryFormUnit.h"

#include "model/Messages.h"
#include "platform/DesktopOpen.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// A negative duration marks an unfinished run and gives an empty cell. Hours are neither padded
// nor wrapped, so 3725 s gives "1:02:05" and 90000 s gives "25:00:00".
QString durationText(qint64 secs) {
    if (secs < 0)
        return QString();
    return QStringLiteral("%1:%2:%3")
        .arg(secs / 3600)
        .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

QString startText(const QDateTime &start) {
    return start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A step of the time axis that leaves room for its labels: 1, 2, 5, 10, 15, 30 s,
// then minutes and hours alike.
qint64 axisStepMs(qint64 spanMs, double widthPx, double minGapPx) {
    // Takes the first step whose tick count times minGapPx fits the width. For a 600000 ms span, a
    // 600 px width and an 80 px gap, 60000 needs 800 px and 120000 needs 400 px, so the result is
    // 120000.
    static const qint64 steps[] = {
        1000,   2000,    5000,    10000,   15000,    30000,    60000,    120000,   300000,   600000,
        900000, 1800000, 3600000, 7200000, 10800000, 21600000, 43200000, 86400000, 172800000};
    for (const qint64 s : steps)
        if (spanMs / double(s) * minGapPx <= widthPx)
            return s;
    // Past the largest step, it is multiplied so that about 20 ticks at most are left on the axis.
    return steps[std::size(steps) - 1] * (1 + spanMs / (steps[std::size(steps) - 1] * 20));
}

// Tells assistive technology to read the description again after setAccessibleDescription has
// changed it.
void announce(QWidget *w) {
    QAccessibleEvent ev(w, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&ev);
}

} // namespace

// Each result has a strong colour for bars and a pale one for table backgrounds.
QColor RunResultColor(RunResult result, bool strong) {
    switch (result) {
    case RunResult::Succeeded:
        return strong ? QColor(0x43, 0xa0, 0x47) : QColor(0xd7, 0xf0, 0xd8);
    case RunResult::Failed:
        return strong ? QColor(0xd3, 0x2f, 0x2f) : QColor(0xfb, 0xd5, 0xd5);
    case RunResult::Cancelled:
        return strong ? QColor(0xef, 0x8a, 0x00) : QColor(0xff, 0xe6, 0xc2);
    case RunResult::Unfinished:
        break;
    }
    // Unfinished, and any other value, falls through to this last pair.
    return strong ? QColor(0x8a, 0x8a, 0x8a) : QColor(0xe6, 0xe6, 0xe6);
}

// ---- table ------------------------------------------------------------------------

void TRunTableModel::setRuns(QVector<TRunInfo> oldestFirst) {
    // The reset around the swap makes attached views drop their old indexes and selection.
    beginResetModel();
    m_runs = std::move(oldestFirst);
    endResetModel();
}

int TRunTableModel::rowCount(const QModelIndex &parent) const {
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_runs.size());
}

int TRunTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TRunTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_runs.size())
        return {};
    // run() reverses the order, so with three runs row 0 reads element 2, the newest.
    const TRunInfo &r = run(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColStart:
            return startText(r.start);
        case ColDuration:
            return durationText(r.durationSecs);
        case ColResult:
            return RunResultName(r.result);
        case ColFailed:
            return r.failedJobs;
        }
        break;
    case Qt::BackgroundRole:
        return RunResultColor(r.result, false);
    case Qt::ForegroundRole:
        // Text is fixed to black to match the fixed pale backgrounds instead of following the
        // palette.
        return QColor(Qt::black);
    case Qt::ToolTipRole:
        // The batch line appears only when the run has a batch path, above the log path.
        return r.batchPath.isEmpty() ? r.logPath : r.batchPath + QLatin1Char('\n') + r.logPath;
    case Qt::TextAlignmentRole:
        // The numeric columns are right-aligned; the other columns keep the view's default
        // alignment.
        if (index.column() == ColDuration || index.column() == ColFailed)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return {};
}

QVariant TRunTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColStart:
        return QStringLiteral("Start");
    case ColDuration:
        return QStringLiteral("Duration");
    case ColResult:
        return QStringLiteral("Result");
    case ColFailed:
        return QStringLiteral("Failed jobs");
    }
    return {};
}

// ---- timeline ---------------------------------------------------------------------

TRunTimeline::TRunTimeline(QWidget *parent) : QWidget(parent) {
    // The object names are what tests and accessibility tools look the widget up by.
    setObjectName(QStringLiteral("timeline"));
    setAccessibleName(QStringLiteral("Timeline of the selected run"));
    // StrongFocus lets Tab and clicks reach the widget so the arrow keys can move between jobs.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    // paintEvent fills the whole rect itself, so Qt does not need to clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TRunTimeline::setRun(const TRunDetail &run) {
    m_jobs = run.jobs;
    m_start = run.info.start;
    // The span is at least one second and is stretched to the latest job end, so every bar fits
    // and xOf never divides by zero.
    m_spanMs = std::max<qint64>(run.spanMs, 1000);
    for (const TRunJob &j : m_jobs)
        m_spanMs = std::max(m_spanMs, j.endMs);
    // A new run always starts on its first job; with no jobs nothing is current.
    m_current = m_jobs.isEmpty() ? -1 : 0;
    setAccessibleDescription(m_current >= 0 ? barText(m_current) : QStringLiteral("no jobs"));
    update();
}

QSize TRunTimeline::sizeHint() const {
    return {640, 90};
}
QSize TRunTimeline::minimumSizeHint() const {
    return {200, 70};
}

QRectF TRunTimeline::plotArea() const {
    // Leaves 8 px on each side, 6 px on top and 30 px below for the axis and its labels, with at
    // least 10 px each way.
    return QRectF(8, 6, std::max(10, width() - 16), std::max(10, height() - 6 - 30));
}

double TRunTimeline::xOf(qint64 ms) const {
    const QRectF a = plotArea();
    // Linear map from run time to x: with the left edge at 8, a 600 px width and a 60000 ms span,
    // 30000 ms gives 308.
    return a.left() + a.width() * double(ms) / double(m_spanMs);
}

QRectF TRunTimeline::barRect(int job) const {
    if (job < 0 || job >= m_jobs.size())
        return {};
    const QRectF a = plotArea();
    const TRunJob &j = m_jobs.at(job);
    const double x0 = xOf(j.startMs);
    // A job of zero length still gets a 1 px bar, so it can be outlined and hovered.
    const double x1 = std::max(xOf(j.endMs), x0 + 1);
    return QRectF(x0, a.top(), x1 - x0, a.height());
}

QColor TRunTimeline::barColor(int job) const {
    if (job < 0 || job >= m_jobs.size())
        return {};
    return m_jobs.at(job).failed ? RunResultColor(RunResult::Failed, true)
                                 : RunResultColor(RunResult::Succeeded, true);
}

QString TRunTimeline::barText(int job) const {
    if (job < 0 || job >= m_jobs.size())
        return {};
    const TRunJob &j = m_jobs.at(job);
    // Jobs are numbered from 1 for people, although indexes start at 0.
    QString text = QStringLiteral("Job %1: %2").arg(job + 1).arg(j.command);
    if (!j.file.isEmpty())
        text += QStringLiteral(" ") + j.file;
    // The start is shown as clock time, the run start plus the job offset, and the length in
    // seconds with one decimal.
    text += QStringLiteral("\nstarted %1, %2 s, %3")
                .arg(m_start.addMSecs(j.startMs).toString(QStringLiteral("HH:mm:ss")))
                .arg(QString::number(double(j.endMs - j.startMs) / 1000.0, 'f', 1))
                .arg(j.failed ? QStringLiteral("failed") : QStringLiteral("ok"));
    return text;
}

int TRunTimeline::jobAt(const QPoint &pos) const {
    const QRectF a = plotArea();
    // The pixel is turned back into milliseconds, the inverse of xOf.
    if (m_jobs.isEmpty() || pos.x() < a.left() || pos.x() > a.right())
        return -1;
    // upper_bound needs m_jobs ordered by startMs. In a gap after a job has ended, that job is
    // still returned.
    const qint64 ms = qint64((pos.x() - a.left()) / a.width() * double(m_spanMs));
    // The last job that started at or before that moment.
    auto it = std::upper_bound(m_jobs.cbegin(), m_jobs.cend(), ms,
                               [](qint64 v, const TRunJob &j) { return v < j.startMs; });
    // A point before the first job's start hits no job.
    if (it == m_jobs.cbegin())
        return -1;
    return int(std::distance(m_jobs.cbegin(), it) - 1);
}

void TRunTimeline::setCurrentJob(int job) {
    if (m_jobs.isEmpty())
        return;
    // Clamping keeps Left at the first job and PageDown near the end on the edge job instead of
    // failing.
    job = std::clamp(job, 0, int(m_jobs.size()) - 1);
    // An unchanged job neither announces nor repaints, so holding a key at an edge stays quiet.
    if (job == m_current)
        return;
    m_current = job;
    setAccessibleDescription(barText(job));
    announce(this);
    update();
}

void TRunTimeline::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The base fill is needed because of WA_OpaquePaintEvent.
    p.fillRect(rect(), palette().base());
    const QRectF a = plotArea();
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(a.adjusted(-0.5, -0.5, 0.5, 0.5));
    // With no jobs, only the frame and a message are drawn; neither selection nor axis is shown.
    if (m_jobs.isEmpty()) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(a, Qt::AlignCenter, QStringLiteral("No jobs in this run"));
        return;
    }
    // Thousands of jobs share a few hundred pixels: one rectangle per pixel column,
    // red when any job there failed, so the cost follows the width, not the jobs.
    const QColor ok = RunResultColor(RunResult::Succeeded, true);
    // Bars at least 3 px wide are drawn one by one; narrower ones are gathered into 1 px columns,
    // one per floor(x).
    const QColor bad = RunResultColor(RunResult::Failed, true);
    const QColor edge = palette().color(QPalette::Base);
    // INT_MIN means no column is pending, so flush draws nothing.
    int column = INT_MIN;
    bool columnFailed = false;
    // Draws the pending column, marked as failed if any job gathered into it failed.
    auto flush = [&] {
        if (column != INT_MIN)
            p.fillRect(QRectF(column, a.top(), 1, a.height()), columnFailed ? bad : ok);
    };
    for (int i = 0; i < m_jobs.size(); ++i) {
        const QRectF r = barRect(i);
        // The pending column is flushed and cleared before a wide bar, so the next narrow job
        // starts a fresh column.
        if (r.width() >= 3) {
            flush();
            column = INT_MIN;
            p.fillRect(r, m_jobs[i].failed ? bad : ok);
            p.setPen(edge);
            // A base-coloured line on the left edge separates neighbouring wide bars of the same
            // colour.
            p.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()));
            continue;
        }
        // When the column changes, the previous one is drawn and the failure flag starts again
        // from false.
        const int c = int(std::floor(r.left()));
        if (c != column) {
            flush();
            column = c;
            columnFailed = false;
        }
        // One failed job is enough to turn the whole column to the failure colour.
        columnFailed = columnFailed || m_jobs[i].failed;
    }
    // The last column is still pending after the loop.
    flush();
    // A failed job that took no time must still be seen among long ones.
    for (int i = 0; i < m_jobs.size(); ++i) {
        if (!m_jobs[i].failed)
            continue;
        const QRectF r = barRect(i);
        // A 3 px mark is painted over the column drawing; near the right edge it is shifted left
        // so it stays inside the plot.
        if (r.width() < 3)
            p.fillRect(QRectF(std::min(r.left(), a.right() - 3), r.top(), 3, r.height()), bad);
    }
    if (m_current >= 0) {
        // The outline is solid and 2 px wide with focus, and dotted and 1 px without, so focus can
        // be seen.
        QPen pen(palette().color(QPalette::Text), hasFocus() ? 2 : 1,
                 hasFocus() ? Qt::SolidLine : Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(barRect(m_current).adjusted(1, 1, -1, -1));
    }
    // The time axis, in the clock time of the run.
    const qint64 step = axisStepMs(m_spanMs, a.width(), 80);
    // The labels use the step found by axisStepMs with an 80 px minimum gap.
    p.setPen(palette().color(QPalette::Text));
    const QFontMetrics fm(font());
    // Steps of whole minutes drop the seconds from the labels.
    const QString format = step % 60000 == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss");
    p.drawLine(QPointF(a.left(), a.bottom() + 1), QPointF(a.right(), a.bottom() + 1));
    for (qint64 t = 0; t <= m_spanMs; t += step) {
        const double x = xOf(t);
        p.drawLine(QPointF(x, a.bottom() + 1), QPointF(x, a.bottom() + 5));
        const QString label = m_start.addMSecs(t).toString(format);
        const double w = fm.horizontalAdvance(label);
        // The label is centred on its tick but clamped so the first and last labels stay inside
        // the widget.
        const double left = std::clamp(x - w / 2, 0.0, width() - w);
        p.drawText(QPointF(left, a.bottom() + 6 + fm.ascent()), label);
    }
}

bool TRunTimeline::event(QEvent *event) {
    // Tooltips are built per job here instead of from a fixed tooltip property.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int job = jobAt(help->pos());
        // The bar rect limits the tooltip, which hides once the pointer leaves that bar.
        if (job >= 0)
            QToolTip::showText(help->globalPos(), barText(job), this, barRect(job).toAlignedRect());
        else
            QToolTip::hideText();
        // The event is consumed in both branches, so no default tooltip follows.
        return true;
    }
    return QWidget::event(event);
}

void TRunTimeline::keyPressEvent(QKeyEvent *event) {
    // Only the listed keys are handled; any other key, Tab included, goes to QWidget.
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrentJob(m_current - 1);
        break;
    case Qt::Key_Right:
        setCurrentJob(m_current + 1);
        break;
    case Qt::Key_Home:
        setCurrentJob(0);
        break;
    case Qt::Key_End:
        setCurrentJob(int(m_jobs.size()) - 1);
        break;
    case Qt::Key_PageUp:
        // PageUp and PageDown move ten jobs and are clamped by setCurrentJob.
        setCurrentJob(m_current - 10);
        break;
    case Qt::Key_PageDown:
        setCurrentJob(m_current + 10);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // After a handled key, the tooltip shows the current job at its bar centre, so keyboard users
    // see what a hover would show.
    if (m_current >= 0)
        QToolTip::showText(mapToGlobal(barRect(m_current).center().toPoint()), barText(m_current),
                           this);
}

void TRunTimeline::mousePressEvent(QMouseEvent *event) {
    const int job = jobAt(event->pos());
    if (job >= 0)
        setCurrentJob(job);
    // The base handler still runs after the current job is set.
    QWidget::mousePressEvent(event);
}

// ---- chart ------------------------------------------------------------------------

TRunChart::TRunChart(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chart"));
    setAccessibleName(QStringLiteral("Durations of the last 30 runs"));
    setFocusPolicy(Qt::StrongFocus);
    // As with the timeline, paintEvent covers the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TRunChart::setRuns(const QVector<TRunInfo> &oldestFirst) {
    // Only the newest MaxRuns are kept: from 45 runs, 15 to 44 remain.
    const qsizetype from = std::max<qsizetype>(0, oldestFirst.size() - MaxRuns);
    m_runs = oldestFirst.mid(from);
    // m_max starts at 1 so an all-zero or all-unfinished list does not divide by zero; negative
    // durations never raise it.
    m_max = 1;
    for (const TRunInfo &r : m_runs)
        m_max = std::max(m_max, r.durationSecs);
    // The newest run, at the right edge, starts as current.
    m_current = m_runs.isEmpty() ? -1 : int(m_runs.size()) - 1;
    setAccessibleDescription(m_current >= 0 ? barText(m_current) : QStringLiteral("no runs"));
    update();
}

QSize TRunChart::sizeHint() const {
    return {640, 130};
}
QSize TRunChart::minimumSizeHint() const {
    return {200, 80};
}

QRectF TRunChart::plotArea() const {
    const QFontMetrics fm(font());
    // The left margin is as wide as "00:00:00" plus 10 px, room for the duration labels of the y
    // axis.
    const double left = fm.horizontalAdvance(QStringLiteral("00:00:00")) + 10;
    return QRectF(left, 6, std::max(10.0, width() - left - 8), std::max(10, height() - 12));
}

QRectF TRunChart::barRect(int bar) const {
    if (bar < 0 || bar >= m_runs.size())
        return {};
    const QRectF a = plotArea();
    // There are always MaxRuns slots; bars do not widen when fewer runs exist.
    const double slot = a.width() / MaxRuns;
    // The newest run stands at the right edge, also with fewer than MaxRuns runs.
    const int position = MaxRuns - int(m_runs.size()) + bar;
    // With 5 runs, bar 0 sits in slot 25 and bar 4 in slot 29, the rightmost.
    const qint64 secs = std::max<qint64>(m_runs.at(bar).durationSecs, 0);
    // An unfinished run has no duration; a low stub keeps it visible.
    const double h = m_runs.at(bar).durationSecs < 0
                         ? 4.0
                         : std::max(2.0, a.height() * double(secs) / double(m_max));
    // Each bar fills the middle 70 % of its slot and rises from the bottom, its height relative to
    // the longest run.
    return QRectF(a.left() + position * slot + slot * 0.15, a.bottom() - h, slot * 0.7, h);
}

QColor TRunChart::barColor(int bar) const {
    if (bar < 0 || bar >= m_runs.size())
        return {};
    return RunResultColor(m_runs.at(bar).result, true);
}

QString TRunChart::barText(int bar) const {
    if (bar < 0 || bar >= m_runs.size())
        return {};
    const TRunInfo &r = m_runs.at(bar);
    return QStringLiteral("%1: %2, %3")
        .arg(startText(r.start),
             r.durationSecs < 0 ? QStringLiteral("no duration") : durationText(r.durationSecs),
             RunResultName(r.result));
}

int TRunChart::barAt(const QPoint &pos) const {
    for (int i = 0; i < m_runs.size(); ++i) {
        const QRectF r = barRect(i);
        // The hit area reaches 2 px past each side of a bar; the gaps between bars stay unhit.
        if (pos.x() >= r.left() - 2 && pos.x() <= r.right() + 2)
            return i;
    }
    return -1;
}

void TRunChart::setCurrentBar(int bar) {
    if (m_runs.isEmpty())
        return;
    bar = std::clamp(bar, 0, int(m_runs.size()) - 1);
    // As in the timeline, an unchanged bar gives neither announcement nor repaint.
    if (bar == m_current)
        return;
    m_current = bar;
    setAccessibleDescription(barText(bar));
    announce(this);
    update();
}

void TRunChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QRectF a = plotArea();
    const QFontMetrics fm(font());
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(a.bottomLeft(), a.bottomRight());
    p.drawLine(a.bottomLeft(), a.topLeft());
    p.setPen(palette().color(QPalette::Text));
    if (m_runs.isEmpty()) {
        p.drawText(a, Qt::AlignCenter, QStringLiteral("No runs"));
        return;
    }
    // Only the two ends of the y axis are labelled: the longest duration at the top and zero at
    // the bottom.
    p.drawText(QRectF(0, a.top() - 2, a.left() - 6, fm.height()), Qt::AlignRight,
               durationText(m_max));
    p.drawText(QRectF(0, a.bottom() - fm.height(), a.left() - 6, fm.height()), Qt::AlignRight,
               durationText(0));
    for (int i = 0; i < m_runs.size(); ++i)
        p.fillRect(barRect(i), barColor(i));
    if (m_current >= 0) {
        QPen pen(palette().color(QPalette::Text), hasFocus() ? 2 : 1,
                 hasFocus() ? Qt::SolidLine : Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The outline grows 2 px on the top and sides but not below, so it stays on the axis line.
        p.drawRect(barRect(m_current).adjusted(-2, -2, 2, 0));
    }
}

bool TRunChart::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int bar = barAt(help->pos());
        if (bar >= 0)
            QToolTip::showText(help->globalPos(), barText(bar), this, barRect(bar).toAlignedRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TRunChart::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrentBar(m_current - 1);
        break;
    case Qt::Key_Right:
        setCurrentBar(m_current + 1);
        break;
    case Qt::Key_Home:
        setCurrentBar(0);
        break;
    case Qt::Key_End:
        setCurrentBar(int(m_runs.size()) - 1);
        break;
    // Enter, Return and Space choose the current run, as a click would; the form then selects it
    // in the table.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_current >= 0)
            emit runChosen(m_runs.at(m_current).logPath);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The tooltip is placed at the bar's top left, since short bars have little room at their
    // centre.
    if (m_current >= 0)
        QToolTip::showText(mapToGlobal(barRect(m_current).topLeft().toPoint()), barText(m_current),
                           this);
}

void TRunChart::mousePressEvent(QMouseEvent *event) {
    const int bar = barAt(event->pos());
    // A click both makes the bar current and chooses its run, whereas the arrow keys only move the
    // current bar.
    if (bar >= 0) {
        setCurrentBar(bar);
        emit runChosen(m_runs.at(bar).logPath);
    }
    QWidget::mousePressEvent(event);
}

// ---- the window -------------------------------------------------------------------

TRunHistoryForm::TRunHistoryForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RunHistoryForm"));
    setWindowTitle(QStringLiteral("Velloran Tarnwick Run History"));
    setModal(false);
    // Within the screen also on a small one or at a large scale factor.
    QSize size(760, 600);
    // The default size shrinks to 90 % of the parent's screen, or the primary one: a 800x600
    // available area gives 720x540.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);

    m_model = new TRunTableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("table_runs"));
    m_table->setAccessibleName(QStringLiteral("Runs, newest first"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    // Fixed sizes: measuring 10,000 rows for their contents would take seconds.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are the font height plus 6 px.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics fm(m_table->font());
    // Columns are sized from sample text so they follow the font rather than fixed pixels.
    m_table->setColumnWidth(TRunTableModel::ColStart,
                            fm.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 24);
    m_table->setColumnWidth(TRunTableModel::ColDuration,
                            fm.horizontalAdvance(QStringLiteral("Duration")) + 40);
    m_table->setColumnWidth(TRunTableModel::ColResult,
                            fm.horizontalAdvance(QStringLiteral("unfinished")) + 40);

    m_chart = new TRunChart(this);
    m_timeline = new TRunTimeline(this);
    auto *chartCaption = new QLabel(QStringLiteral("&Durations of the last 30 runs:"), this);
    chartCaption->setBuddy(m_chart);
    m_jobsCaption = new QLabel(QStringLiteral("&Jobs of the selected run:"), this);
    m_jobsCaption->setBuddy(m_timeline);
    auto *runsCaption = new QLabel(QStringLiteral("&Runs:"), this);
    runsCaption->setBuddy(m_table);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("label_status"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_openLog = new QPushButton(QStringLiteral("&Open Log"), this);
    m_openLog->setObjectName(QStringLiteral("button_openlog"));
    m_refresh = new QPushButton(QStringLiteral("R&efresh"), this);
    m_refresh->setObjectName(QStringLiteral("button_refresh"));
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("button_close"));
    m_openLog->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_openLog);
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_close);

    auto *top = new QWidget(this);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(runsCaption);
    topLayout->addWidget(m_table);
    auto *bottom = new QWidget(this);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(chartCaption);
    bottomLayout->addWidget(m_chart, 3);
    bottomLayout->addWidget(m_jobsCaption);
    bottomLayout->addWidget(m_timeline, 2);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    split->addWidget(bottom);
    split->setChildrenCollapsible(false);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    // Tab goes from the table through the chart and timeline to the buttons, top to bottom as on
    // screen.
    setTabOrder(m_table, m_chart);
    setTabOrder(m_chart, m_timeline);
    setTabOrder(m_timeline, m_openLog);
    setTabOrder(m_openLog, m_refresh);
    setTabOrder(m_refresh, m_close);

    // The default opens the file with the desktop's default application; when a child pid is
    // reported it is handed to ReapInBackground.
    openLog = [](const QString &path, QString *error) {
        ChildProcess child;
        if (!OpenWithDefaultApplication(path, QString(), &child, error, true))
            return false;
        if (child.pid > 0)
            ReapInBackground(child);
        return true;
    };

    // Every change of the current row, by keyboard, mouse or selectRun, refreshes the timeline and
    // the chart.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { selectionChanged(); });
    // Activating a row, usually by double-click or Enter, opens its log just as the button does.
    connect(m_table, &QTableView::activated, this, [this] { button_openlogClick(); });
    // The chart only knows log paths, so the matching table row is searched; the first match is
    // selected, and with no match nothing changes.
    connect(m_chart, &TRunChart::runChosen, this, [this](const QString &log) {
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->run(row).logPath == log) {
                selectRun(row);
                return;
            }
    });
    connect(m_openLog, &QPushButton::clicked, this, &TRunHistoryForm::button_openlogClick);
    connect(m_refresh, &QPushButton::clicked, this, &TRunHistoryForm::button_refreshClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

void TRunHistoryForm::showRuns(const QString &logFolder, const QString &batchPath) {
    TraceStep(QStringLiteral("RunHistory: ") + batchPath);
    m_folder = logFolder;
    m_batch = batchPath;
    QVector<TRunInfo> runs;
    QString error;
    // When the folder cannot be read, the error goes to the status label and both views get an
    // empty list, so no stale runs remain.
    if (!ListRuns(logFolder, &runs, &error, batchPath)) {
        m_status->setText(
            QStringLiteral("The log folder %1 cannot be read: %2").arg(logFolder, error));
        runs.clear();
    } else {
        const QString whose =
            batchPath.isEmpty() ? QStringLiteral("all batches") : QFileInfo(batchPath).fileName();
        m_status->setText(QStringLiteral("%1 run%2 of %3")
                              .arg(runs.size())
                              .arg(runs.size() == 1 ? QString() : QStringLiteral("s"))
                              .arg(whose));
    }
    // The chart copies the list before it is moved into the model, so this order matters.
    m_chart->setRuns(runs);
    m_model->setRuns(std::move(runs));
    // The newest run is selected; with none, selectionChanged still clears the timeline and
    // disables Open Log.
    if (m_model->rowCount() > 0)
        selectRun(0);
    else
        selectionChanged();
}

void TRunHistoryForm::selectRun(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The current index and the selection are both set, since selectedLog reads the current index
    // and the view shows the selection.
    m_table->setCurrentIndex(m_model->index(row, 0));
    m_table->selectRow(row);
    // Called directly so the timeline and chart follow even when the current row stays the same.
    selectionChanged();
}

QString TRunHistoryForm::selectedLog() const {
    // The current index is used, not the selection, to find the log.
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return QString();
    return m_model->run(current.row()).logPath;
}

void TRunHistoryForm::selectionChanged() {
    const QString log = selectedLog();
    m_openLog->setEnabled(!log.isEmpty());
    TRunDetail detail;
    // If the detail cannot be read, the timeline gets an empty run and shows its no-jobs message.
    if (!log.isEmpty() && ReadRunDetail(log, &detail)) {
        m_jobsCaption->setText(
            QStringLiteral("&Jobs of the run of %1:").arg(startText(detail.info.start)));
        m_timeline->setRun(detail);
    } else {
        m_jobsCaption->setText(QStringLiteral("&Jobs of the selected run:"));
        m_timeline->setRun(TRunDetail());
    }
    // Runs older than the chart's last 30 have no bar, and the chart keeps its current bar
    // unchanged.
    for (int bar = 0; bar < m_chart->barCount(); ++bar)
        if (m_chart->barRun(bar).logPath == log)
            m_chart->setCurrentBar(bar);
}

void TRunHistoryForm::button_openlogClick() {
    TraceStep(QStringLiteral("button_openlogClick"));
    const QString log = selectedLog();
    // Nothing is selected, so there is nothing to open.
    if (log.isEmpty())
        return;
    QString error;
    // An empty error text is replaced so the message never ends in a bare colon.
    if (!openLog(log, &error))
        ShowErrorText(QStringLiteral("The log %1 could not be opened: %2")
                          .arg(log, error.isEmpty() ? QStringLiteral("unknown error") : error));
}

void TRunHistoryForm::button_refreshClick() {
    // The selection is kept by log path, not by row, because new runs enter at row 0 and push
    // older ones down.
    const QString keep = selectedLog();
    showRuns(m_folder, m_batch);
    // If the kept run is gone, the newest row chosen by showRuns stays selected.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->run(row).logPath == keep) {
            selectRun(row);
            break;
        }
}
