#pragma once

#include "execution/ProgressView.h"

#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <QWidget>

class QFrame;
class QPlainTextEdit;
class QPushButton;
class TPmGauge;

// The window a run shows: the gauge over the batch's rows, Cancel (later Close), and the
// running list of status messages. Closing it hides it; it is kept for the next run.
class TProgressForm : public QWidget, public IProgressView {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget *parent = nullptr);

    // IProgressView
    bool isShown() const override;
    void showWindow() override;
    void setMessagesShown(bool on) override;
    void bringToFront() override;
    void repaintNow() override;
    void setGaugeMax(int max) override;
    int gaugeProgress() const override;
    void setGaugeProgress(int progress) override;
    void addMemoLine(const QString &line) override;
    void setButtonCaption(const QString &caption) override;
    void raiseTopmost() override;
    void hideWindow() override;
    void closeWindow() override;

    TPmGauge *ProgressGauge() const { return m_gauge; }
    QPushButton *button_cancel() const { return m_button; }
    QPlainTextEdit *Memo1() const { return m_memo; }
    QStringList memoLines() const;

    void button_cancelClick();

    // The list shows at most this many characters of one line (then "…"); laying out
    // a longer one costs time that grows with the square of its length. The log keeps
    // every line whole.
    static constexpr int MaxShownLineLength = 4000;
    // Lines reach the list in batches, at most this often, so that a run of many short
    // jobs spends its time on the jobs and not on laying out and painting the list; ten
    // times a second still reads as continuous.
    static constexpr int MemoBatchMs = 100;
    // Puts the lines still waiting into the list, and the gauge's value on screen, now.
    void flushMemo();
    static QString ShownLine(const QString &line);
    // Where the window's frame goes on the screen area `area`: as asked when it fits;
    // otherwise moved in, and no taller than the area, so that its title bar and its
    // button stay in reach on a small screen or at a large scale (the list scrolls).
    // `unknownFrame`: the height the window manager's frame will add above `outer` when
    // it could not be counted yet; the result then leaves room for it.
    static QRect FitOnScreen(QRect outer, const QRect &area, int unknownFrame = 0);

    // The shading pictures beside and under the gauge (24-bit, soft shadows).
    enum ShadingPiece { ShadeLeft, ShadeRight, ShadeBottom };
    static QImage ShadingPicture(ShadingPiece piece);
    // Each colour byte of the picture multiplied with the background's: trunc(b * p / 255).
    static QImage ShadeWithBackground(const QImage &picture, const QColor &background);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormShow();
    void scheduleFlush();
    void setOuterHeight(int height);
    QMargins frameMargins() const;
    void layoutPanels();
    void paintShading(QWidget *box, ShadingPiece piece);

    QFrame *m_panel1 = nullptr;
    QWidget *m_panel2 = nullptr;
    QFrame *m_bevel = nullptr;
    QWidget *m_panel3 = nullptr;
    TPmGauge *m_gauge = nullptr;
    QPushButton *m_button = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QImage m_pictures[3];
    QStringList m_pendingLines;
    bool m_flushScheduled = false;
    int m_messagesShown = -1; // -1: as the ShowMess setting says
    QElapsedTimer m_sinceFlush;
};

// Makes the program's progress window the one CreateProgressForm answers: made on first
// use, without owner, and kept until the program ends. Also gives the copy engine the
// system's beep.
void InstallProgressForm();
