#pragma once

#include "instances/ColorText.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QToolButton>
#include <QWidget>

class QLineEdit;

// A text field with a browse button at its right end.
class TBrowseEdit : public QWidget {
    Q_OBJECT
public:
    // name: what the field is called, for screen readers ("Filename").
    TBrowseEdit(const QString &name, QWidget *parent = nullptr);
    QString text() const;
    // Changes the text only when it really differs, so the cursor and the undo
    // history of a user who is typing stay where they are.
    void setText(const QString &text);
    void clear() { setText(QString()); }
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *button() const { return m_button; }

signals:
    void textChanged(const QString &text);
    void browseClicked();

private:
    QLineEdit *m_edit;
    QToolButton *m_button;
};

// The delay field: a number field with up and down buttons that shows whatever text
// the job holds (it may be out of range or no number at all). Only stepping clamps,
// to 0..999999 in steps of 500; typing accepts digits only.
class TDelayField : public QAbstractSpinBox {
    Q_OBJECT
public:
    static constexpr int Minimum = 0;
    static constexpr int Maximum = 999999;
    static constexpr int Step = 500;

    explicit TDelayField(QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text); // only when it differs
    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;

signals:
    void textChanged(const QString &text);

protected:
    StepEnabled stepEnabled() const override;
};

// The colour picker of a remark: a small button showing the colour, with a menu of
// colours to choose from.
class TColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit TColorButton(QWidget *parent = nullptr);
    TColor color() const { return m_color; }
    void setColor(TColor color); // emits colorChanged when it differs
    // The menu's colour items (each holding its colour as data), the current one checked.
    QList<QAction *> colorActions() const { return m_colorActions; }

signals:
    void colorChanged(TColor color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void chooseOther();
    void markCurrent();
    TColor m_color = 13434828;
    QList<QAction *> m_colorActions;
};

// The instance picker: each item painted in its instance's colour, the closed box too.
class TInstancePicker : public QComboBox {
    Q_OBJECT
public:
    explicit TInstancePicker(QWidget *parent = nullptr);
    // Replaces the items; colours may be invalid (no colour of their own).
    void setInstances(const QStringList &names, const QList<QColor> &colors);
    QColor itemColor(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
