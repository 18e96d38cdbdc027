/*
 * Builds and drives the job panel, the fields that show and edit the topmost selected job.
 * l1Change fills the fields from the batch with Config.Filling set, so the change handlers, which
 * check panelCanWrite, do not write those values back. When the user edits a field, its handler
 * sends the new value through writeBack, either to the current row or to the selected rows.
 * writeBack sets m_writingBack so onRowsChanged does not reload the panel, then marks the batch
 * modified. combo_commandChange shows, hides and enables fields by command, while
 * layoutPanelColumns and f1Resize place the controls for the font and the window width, adding
 * rows when fields no longer fit.
 */
#include "ui/mainwindow/MainFormUnit.h"

#include "instances/InstanceList.h"
#include "model/Globals.h"
#include "model/Messages.h"
#include "settings/Config.h"
#include "ui/widgets/Colors.h"
#include "ui/widgets/PanelWidgets.h"
#include "ui/widgets/Pictures.h"
#include "ui/widgets/ScheduleLight.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

namespace {

// These names are compared with combo_command's text to choose each command's field rules.
const QString RemarkName = QStringLiteral("Remark");
const QString RunVelloranName = QStringLiteral("Run Velloran");
const QString RunName = QStringLiteral("Run");

// Selects the item whose text equals `text`, letter case ignored; none when no item does.
void selectText(QComboBox *combo, const QString &text) {
    // findText gives -1 when no item matches, and index -1 leaves the combo with no current item.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
}

} // namespace

