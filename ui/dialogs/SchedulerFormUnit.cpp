/*
 * Runs the modal dialog that creates, modifies or deletes the scheduled task of the open batch,
 * together with a tooltip-like balloon that explains the password field. Each time the dialog is
 * shown, FormShow reads the task into the global Config and fills the controls from it, with
 * m_filling keeping the change handlers from reacting to that filling. The user's edits then flow
 * back into Config and into the shown task name. button_okClick either deletes the task or saves
 * the batch and registers the new task, and reject restores the task name remembered at show time.
 * Every Hooks member that is set replaces its default routine.
 */
#include "ui/dialogs/SchedulerFormUnit.h"

#include "commands/ScheduleState.h"
#include "model/Batch.h"
#include "model/BatchFile.h"
#include "model/Messages.h"
#include "platform/Clock.h"
#include "platform/DesktopOpen.h"
#include "scheduling/TaskScheduler.h"
#include "settings/Config.h"
#include "settings/FileAssociation.h"
#include "ui/widgets/OnOffSwitch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The captions of the OK button; updateOkCaption picks one, and the & marks each caption's
// keyboard mnemonic.
const QString OkCreate = QStringLiteral("Create &Schedule");
const QString OkModify = QStringLiteral("&Modify Schedule");
const QString OkDelete = QStringLiteral("&Delete Schedule");

// The label's mnemonic moves focus to the buddy, and the buddy gets the caption as its accessible
// name, so a screen reader announces the field as the label reads. The label is owned by parent.
QLabel *buddyLabel(const QString &caption, QWidget *buddy, QWidget *parent) {
    auto *label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    buddy->setAccessibleName(caption);
    return label;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TBalloon::TBalloon(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Alert1"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    // The tooltip palette roles make the frame look like a system tooltip.
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAccessibleName(QStringLiteral("Explanation"));

    m_header = new QLabel(this);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    // Lets the user select the explanation with the mouse and copy it.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_close = new QPushButton(QStringLiteral("\u00D7"), this);
    m_close->setFlat(true);
    m_close->setFixedSize(20, 20);
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    // Hiding rather than closing keeps the balloon alive, so showAt can reuse it.
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);

    auto *top = new QHBoxLayout;
    top->addWidget(m_header, 1);
    top->addWidget(m_close, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 6, 8);
    layout->addLayout(top);
    layout->addWidget(m_text);

    m_timer = new QTimer(this);
    // showAt restarts this timer with each call's display time; on timeout the balloon hides.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
}

void TBalloon::showAt(const QPoint &topLeft, int width, const QString &header, const QString &text,
                      int displayMs) {
    // Hiding and stopping first means a second call starts a fresh display time, and an earlier
    // timer cannot hide the new text early.
    hide();
    m_timer->stop();
    m_header->setText(header);
    m_text->setText(text);
    setFixedWidth(width);
    // The text wraps, so the height depends on the fixed width: the layout's height-for-width is
    // used when it offers one, otherwise the size hint's height.
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setFixedHeight(height);
    // The frame is its own window, so this point is in screen terms, as BalloonGeometry computes
    // it.
    move(topLeft);
    show();
    raise();
    m_timer->start(displayMs);
}

QString TBalloon::header() const {
    return m_header->text();
}
QString TBalloon::text() const {
    return m_text->text();
}

// ---------------------------------------------------------------------------------------------

QString TSchedulerForm::BalloonText() {
    return QStringLiteral(
        "The password is only needed if you want to run this task without the user logging on "
        "(checkbox below password edit). Tarnwick will not save the password for security "
        "reasons, it's only needed to create or modify a schedule that runs outside of the user "
        "session.");
}

