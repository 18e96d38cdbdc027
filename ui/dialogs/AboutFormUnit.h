#pragma once

#include <QAbstractButton>
#include <QDialog>

class QLabel;
class TArtwork;

// A transparent area over the about box's artwork; a click on it, or Space and
// Enter while it has the focus, closes the box.
class TClickArea : public QAbstractButton {
    Q_OBJECT
public:
    explicit TClickArea(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The about box: the build, how many batches were run, the maker's address.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);
    ~TAboutForm() override;

    // Fills the build and the run count; runs each time the box is shown.
    void FormShow();

    TArtwork *Image1 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label12 = nullptr;
    // The one button of the box, the keyboard's and the screen reader's way to close it.
    TClickArea *Label1 = nullptr;
    // The other places on the artwork a click closes the box at; they are parts of the
    // artwork, not buttons of their own.
    static const QRect Label2, Label3, Label7, Label9;

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static bool inClickArea(const QPoint &pos);
    bool m_pressedInArea = false;
};

// The one about box, or nullptr before its first use and after it is destroyed.
TAboutForm *AboutForm();
// Help > About: brings the box to the front when it is visible, else shows it modally.
void ShowAboutBox(QWidget *parent);