// Creates every panel control at design coordinates scaled by px. layoutPanelColumns then shifts
// the columns for the real label widths, so it runs only after all controls exist.
void TTarnwickF::buildJobPanel() {
    panel_mid = new QFrame(this);
    panel_mid->setObjectName(QStringLiteral("panel_mid"));
    panel_mid->setFixedHeight(px(99));
    panel_mid->setFrameShape(QFrame::NoFrame);
    for (int i = 0; i < 2; ++i) { // the lines framing the panel at its top and bottom
        auto *line = new QFrame(panel_mid);
        line->setObjectName(i == 0 ? QStringLiteral("panel_mid_top")
                                   : QStringLiteral("panel_mid_bottom"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        // The bottom line sits 2 pixels above the panel's bottom edge; f1Resize later stretches
        // both lines to the window width.
        line->setGeometry(0, i == 0 ? 0 : px(99) - 2, px(586), 2);
    }

    // Makes a label sized to its caption at a scaled design position.
    const auto label = [this](const char *name, const QString &caption, int x, int y) {
        auto *l = new QLabel(caption, panel_mid);
        l->setObjectName(QString::fromLatin1(name));
        l->adjustSize();
        l->move(px(x), px(y));
        return l;
    };
    const auto place = [this](QWidget *w, const char *name, int x, int y, int width,
                              int height = 0) {
        w->setObjectName(QString::fromLatin1(name));
        // With no explicit height, the control is the larger of px(21) and its own size hint.
        const int h = height > 0 ? px(height) : qMax(px(21), w->sizeHint().height());
        w->setGeometry(px(x), px(y), px(width), h);
    };

    label_command = label("label_command", QStringLiteral("Command"), 9, 12);
    combo_command = new QComboBox(panel_mid);
    combo_command->addItems(CommandNames());
    combo_command->setMaxVisibleItems(15);
    place(combo_command, "combo_command", 63, 9, 117);

    label_prio = label("label_prio", QStringLiteral("Priority"), 9, 41);
    combo_prio = new QComboBox(panel_mid);
    combo_prio->addItems({QStringLiteral("Normal"), QStringLiteral("Idle"), QStringLiteral("High"),
                          QStringLiteral("RealTime")});
    place(combo_prio, "combo_prio", 63, 39, 117);

    label_runmode = label("label_runmode", QStringLiteral("Run Mode"), 9, 71);
    combo_runmode = new QComboBox(panel_mid);
    combo_runmode->addItems(
        {QStringLiteral("Normal"), QStringLiteral("Maximized"), QStringLiteral("Minimized")});
    place(combo_runmode, "combo_runmode", 63, 68, 117);

    label_filename = label("label_filename", QStringLiteral("Filename"), 187, 12);
    edit_filename = new TBrowseEdit(QStringLiteral("Filename"), panel_mid);
    place(edit_filename, "edit_filename", 246, 9, 275);
    // The colour label and button share the file name label's place; combo_commandChange shows
    // them only for remarks.
    label_color = label("label_color", QStringLiteral("Color"), 187, 12);
    label_color->hide();
    select_color = new TColorButton(panel_mid);
    place(select_color, "select_color", 221, 9, 22, 22);
    select_color->hide();

    label_parameter = label("label_parameter", QStringLiteral("Parameter"), 187, 42);
    edit_parameter = new TBrowseEdit(QStringLiteral("Parameter"), panel_mid);
    place(edit_parameter, "edit_parameter", 246, 39, 683);

    label_delay = label("label_delay", QStringLiteral("Delay"), 187, 72);
    spin_delay = new TDelayField(panel_mid);
    place(spin_delay, "spin_delay", 246, 69, 58);
    label_ms = label("label_ms", QStringLiteral("ms"), 309, 72);
    checkbox_wait = new QCheckBox(QStringLiteral("Wait until end"), panel_mid);
    checkbox_wait->adjustSize();
    checkbox_wait->setObjectName(QStringLiteral("checkbox_wait"));
    checkbox_wait->move(px(337), px(71));

    label_workingdir =
        label("label_workingdir", QStringLiteral("Scenario/Working Directory"), 432, 72);
    edit_workingdir = new TBrowseEdit(QStringLiteral("Scenario/Working Directory"), panel_mid);
    place(edit_workingdir, "edit_workingdir", 538, 68, 391);
    // The design top is kept as a property because f1Resize may move the field to an extra row,
    // and it reads this value each time to return it to the third row.
    edit_workingdir->setProperty("designTop", edit_workingdir->y());

    lbInstance = label("lbInstance", QStringLiteral("Salesforce Instance"), 531, 12);
    combo_instance = new TInstancePicker(panel_mid);
    place(combo_instance, "combo_instance", 631, 9, 202);
    button_editinstances = new QToolButton(panel_mid);
    button_editinstances->setIcon(Picture(PicEditInstances));
    button_editinstances->setToolTip(QStringLiteral("Edit Instances..."));
    button_editinstances->setAccessibleName(QStringLiteral("Edit Instances..."));
    button_editinstances->setFocusPolicy(Qt::TabFocus);
    place(button_editinstances, "button_editinstances", 837, 9, 22, 21);

    led_onoff = new TScheduleLight(panel_mid);
    place(led_onoff, "led_onoff", 935, 12, 13, 13);
    label_Scheduled = label("label_Scheduled", QStringLiteral("Not Scheduled"), 950, 13);
    bit_schedule = new QToolButton(panel_mid);
    // The caption wraps below the picture, as on a 90 pixel wide button it must.
    bit_schedule->setText(QStringLiteral("Edit |\nCreate Schedule"));
    bit_schedule->setIcon(Picture(PicSchedule));
    bit_schedule->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bit_schedule->setFocusPolicy(Qt::TabFocus);
    place(bit_schedule, "bit_schedule", 936, 40, 90, 49);
    // The schedule button keeps at least its design size but grows to fit its caption and picture.
    bit_schedule->resize(qMax(px(90), bit_schedule->sizeHint().width()),
                         qMax(px(49), bit_schedule->sizeHint().height()));
    layoutPanelColumns();

    // Labels name their fields, for the keyboard and for screen readers.
    label_command->setBuddy(combo_command);
    combo_command->setAccessibleName(QStringLiteral("Command"));
    label_prio->setBuddy(combo_prio);
    combo_prio->setAccessibleName(QStringLiteral("Priority"));
    label_runmode->setBuddy(combo_runmode);
    combo_runmode->setAccessibleName(QStringLiteral("Run Mode"));
    label_filename->setBuddy(edit_filename->lineEdit());
    label_color->setBuddy(select_color);
    label_parameter->setBuddy(edit_parameter->lineEdit());
    label_delay->setBuddy(spin_delay);
    label_workingdir->setBuddy(edit_workingdir->lineEdit());
    lbInstance->setBuddy(combo_instance);
    bit_schedule->setAccessibleName(QStringLiteral("Edit | Create Schedule"));

    // The keyboard order runs down the first column, then through the file name, instance,
    // parameter and third-row fields, and ends at the schedule controls.
    QWidget *order[] = {combo_command,
                        combo_prio,
                        combo_runmode,
                        select_color,
                        edit_filename->lineEdit(),
                        edit_filename->button(),
                        combo_instance,
                        button_editinstances,
                        edit_parameter->lineEdit(),
                        edit_parameter->button(),
                        spin_delay,
                        checkbox_wait,
                        edit_workingdir->lineEdit(),
                        edit_workingdir->button(),
                        led_onoff,
                        bit_schedule};
    // Links each widget to the next, pair by pair.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Runs once after the panel is built; f1Resize handles later width changes.
void TTarnwickF::layoutPanelColumns() {
    // The positions are those of the design font; a wider font moves each column
    // right just as far as its labels need, so no label runs under its field.
    const auto right = [](QWidget *w) { return w->x() + w->width(); };
    const int gap = px(4);
    // The three lists share one width, wide enough for the longest item of any of them
    // ("Text to Clipboard") in the font in use.
    int listWidth = px(117);
    for (QComboBox *c : {combo_command, combo_prio, combo_runmode}) {
        listWidth = qMax(listWidth, c->sizeHint().width());
    }
    for (QComboBox *c : {combo_command, combo_prio, combo_runmode})
        c->resize(listWidth, c->height());
    // The lists start px(4) past the widest of the three labels, but never left of px(63). For
    // example, at scale 1, labels ending at 60 put the lists at 64.
    const int c1 = qMax(
        px(63), qMax(right(label_command), qMax(right(label_prio), right(label_runmode))) + gap);
    for (QWidget *w : {static_cast<QWidget *>(combo_command), static_cast<QWidget *>(combo_prio),
                       static_cast<QWidget *>(combo_runmode)})
        w->move(c1, w->y());
    // The second label column starts px(7) past the lists, but never left of px(187).
    const int l2x = qMax(px(187), right(combo_command) + px(7));
    for (QLabel *l : {label_filename, label_color, label_parameter, label_delay})
        l->move(l2x, l->y());
    select_color->move(qMax(px(221), right(label_color) + gap), select_color->y());
    // The second field column clears its labels and the colour button by the gap, and sits at
    // least px(59) past its labels' left edge.
    const int c2 =
        std::max({px(246), l2x + px(59), right(label_filename) + gap, right(label_parameter) + gap,
                  right(label_delay) + gap, right(select_color) + gap});
    for (QWidget *w : {static_cast<QWidget *>(edit_filename),
                       static_cast<QWidget *>(edit_parameter), static_cast<QWidget *>(spin_delay)})
        w->move(c2, w->y());
    // The third row is chained left to right: "ms" after the delay, then Wait, then the working
    // directory label, each kept at or beyond its design place.
    label_ms->move(right(spin_delay) + px(5), label_ms->y());
    checkbox_wait->move(qMax(px(337), right(label_ms) + px(10)), checkbox_wait->y());
    label_workingdir->move(qMax(px(432), right(checkbox_wait) + px(8)), label_workingdir->y());
}

// Hooks each panel control to its handler; buildJobPanel must have run first.
void TTarnwickF::connectJobPanel() {
    // The drop-down lists write back only what the user picks (activated); text
    // fields, the delay field and Wait write back every real change.
    connect(combo_command, &QComboBox::activated, this, &TTarnwickF::combo_commandChange);
    connect(combo_prio, &QComboBox::activated, this, &TTarnwickF::combo_prioChange);
    connect(combo_runmode, &QComboBox::activated, this, &TTarnwickF::combo_runmodeChange);
    connect(combo_instance, &QComboBox::activated, this, &TTarnwickF::combo_instanceChange);
    connect(edit_filename, &TBrowseEdit::textChanged, this, &TTarnwickF::edit_filenameChange);
    connect(edit_parameter, &TBrowseEdit::textChanged, this, &TTarnwickF::edit_parameterChange);
    connect(edit_workingdir, &TBrowseEdit::textChanged, this, &TTarnwickF::edit_workingdirChange);
    connect(spin_delay, &TDelayField::textChanged, this, &TTarnwickF::spin_delayChange);
    connect(checkbox_wait, &QCheckBox::toggled, this, &TTarnwickF::checkbox_waitClick);
    connect(select_color, &TColorButton::colorChanged, this, &TTarnwickF::select_colorChange);
    connect(select_color, &QToolButton::clicked, this, &TTarnwickF::select_colorClick);
    connect(button_editinstances, &QToolButton::clicked, this,
            &TTarnwickF::button_editinstancesClick);
    connect(bit_schedule, &QToolButton::clicked, this, &TTarnwickF::settings_schedulerClick);
    connect(edit_filename, &TBrowseEdit::browseClicked, this,
            &TTarnwickF::edit_filenameButtonClick);
    connect(edit_parameter, &TBrowseEdit::browseClicked, this,
            &TTarnwickF::edit_parameterButtonClick);
    connect(edit_workingdir, &TBrowseEdit::browseClicked, this,
            &TTarnwickF::edit_workingdirButtonClick);
}

// The controls DisableJobPanel and EnableJobPanel switch together.
QList<QWidget *> TTarnwickF::jobPanelControls() const {
    // The schedule light, its label and its button are on the panel but not of it.
    return {label_command,       combo_command,    label_prio,      combo_prio,  label_runmode,
            combo_runmode,       label_filename,   edit_filename,   label_color, select_color,
            label_parameter,     edit_parameter,   label_delay,     spin_delay,  label_ms,
            checkbox_wait,       label_workingdir, edit_workingdir, lbInstance,  combo_instance,
            button_editinstances};
}

void TTarnwickF::DisableJobPanel() {
    for (QWidget *w : jobPanelControls())
        w->setEnabled(false);
}

void TTarnwickF::EnableJobPanel() {
    for (QWidget *w : jobPanelControls())
        w->setEnabled(true);
}

// For example, at scale 1 a 1100 wide window with the field at 246 and a 90 wide button gives 1100
// - 246 - 90 - 30 = 734, or 275 for Run Velloran. The width is never below px(60).
int TTarnwickF::fileNameWidth() const {
    // As wide as the window allows before the schedule button; a Run Velloran job's
    // file name needs no more than 275.
    const int w = qMax(px(60), width() - edit_filename->x() - bit_schedule->width() - px(30));
    if (combo_command->currentText() == RunVelloranName)
        return qMin(px(275), w);
    return w;
}

// Does nothing while the panel is being filled. With reset it returns the command list to Run
// Velloran and the file name label to view. It then clears the fields to their defaults, applies
// the command rules and disables the panel.
void TTarnwickF::ClearDisplay(bool reset) {
    if (Config.Filling)
        return;
    TraceStep(QStringLiteral("ClearDisplay"));
    if (reset) {
        Config.Filling = true;
        selectText(combo_command, RunVelloranName);
        Config.Filling = false;
        label_filename->show();
        label_color->hide();
        select_color->hide();
    }
    const QString k = combo_command->currentText();
    label_color->setEnabled(false);
    select_color->setEnabled(false);
    const bool fileEnabled = k != RunVelloranName && k != RemarkName;
    edit_filename->setEnabled(fileEnabled);
    label_filename->setEnabled(fileEnabled);
    const bool instance = k == RunVelloranName;
    lbInstance->setVisible(instance);
    combo_instance->setVisible(instance);
    button_editinstances->setVisible(instance);
    f1Resize();
    edit_filename->clear();
    edit_workingdir->setText(Config.DefaultWorkingDir);
    edit_parameter->clear();
    selectText(combo_prio, NormalPriority);
    spin_delay->setText(QStringLiteral("0"));
    selectText(combo_runmode, QStringLiteral("Normal"));
    // Wait starts checked only for Run Velloran.
    checkbox_wait->setChecked(k == RunVelloranName);
    combo_commandChange();
    DisableJobPanel();
}

// Shows the topmost selected job in the panel, or clears it when nothing is selected. The argument
// is only checked for being negative. m_inChange blocks re-entry and makes onRowsChanged skip
// changes made while filling.
void TTarnwickF::l1Change(int row) {
    if (SelectedCount() == 0) {
        ClearDisplay(false);
        return;
    }
    if (row < 0 || m_inChange)
        return;
    const int current = CurrentJob();
    if (current < 0)
        return;
    m_inChange = true;
    if (!combo_command->isEnabled())
        EnableJobPanel();
    // With Filling set, the handlers fired by the text changes below find panelCanWrite false and
    // write nothing back.
    Config.Filling = true;
    selectText(combo_command, CommandName(m_batch.job(current).Command));
    // combo_commandChange first resets the fields to the command's defaults, which the job's own
    // values then overwrite. For a remark it can also clear Priority and Delay in the batch.
    combo_commandChange();
    const TBatchJob job = m_batch.job(current); // as the command rules left it
    if (combo_command->currentText() == RemarkName) {
        select_color->setColor(RemarkColor(job));
        edit_filename->clear();
        edit_workingdir->clear();
        edit_parameter->setText(job.Parameter);
        selectText(combo_prio, NormalPriority);
        spin_delay->setText(QStringLiteral("0"));
    } else {
        edit_filename->setText(job.FileName);
        edit_workingdir->setText(job.WorkingDir);
        edit_parameter->setText(job.Parameter);
        selectText(combo_prio, job.Priority);
        spin_delay->setText(job.Delay);
    }
    // Both flags empty means Normal. The Maximized flag is applied before the Minimized flag, so
    // Minimized wins when both are on.
    if (job.Max.isEmpty() && job.Min.isEmpty())
        selectText(combo_runmode, QStringLiteral("Normal"));
    if (FlagOn(job.Max))
        selectText(combo_runmode, QStringLiteral("Maximized"));
    if (FlagOn(job.Min))
        selectText(combo_runmode, QStringLiteral("Minimized"));
    checkbox_wait->setChecked(FlagOn(job.Wait));
    // Other jobs, and Run Velloran jobs with no instance, show the picker's first item, or none
    // when it is empty.
    if (combo_command->currentText() == RunVelloranName && !job.Instance.isEmpty())
        selectText(combo_instance, job.Instance);
    else
        combo_instance->setCurrentIndex(combo_instance->count() > 0 ? 0 : -1);
    Config.Filling = false;
    m_inChange = false;
}

// Applies the current command's rules to the panel: which fields show and which are enabled, plus
// their default values. Outside filling, with a selection, it also stores the command and instance
// in the batch.
void TTarnwickF::combo_commandChange() {
    const QString k = combo_command->currentText();
    const int selected = SelectedCount();
    const bool many = selected > 1;
    const bool remark = k == RemarkName, velloran = k == RunVelloranName, run = k == RunName;

    label_filename->setVisible(!remark);
    label_color->setVisible(remark);
    select_color->setVisible(remark);
    label_color->setEnabled(remark);
    select_color->setEnabled(remark);
    edit_filename->setEnabled(!velloran && !remark);
    label_filename->setEnabled(!velloran && !remark);
    lbInstance->setVisible(velloran);
    combo_instance->setVisible(velloran);
    button_editinstances->setVisible(velloran);
    f1Resize(); // the file name field's width and the controls that follow it
    edit_workingdir->setText(Config.DefaultWorkingDir);
    // Delay stays available unless one remark alone is selected.
    const bool delay = !remark || many;
    spin_delay->setEnabled(delay);
    label_delay->setEnabled(delay);
    label_ms->setEnabled(delay);

    // Run Velloran fixes the file name to VelloranFileName and shows SetByVelloran in the disabled
    // working directory field.
    if (velloran) {
        checkbox_wait->setChecked(true);
        edit_filename->setText(VelloranFileName);
        edit_workingdir->setEnabled(false);
        label_workingdir->setEnabled(false);
        edit_workingdir->setText(SetByVelloran);
    } else if (remark) {
        checkbox_wait->setChecked(false);
        edit_filename->clear();
        // A remark's parameter starts as "name"; l1Change replaces it with the job's own text.
        edit_parameter->setText(QStringLiteral("name"));
        edit_workingdir->setEnabled(false);
        label_workingdir->setEnabled(false);
        edit_workingdir->clear();
        // Rows that already were remarks carry no priority or delay; a direct change,
        // not a field's write-back, so it does not mark the batch modified.
        QVector<int> remarks;
        for (int row : SelectedJobs())
            if (m_batch.job(row).Command == TJobCommand::Remark &&
                (!m_batch.job(row).Priority.isEmpty() || !m_batch.job(row).Delay.isEmpty()))
                remarks.append(row);
        if (!remarks.isEmpty()) {
            // The flag is restored rather than cleared, so an outer write-back keeps its state.
            const bool was = m_writingBack;
            m_writingBack = true;
            m_batch.updateJobs(remarks, [](TBatchJob &j) {
                j.Priority.clear();
                j.Delay.clear();
            });
            m_writingBack = was;
        }
    } else {
        edit_filename->clear();
        checkbox_wait->setChecked(false);
        selectText(combo_runmode, QStringLiteral("Normal"));
        edit_workingdir->setEnabled(run);
        label_workingdir->setEnabled(run);
        if (!run)
            edit_workingdir->clear();
    }
    // Priority returns to normal for every command, and only Run can change it.
    selectText(combo_prio, NormalPriority);
    combo_prio->setEnabled(run);
    label_prio->setEnabled(run);
    const bool runMode = velloran || run || many;
    combo_runmode->setEnabled(runMode);
    label_runmode->setEnabled(runMode);
    // Only Run Velloran, Run, Copy, Rename, MakeDir and Remark take a parameter; for any other
    // command the field is cleared and disabled.
    const bool parameter = velloran || run || k == QLatin1String("Copy") ||
                           k == QLatin1String("Rename") || k == QLatin1String("MakeDir") || remark;
    edit_parameter->setEnabled(parameter);
    label_parameter->setEnabled(parameter);
    if (!parameter)
        edit_parameter->clear();
    checkbox_wait->setEnabled(velloran || run || many);

    // A command name that CommandFromName does not know stops here, before anything is written.
    if (!Config.Filling && selected > 0) {
        TJobCommand command;
        if (!CommandFromName(k, &command))
            return;
        const QVector<int> rows = SelectedJobs();
        const QString instance = combo_instance->currentText();
        m_writingBack = true;
        m_batch.updateJobs({rows.first()}, [command](TBatchJob &j) { j.Command = command; });
        // Run Velloran gives every selected row the picked instance.
        if (velloran) {
            m_batch.updateJobs(rows, [&instance](TBatchJob &j) { j.Instance = instance; });
        } else {
            // Other commands clear the instance only on rows that have one, so rows without one
            // see no change.
            QVector<int> withInstance;
            for (int row : rows)
                if (!m_batch.job(row).Instance.isEmpty())
                    withInstance.append(row);
            m_batch.updateJobs(withInstance, [](TBatchJob &j) { j.Instance.clear(); });
        }
        m_writingBack = false;
        SetModified(true);
        UpdateCommandStates();
    }
}

// Handlers write only outside filling and only with at least one row selected.
bool TTarnwickF::panelCanWrite() const {
    return !Config.Filling && SelectedCount() > 0;
}

// The selected rows that are not remarks, in row order; remarks carry no priority, run mode or
// Wait flag.
QVector<int> TTarnwickF::selectedNonRemarks() const {
    QVector<int> rows;
    for (int row : SelectedJobs())
        if (m_batch.job(row).Command != TJobCommand::Remark)
            rows.append(row);
    return rows;
}

// Applies one change to the given rows with m_writingBack set, so onRowsChanged does not reload
// the panel over the user's typing. It then marks the batch modified and refreshes the command
// states. It does nothing when panelCanWrite is false.
void TTarnwickF::writeBack(const QVector<int> &rows,
                           const std::function<void(TBatchJob &)> &change) {
    if (!panelCanWrite())
        return;
    const bool was = m_writingBack;
    m_writingBack = true;
    m_batch.updateJobs(rows, change);
    m_writingBack = was;
    SetModified(true);
    UpdateCommandStates();
}

// The file name and parameter go to the current row only, while the working directory and delay go
// to every selected row.
void TTarnwickF::edit_filenameChange() {
    if (!panelCanWrite())
        return;
    const QString text = edit_filename->text();
    writeBack({CurrentJob()}, [&text](TBatchJob &j) { j.FileName = text; });
}

void TTarnwickF::edit_parameterChange() {
    if (!panelCanWrite())
        return;
    const QString text = edit_parameter->text();
    writeBack({CurrentJob()}, [&text](TBatchJob &j) { j.Parameter = text; });
}

void TTarnwickF::edit_workingdirChange() {
    if (!panelCanWrite())
        return;
    const QString text = edit_workingdir->text();
    writeBack(SelectedJobs(), [&text](TBatchJob &j) { j.WorkingDir = text; });
}

void TTarnwickF::spin_delayChange() {
    if (!panelCanWrite())
        return;
    const QString text = spin_delay->text();
    writeBack(SelectedJobs(), [&text](TBatchJob &j) { j.Delay = text; });
}

void TTarnwickF::combo_prioChange() {
    if (!panelCanWrite())
        return;
    const QString text = combo_prio->currentText();
    writeBack(selectedNonRemarks(), [&text](TBatchJob &j) { j.Priority = text; });
}

void TTarnwickF::combo_runmodeChange() {
    if (!panelCanWrite())
        return;
    const QString mode = combo_runmode->currentText();
    // "X" marks a flag as on and an empty string as off; Normal clears both.
    const QString x = QStringLiteral("X");
    writeBack(selectedNonRemarks(), [&](TBatchJob &j) {
        j.Max = mode == QLatin1String("Maximized") ? x : QString();
        j.Min = mode == QLatin1String("Minimized") ? x : QString();
    });
}

void TTarnwickF::checkbox_waitClick() {
    if (!panelCanWrite())
        return;
    const QString wait = checkbox_wait->isChecked() ? QStringLiteral("X") : QString();
    writeBack(selectedNonRemarks(), [&wait](TBatchJob &j) { j.Wait = wait; });
}

// Acts only while the panel shows a remark. The table is repainted because a remark row's colour
// comes from this value.
void TTarnwickF::select_colorChange() {
    if (!panelCanWrite() || combo_command->currentText() != RemarkName)
        return;
    const TColor color = select_color->color();
    writeBack({CurrentJob()}, [color](TBatchJob &j) { j.Color = color; });
    l1->viewport()->update();
}

void TTarnwickF::select_colorClick() {
    // The picker offers its own choice of colours and reports the new one itself.
}

// Only the selected Run Velloran rows take the picked instance name; writeBack still applies the
// panelCanWrite test.
void TTarnwickF::combo_instanceChange() {
    if (Config.Filling)
        return;
    const QVector<int> rows = SelectedJobs();
    if (rows.isEmpty())
        return;
    QVector<int> velloran;
    for (int row : rows)
        if (m_batch.job(row).Command == TJobCommand::RunVelloran)
            velloran.append(row);
    const QString name = combo_instance->currentText();
    writeBack(velloran, [&name](TBatchJob &j) { j.Instance = name; });
}

// Loads the picker from InstancePaths, pairing each path by index with its entry in
// InstanceColors. A path with no colour entry, or with one StringToColor cannot read, gets an
// invalid colour. Each distinct error text is kept once.
void TTarnwickF::FillInstancePicker() {
    QStringList names;
    QList<QColor> colors;
    QStringList errors;
    const QStringList &paths = InstancePaths;
    for (int i = 0; i < paths.size(); ++i) {
        names << InstanceLineName(paths.at(i));
        TColor c = 0;
        QColor painted;
        QString error;
        if (i < InstanceColors.size()) {
            if (StringToColor(InstanceLineValue(InstanceColors.at(i)), &c, &error))
                painted = PaintColor(c, combo_instance->palette());
            else if (!errors.contains(error))
                errors << error;
        }
        colors << painted;
    }
    combo_instance->setInstances(names, colors);
    // The first instance is picked, or none when the list is empty.
    combo_instance->setCurrentIndex(names.isEmpty() ? -1 : 0);
    // An unreadable colour is told here, once, where the list reaches the window;
    // painting then leaves such an instance uncoloured and never stops to ask.
    if (!errors.isEmpty())
        ShowErrorText(errors.join(QLatin1Char('\n')));
}

// Places the panel's width-dependent controls for the current window width and grows the panel by
// px(30) for each field moved to an extra row. It returns early when called before the panel is
// built.
void TTarnwickF::f1Resize() {
    if (!edit_filename)
        return;
    const int windowWidth = width();
    const auto right = [](QWidget *w) { return w->x() + w->width(); };
    const int minField = px(60);
    // The schedule button keeps its place at the window's right edge; the fields end
    // before it. Only a window narrower than any sensible size would push it further.
    const int schedLeft =
        qMax(windowWidth - bit_schedule->width() - px(20), edit_filename->x() + minField + px(10));
    const int w = schedLeft - px(10) - edit_filename->x();
    panel_mid->update();
    int extraRows = 0;
    // The first extra row's top is at px(98), and each further row sits px(30) lower.
    const auto extraRowTop = [this, &extraRows] { return px(98) + (extraRows - 1) * px(30); };

    edit_filename->resize(fileNameWidth(), edit_filename->height());
    edit_parameter->resize(w, edit_parameter->height());

    // The instance picker stands beside the file name field while there is room for it
    // before the schedule light, else on a row of its own below.
    const int buttonWidth = button_editinstances->width();
    const int minPicker = qMin(px(202), qMax(px(120), combo_instance->minimumSizeHint().width()));
    lbInstance->move(right(edit_filename) + px(15), label_filename->y());
    combo_instance->move(right(lbInstance) + px(10), edit_filename->y());
    // The picker's room is the smaller of the space before the window edge minus px(125) and the
    // space before the schedule button.
    int pickerWidth = qMin(windowWidth - combo_instance->x() - buttonWidth - px(125),
                           schedLeft - px(8) - buttonWidth - px(4) - combo_instance->x());
    // isVisibleTo keeps a hidden picker, shown only for Run Velloran, from taking a row of its
    // own.
    if (combo_instance->isVisibleTo(this) && pickerWidth < minPicker) {
        ++extraRows;
        const int top = extraRowTop();
        lbInstance->move(label_filename->x(), top + px(3));
        combo_instance->move(qMax(edit_filename->x(), right(lbInstance) + px(10)), top);
        pickerWidth = windowWidth - px(20) - buttonWidth - px(4) - combo_instance->x();
    }
    combo_instance->resize(qMax(minField, pickerWidth), combo_instance->height());
    button_editinstances->move(right(combo_instance) + px(4), combo_instance->y());

    // The working directory follows the Wait box on the third row, or has its own row.
    const int workingDirTop = edit_workingdir->property("designTop").toInt();
    label_workingdir->move(qMax(px(432), right(checkbox_wait) + px(8)), workingDirTop + px(4));
    edit_workingdir->move(right(label_workingdir) + px(5), workingDirTop);
    // Less than px(100) for the working directory field moves it to its own row, where it spans to
    // px(20) from the window's edge.
    if (schedLeft - px(10) - edit_workingdir->x() < px(100)) {
        ++extraRows;
        const int top = extraRowTop();
        label_workingdir->move(label_filename->x(), top + px(3));
        edit_workingdir->move(qMax(edit_filename->x(), right(label_workingdir) + px(5)), top);
        edit_workingdir->resize(windowWidth - px(20) - edit_workingdir->x(),
                                edit_workingdir->height());
    } else {
        edit_workingdir->resize(schedLeft - px(10) - edit_workingdir->x(),
                                edit_workingdir->height());
    }

    // The schedule light and its label follow the button's left edge.
    bit_schedule->move(schedLeft, bit_schedule->y());
    led_onoff->move(bit_schedule->x(), led_onoff->y());
    label_Scheduled->move(led_onoff->x() + led_onoff->width() + px(2), label_Scheduled->y());

    // For example, two extra rows give a panel of px(99) + 2 × px(30), which is 159 at scale 1.
    const int height = px(99) + extraRows * px(30);
    if (panel_mid->height() != height) {
        panel_mid->setFixedHeight(height);
    }
    // The lines framing the panel span the window.
    for (int i = 0; i < 2; ++i)
        if (auto *line = panel_mid->findChild<QFrame *>(
                i == 0 ? QStringLiteral("panel_mid_top") : QStringLiteral("panel_mid_bottom")))
            line->setGeometry(0, i == 0 ? 0 : height - 2, windowWidth, 2);
}