TSchedulerForm::TSchedulerForm(TBatch &batch, TTaskScheduler &scheduler, QWidget *parent)
    : QDialog(parent), m_batch(batch), m_scheduler(scheduler) {
    setObjectName(QStringLiteral("SchedulerForm"));
    setWindowTitle(Caption);
    setModal(true);
    // A fixed-size dialog: no minimize or maximize buttons in its title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("combo_schedule"));
    // The item order is the schedule kind: FormShow selects by Config.ScheduleKind and
    // button_okClick passes currentIndex to CreateScheduledTask, so the entries must keep this
    // order.
    m_combo->addItems({QStringLiteral("Every x minutes"), QStringLiteral("Daily"),
                       QStringLiteral("Weekly"), QStringLiteral("Monthly")});
    m_minutes = new QSpinBox(this);
    m_minutes->setObjectName(QStringLiteral("spin_minutes"));
    // QSpinBox clamps into this range, so a stored Config.ScheduleMinutes outside it shows as the
    // nearest bound.
    m_minutes->setRange(1, 1439);
    m_minutes->setAccessibleName(QStringLiteral("Minutes"));
    m_minutes->setToolTip(QStringLiteral("Minutes between runs"));
    // Its place is kept while it is hidden, so the dialog keeps its size for every kind.
    QSizePolicy keepPlace = m_minutes->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_minutes->setSizePolicy(keepPlace);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("startdate"));
    m_date->setCalendarPopup(true);
    m_time = new QTimeEdit(this);
    m_time->setObjectName(QStringLiteral("starttime"));
    // Tasks start on whole minutes, so the user's short format without its seconds.
    QString timeFormat = QLocale().timeFormat(QLocale::ShortFormat);
    // Drops the seconds and the separator before them, for example "h:mm:ss AP" becomes "h:mm AP";
    // a format without seconds stays as it is.
    timeFormat.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    m_time->setDisplayFormat(timeFormat);
    m_switch = new TOnOffSwitch(this);
    m_switch->setObjectName(QStringLiteral("slider_onoff"));
    m_tag = new QLineEdit(this);
    m_tag->setObjectName(QStringLiteral("edit_tag"));
    m_desc = new QPlainTextEdit(this);
    m_desc->setObjectName(QStringLiteral("memo_desc"));
    m_desc->setTabChangesFocus(true);
    // Shows the task name that tagChange derives; it is disabled because the user cannot type into
    // it.
    m_token = new QLineEdit(QStringLiteral("none"), this);
    m_token->setObjectName(QStringLiteral("edit_tstoken"));
    m_token->setEnabled(false);
    m_status = new QPlainTextEdit(this);
    m_status->setObjectName(QStringLiteral("memo_status"));
    m_status->setReadOnly(true);
    m_status->setTabChangesFocus(true);
    m_status->setAccessibleName(QStringLiteral("Status"));
    // Without wrapping, each line of ScheduleStatusLines stays on one line.
    m_status->setLineWrapMode(QPlainTextEdit::NoWrap);

    // Kept for a task that runs without its user logged on, which this system never
    // registers: the check box stays on and hidden, and the password is never asked for.
    m_onlyLoggedOn = new QCheckBox(QStringLiteral("Run only when user is logged on"), this);
    m_onlyLoggedOn->setObjectName(QStringLiteral("checkbox_onlyloggedon"));
    m_onlyLoggedOn->setChecked(true);
    m_onlyLoggedOn->hide();
    m_credentials = new QGroupBox(QStringLiteral("User Credentials"), this);
    m_credentials->setObjectName(QStringLiteral("group_credentials"));
    m_user = new QLineEdit(m_credentials);
    m_user->setObjectName(QStringLiteral("edit_user"));
    m_password = new QLineEdit(m_credentials);
    m_password->setObjectName(QStringLiteral("edit_password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_help = new QPushButton(QStringLiteral("?"), m_credentials);
    m_help->setObjectName(QStringLiteral("button_helppassword"));
    m_help->setToolTip(QStringLiteral("Why a password?"));
    m_help->setAccessibleName(QStringLiteral("Why a password?"));
    {
        // The user field spans both columns, and the password row puts the help button in the
        // second column.
        auto *grid = new QGridLayout(m_credentials);
        grid->addWidget(buddyLabel(QStringLiteral("User Name"), m_user, m_credentials), 0, 0);
        grid->addWidget(m_user, 0, 1, 1, 2);
        grid->addWidget(buddyLabel(QStringLiteral("Password"), m_password, m_credentials), 1, 0);
        grid->addWidget(m_password, 1, 1);
        grid->addWidget(m_help, 1, 2);
    }
    m_credentials->hide();

    m_ok = new QPushButton(OkCreate, this);
    m_ok->setObjectName(QStringLiteral("button_ok"));
    // As the default button, OK is what Enter presses; Cancel opts out of auto-default so focus on
    // it doesn't take Enter over.
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("button_cancel"));
    m_cancel->setAutoDefault(false);

    // The balloon is a child of the dialog, so it is deleted with it, although it shows as a
    // separate window.
    m_balloon = new TBalloon(this);
    m_balloon->hide();

    // Layout: the schedule's row, then tag, description and task name, then the status.
    auto *kindHeader = new QHBoxLayout;
    kindHeader->setContentsMargins(0, 0, 0, 0);
    // On the baseline of the other labels of the row, also beside the taller minutes field.
    kindHeader->addWidget(buddyLabel(QStringLiteral("Execute Batch"), m_combo, this), 0,
                          Qt::AlignLeft | Qt::AlignBottom);
    kindHeader->addStretch(1);
    kindHeader->addWidget(m_minutes);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addLayout(kindHeader, 0, 0, Qt::AlignBottom);
    grid->addWidget(m_combo, 1, 0);
    grid->addWidget(buddyLabel(QStringLiteral("Start Date"), m_date, this), 0, 1, Qt::AlignBottom);
    grid->addWidget(m_date, 1, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Start Time"), m_time, this), 0, 2, Qt::AlignBottom);
    grid->addWidget(m_time, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("Status"), m_switch, this), 0, 3, Qt::AlignBottom);
    grid->addWidget(m_switch, 1, 3, Qt::AlignLeft | Qt::AlignVCenter);
    m_switch->setAccessibleName(QStringLiteral("On/Off"));
    // Minimum widths keep the schedule row's columns steady while the minutes field appears and
    // hides.
    grid->setColumnMinimumWidth(0, 190);
    grid->setColumnMinimumWidth(1, 130);
    grid->setColumnMinimumWidth(2, 90);

    auto *fields = new QVBoxLayout;
    fields->setSpacing(3);
    fields->addWidget(buddyLabel(QStringLiteral("Batch Tag"), m_tag, this));
    fields->addWidget(m_tag);
    fields->addSpacing(6);
    fields->addWidget(buddyLabel(QStringLiteral("Description"), m_desc, this));
    fields->addWidget(m_desc);
    fields->addSpacing(6);
    fields->addWidget(buddyLabel(QStringLiteral("Task Scheduler Name"), m_token, this));
    fields->addWidget(m_token);
    fields->addWidget(m_onlyLoggedOn);
    fields->addWidget(m_credentials);
    // Three text lines plus room for the frame; for example, a line spacing of 16 gives 16 × 3 +
    // 12 = 60 pixels.
    m_desc->setFixedHeight(m_desc->fontMetrics().lineSpacing() * 3 + 12);

    auto *statusGroup = new QGroupBox(QStringLiteral("Status"), this);
    statusGroup->setObjectName(QStringLiteral("group_status"));
    auto *statusLayout = new QVBoxLayout(statusGroup);
    statusLayout->addWidget(m_status);
    m_status->setFixedHeight(m_status->fontMetrics().lineSpacing() * 3 + 14);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(fields);
    layout->addSpacing(4);
    layout->addWidget(statusGroup);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    // The dialog's size follows the layout's size hint, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The explicit chain follows the reading order: the schedule row from left to right, then the
    // fields, the status and the buttons.
    setTabOrder(m_combo, m_minutes);
    setTabOrder(m_minutes, m_date);
    setTabOrder(m_date, m_time);
    setTabOrder(m_time, m_switch);
    setTabOrder(m_switch, m_tag);
    setTabOrder(m_tag, m_desc);
    setTabOrder(m_desc, m_status);
    setTabOrder(m_status, m_ok);
    setTabOrder(m_ok, m_cancel);

    // tagChange recomputes the stored tag and the shown task name; edits to the description and
    // the credentials are routed through it as well.
    connect(m_tag, &QLineEdit::textChanged, this, &TSchedulerForm::tagChange);
    connect(m_desc, &QPlainTextEdit::textChanged, this, &TSchedulerForm::tagChange);
    connect(m_user, &QLineEdit::textChanged, this, &TSchedulerForm::tagChange);
    connect(m_password, &QLineEdit::textChanged, this, &TSchedulerForm::tagChange);
    // Only the user's choice in the list counts; the program's own setting of it does not.
    connect(m_combo, QOverload<int>::of(&QComboBox::activated), this,
            &TSchedulerForm::kindOrStartChange);
    // dateChanged and timeChanged also fire when FormShow sets the fields, which is why
    // kindOrStartChange checks m_filling.
    connect(m_date, &QDateEdit::dateChanged, this, &TSchedulerForm::kindOrStartChange);
    connect(m_time, &QTimeEdit::timeChanged, this, &TSchedulerForm::kindOrStartChange);
    // clicked fires only for the user's toggling, not for setChecked, so the program's own setting
    // of the switch does not reach here.
    connect(m_switch, &QAbstractButton::clicked, this, &TSchedulerForm::slider_onoffClick);
    connect(m_ok, &QPushButton::clicked, this, &TSchedulerForm::button_okClick);
    connect(m_cancel, &QPushButton::clicked, this, &TSchedulerForm::button_cancelClick);
    // The help button explains the password with the balloon, placed below the password field.
    connect(m_help, &QPushButton::clicked, this, [this] { ShowBalloon(m_password); });
}

void TSchedulerForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A window coming back from being minimized is no new showing.
    if (!event->spontaneous())
        FormShow();
}

void TSchedulerForm::FormShow() {
    TraceStep(QStringLiteral("SchedulerFormShow"));
    // This guard stays set until the end of the method, so setting the date and time does not
    // force the switch on through kindOrStartChange.
    m_filling = true;
    // The keyboard starts at the first control, so Tab walks the dialog as it reads.
    m_combo->setFocus();
    try {
        // Reads the scheduler's task named by the batch into Config, before the name is split and
        // the defaults below fill only what is still empty.
        ReadScheduleState(Config, m_scheduler, m_batch.taskName());
    } catch (const std::exception &error) {
        // The fields keep what could be read; the dialog is still usable to replace the task.
        showSchedulerError(error);
    }
    SplitTaskName(Config, m_batch.taskName());
    // A batch without a token gets a new one, and a missing tag becomes the file's complete base
    // name, for example "Nightly.backup.twk" gives "Nightly.backup".
    if (Config.ScheduleToken.isEmpty())
        Config.ScheduleToken = NewScheduleToken();
    if (Config.ScheduleTag.isEmpty())
        Config.ScheduleTag = QFileInfo(m_batch.fileName()).completeBaseName();
    m_tag->setText(Config.ScheduleTag);
    // Called directly because setText does not emit textChanged when the text is unchanged, and
    // the stored tag must still be cut to length and the task name shown.
    tagChange();

    const int kind = Config.ScheduleKind;
    // An out-of-range stored kind selects nothing (index -1), and the minutes field then stays
    // hidden.
    m_combo->setCurrentIndex(kind >= 0 && kind < m_combo->count() ? kind : -1);
    m_minutes->setValue(Config.ScheduleMinutes);
    m_minutes->setVisible(m_combo->currentIndex() == KindEveryMinutes);

    // Stored start values of 0 mean unset; the default start, computed from the current time, then
    // stands in for them.
    const QDateTime fallback = DefaultScheduleStart(CurrentDateTime());
    if (Config.ScheduleStartDate != 0) {
        m_date->setDate(DateFromDays(Config.ScheduleStartDate));
    } else {
        // The default date goes with the default time: five minutes back may be yesterday.
        m_date->setDate(Config.ScheduleStartTime != 0 ? CurrentDateTime().date() : fallback.date());
    }
    m_time->setTime(Config.ScheduleStartTime != 0 ? TimeFromDays(Config.ScheduleStartTime)
                                                  : fallback.time());
    // The switch starts on each time the dialog is shown; the user turns it off to delete the
    // task.
    m_switch->setChecked(true);
    // The caption follows the switch and whether a stored start date was read: Modify for an
    // existing task, Create otherwise.
    updateOkCaption();
    // Remembered so that reject can restore the name, and so that button_okClick can delete the
    // old task after a rename.
    m_taskNameAtShow = m_batch.taskName();

    m_desc->setPlainText(Config.ScheduleDescription);
    m_user->setText(Config.ScheduleUser);
    m_status->setPlainText(ScheduleStatusLines(Config).join(QLatin1Char('\n')));
    // Cleared only after every field is set, so that only later changes count as the user's.
    m_filling = false;
}

