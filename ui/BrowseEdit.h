#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A one-line text field with a browse button at its right end; the owner
// decides what the button does.
class TBrowseEdit : public QWidget {
    Q_OBJECT
public:
    // buttonName is what a screen reader says for the picture-only button.
    explicit TBrowseEdit(const QString &buttonName, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *button() const { return m_button; }
    QString text() const;
    void setText(const QString &text);
    // The name a screen reader gives the text field.
    void setFieldName(const QString &name);

signals:
    void buttonClicked();

private:
    QLineEdit *m_edit;
    QToolButton *m_button;
};
