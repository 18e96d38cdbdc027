#pragma once

#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

// The pictures of the about box and the splash, drawn in code so that they
// scale with the screen and need no image files.
class TArtwork : public QWidget {
    Q_OBJECT
public:
    enum Kind { About, Splash };
    TArtwork(Kind kind, QWidget *parent = nullptr);

    // Areas drawn as buttons: the about box closes when one is clicked.
    struct Button {
        QRect area;
        QString caption;
    };
    void setButtons(const QVector<Button> &buttons) {
        m_buttons = buttons;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintAbout(QPainter &p);
    void paintSplash(QPainter &p);

    Kind m_kind;
    QVector<Button> m_buttons;
};

// The emblem of the program: a stack of job cards with a run arrow.
void PaintTarnwickEmblem(QPainter &p, const QRectF &box);