void TSchedulerForm::tagChange() {
    // Config keeps at most MaxScheduleTagLength characters of the tag, and button_okClick builds
    // the task name from this stored tag.
    Config.ScheduleTag = m_tag->text().left(MaxScheduleTagLength);
    m_token->setText(TaskNameFromTag(m_tag->text(), Config.ScheduleToken));
}

void TSchedulerForm::kindOrStartChange() {
    // The minutes field's visibility follows the kind even while the dialog is filling.
    m_minutes->setVisible(m_combo->currentIndex() == KindEveryMinutes);
    if (m_filling)
        return;
    // Any change to the kind or the start means the task should exist, so the switch goes back on.
    m_switch->setChecked(true);
    updateOkCaption();
}

void TSchedulerForm::slider_onoffClick() {
    updateOkCaption();
}

void TSchedulerForm::updateOkCaption() {
    if (!m_switch->isChecked())
        m_ok->setText(OkDelete);
    else
        m_ok->setText(Config.ScheduleStartDate != 0 ? OkModify : OkCreate);
}

void TSchedulerForm::button_okClick() {
    TraceStep(QStringLiteral("button_okClick"));
    // The delete branch removes the task only when Config says a task is scheduled and the batch
    // names one; otherwise it just closes the dialog. accept leads through done, which refreshes
    // the schedule state.
    if (!m_switch->isChecked()) {
        if (Config.Scheduled && !m_batch.taskName().isEmpty()) {
            DeleteTaskQuietly(m_scheduler, m_batch.taskName());
            clearScheduleState();
        }
        accept();
        return;
    }

    // With the box unchecked, an empty password stops here, and the balloon explains why one is
    // needed.
    if (!m_onlyLoggedOn->isChecked() && m_password->text().isEmpty()) {
        ShowBalloon(m_password);
        return;
    }
    // A changed tag names a new task. The old one is deleted only once the new one is
    // registered, so that answering No and then Cancel, or a failed save, keeps it.
    if (!m_batch.taskName().isEmpty() && m_batch.taskName() != m_token->text())
        m_batch.setTaskName(QString());
    // The new name is TaskNamePrefix + tag + "#" + token; for tag "Nightly" and token "k3" that is
    // TaskNamePrefix + "Nightly#k3". Marking the batch modified brings up the save question below.
    if (m_batch.taskName().isEmpty()) {
        m_batch.setTaskName(TaskNamePrefix + Config.ScheduleTag + QLatin1Char('#') +
                            Config.ScheduleToken);
        m_batch.setModified(true);
    }
    if (m_batch.modified()) {
        // On No or Cancel the dialog stays open with the changed task name; a later Cancel
        // restores it through reject.
        if (askSave() != MsgAnswer::Yes)
            return;
        saveBatch();
        // The file must name the task before the task exists, or the editor could never
        // find it again; a failed save has shown its error and leaves the dialog open.
        if (m_batch.modified())
            return;
    }

    // Config takes the dialog's values before the task is created; the LastUsed fields record the
    // kind and the interval chosen.
    Config.ScheduleDescription = m_desc->toPlainText();
    Config.ScheduleOnlyLoggedOn = m_onlyLoggedOn->isChecked();
    Config.ScheduleUser = m_user->text();
    Config.SchedulePassword = m_password->text();
    Config.ScheduleKindLastUsed = m_combo->currentIndex();
    Config.ScheduleMinutesLastUsed = m_minutes->value();
    try {
        // The date and time are passed as day counts. A throw leaves the dialog open, with the
        // batch already naming the new task.
        CreateScheduledTask(Config, m_scheduler, m_batch.fileName(), m_batch.taskName(),
                            m_combo->currentIndex(), DaysFromDate(m_date->date()),
                            DaysFromTime(m_time->time()), Config.ScheduleMinutesLastUsed);
    } catch (const std::exception &error) {
        showSchedulerError(error);
        return;
    }
    // The old task goes only after the new one is registered, and only when its name differs from
    // the new name.
    if (!m_taskNameAtShow.isEmpty() && m_taskNameAtShow != m_batch.taskName())
        DeleteTaskQuietly(m_scheduler, m_taskNameAtShow);
    offerAssociation();
    // This hook is optional; without it the command states are not updated here.
    if (hooks.updateCommandStates)
        hooks.updateCommandStates();
    accept();
}

