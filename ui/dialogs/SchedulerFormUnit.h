#pragma once

#include "platform/MessageBox.h"

#include <QDialog>
#include <QFrame>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QTimer;
class TBatch;
class TOnOffSwitch;
class TTaskScheduler;

// The information balloon: a frameless window with a header, a text and a close button,
// which closes itself after its display time.
class TBalloon : public QFrame {
    Q_OBJECT
public:
    explicit TBalloon(QWidget *parent);
    void showAt(const QPoint &topLeft, int width, const QString &header, const QString &text,
                int displayMs);
    QString header() const;
    QString text() const;
    QPushButton *closeButton() const { return m_close; }
    QTimer *timer() const { return m_timer; }

private:
    QLabel *m_header = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_close = nullptr;
    QTimer *m_timer = nullptr;
};

// The scheduler dialog of the open batch: creates, modifies or deletes its task.
class TSchedulerForm : public QDialog {
    Q_OBJECT
public:
    // What the dialog asks of the editor. Unset hooks fall back to the plain routines:
    // the batch writer, a Yes/No/Cancel question, the schedule fields alone.
    struct Hooks {
        std::function<void()> saveBatch;                   // Save Batch
        std::function<MsgAnswer(const QString &)> askSave; // the confirmation dialog
        std::function<void()> clearScheduleState;          // with the indicator
        std::function<void()> refreshScheduleState;        // with the indicator
        std::function<void()> updateCommandStates;
        std::function<QString(const QString &)> defaultApplication; // of a file's type
    };

    TSchedulerForm(TBatch &batch, TTaskScheduler &scheduler, QWidget *parent = nullptr);
    Hooks hooks;

    static inline const QString Caption = QStringLiteral("Velloran Tarnwick Scheduler");
    static inline const QString SaveQuestion =
        QStringLiteral("Do you want to save the batch file now?");
    // Asked when the batch type's default application (named, or empty) is not Tarnwick.
    static QString AssociationQuestion(const QString &application);
    static inline const QString BalloonHeader = QStringLiteral("Explanation");
    static QString BalloonText();
    static constexpr int BalloonMs = 60000;

    // Controls, named as the program names them.
    QComboBox *combo_schedule() const { return m_combo; }
    QSpinBox *spin_minutes() const { return m_minutes; }
    QDateEdit *startdate() const { return m_date; }
    QTimeEdit *starttime() const { return m_time; }
    TOnOffSwitch *slider_onoff() const { return m_switch; }
    QLineEdit *edit_tag() const { return m_tag; }
    QPlainTextEdit *memo_desc() const { return m_desc; }
    QLineEdit *edit_tstoken() const { return m_token; }
    QPlainTextEdit *memo_status() const { return m_status; }
    QCheckBox *checkbox_onlyloggedon() const { return m_onlyLoggedOn; }
    QGroupBox *group_credentials() const { return m_credentials; }
    QLineEdit *edit_user() const { return m_user; }
    QLineEdit *edit_password() const { return m_password; }
    QPushButton *button_helppassword() const { return m_help; }
    QPushButton *button_ok() const { return m_ok; }
    QPushButton *button_cancel() const { return m_cancel; }
    TBalloon *Alert1() const { return m_balloon; }

    // Fills the dialog from the batch's task; runs whenever the dialog is shown.
    void FormShow();
    bool filling() const { return m_filling; }

    void button_okClick();
    void button_cancelClick() { reject(); }
    void ShowBalloon(QWidget *field);
    // Where and how wide the balloon stands below a field.
    static QRect BalloonGeometry(const QWidget *field);

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void tagChange();
    void kindOrStartChange();
    void slider_onoffClick();
    void updateOkCaption();
    void saveBatch();
    void offerAssociation();
    MsgAnswer askSave();
    void clearScheduleState();
    void refreshScheduleState();
    void showSchedulerError(const std::exception &error);

    TBatch &m_batch;
    TTaskScheduler &m_scheduler;
    bool m_filling = false;
    QString m_taskNameAtShow;

    QComboBox *m_combo = nullptr;
    QSpinBox *m_minutes = nullptr;
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_time = nullptr;
    TOnOffSwitch *m_switch = nullptr;
    QLineEdit *m_tag = nullptr;
    QPlainTextEdit *m_desc = nullptr;
    QLineEdit *m_token = nullptr;
    QPlainTextEdit *m_status = nullptr;
    QCheckBox *m_onlyLoggedOn = nullptr;
    QGroupBox *m_credentials = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    TBalloon *m_balloon = nullptr;
};