QString TSchedulerForm::AssociationQuestion(const QString &application) {
    // %1 becomes the application's id, or "not set" when it is empty.
    return QStringLiteral(
               "The task opens the batch file with the default application for .twk files, which "
               "is "
               "%1, not Tarnwick: every scheduled run would end without running the batch.\n\n"
               "Make Tarnwick the default application for .twk files now?")
        .arg(application.isEmpty() ? QStringLiteral("not set") : application);
}

// A task runs its batch through the file type's default application; with any
// other than ours every run ends with nothing started.
void TSchedulerForm::offerAssociation() {
    const QString file = m_batch.fileName();
    // The hook replaces the lookup of the default application when it is set; otherwise the
    // platform query answers.
    const QString application =
        hooks.defaultApplication ? hooks.defaultApplication(file) : DefaultApplicationId(file);
    if (application == TarnwickDesktopFile)
        return;
    // On Yes, settings_registerClick makes Tarnwick the default application for the type; on No
    // the task stays as registered.
    if (AskQuestion(AppTitle, AssociationQuestion(application), MsgButtons::YesNo) ==
        MsgAnswer::Yes)
        settings_registerClick();
}

void TSchedulerForm::reject() {
    // Cancel, Escape and the close button all come here, undoing any clearing or renaming of the
    // task name that button_okClick did before an abort.
    m_batch.setTaskName(m_taskNameAtShow);
    QDialog::reject();
}

void TSchedulerForm::done(int result) {
    // The balloon is a separate window, so it is hidden explicitly; the refresh runs for accept
    // and reject alike, after the dialog has closed.
    m_balloon->hide();
    QDialog::done(result);
    refreshScheduleState();
}

QRect TSchedulerForm::BalloonGeometry(const QWidget *field) {
    QPoint sum;
    // Adds up the positions from the field through its parents, up to and including the window,
    // whose position is on the screen; for example, a field at (10,40) in a group at (14,200) in a
    // dialog at (300,100) gives (324,340).
    for (const QWidget *w = field; w; w = w->parentWidget()) {
        sum += w->pos();
        if (w->isWindow())
            break;
    }
    const bool dropDown = qobject_cast<const QComboBox *>(field) != nullptr;
    const bool plainEdit = qobject_cast<const QLineEdit *>(field) != nullptr;
    const int left = sum.x() + (dropDown ? 7 : 3);
    // For a line edit of height 24 at (324,340), top = 340 + 24 + 26 + 6 = 396, left = 327, and
    // the width is at least 248.
    const int top = sum.y() + field->height() + (dropDown ? 32 : 26) + (plainEdit ? 6 : 0);
    const int width = qMax(field->width(), plainEdit ? 248 : 240);
    // The height is left at 0 because showAt computes it from the wrapped text.
    return QRect(left, top, width, 0);
}

void TSchedulerForm::ShowBalloon(QWidget *field) {
    const QRect where = BalloonGeometry(field);
    // BalloonMs keeps the balloon up for 60 seconds unless it is closed or shown again.
    m_balloon->showAt(where.topLeft(), where.width(), BalloonHeader, BalloonText(), BalloonMs);
}

void TSchedulerForm::saveBatch() {
    // The hook, when set, takes over saving; either way, button_okClick checks modified()
    // afterwards to learn whether the save succeeded.
    if (hooks.saveBatch)
        hooks.saveBatch();
    else
        SaveBatchFile(m_batch);
}

MsgAnswer TSchedulerForm::askSave() {
    // The hook receives the question text and must return the user's answer; without it, a
    // Yes/No/Cancel box asks.
    if (hooks.askSave)
        return hooks.askSave(SaveQuestion);
    return AskQuestion(AppTitle, SaveQuestion, MsgButtons::YesNoCancel);
}

void TSchedulerForm::clearScheduleState() {
    if (hooks.clearScheduleState)
        hooks.clearScheduleState();
    else
        ResetScheduleFields(Config, m_batch);
}

void TSchedulerForm::refreshScheduleState() {
    // A set hook replaces the whole refresh, including its error handling.
    if (hooks.refreshScheduleState) {
        hooks.refreshScheduleState();
        return;
    }
    // Errors are shown rather than thrown, since this runs from done after the dialog has closed.
    try {
        RefreshScheduleFields(Config, m_batch, m_scheduler);
    } catch (const std::exception &error) {
        showSchedulerError(error);
    }
}

void TSchedulerForm::showSchedulerError(const std::exception &error) {
    // Turns the exception into the scheduler's error text and shows it as an error message.
    ShowErrorText(SchedulerErrorText(error));
}
