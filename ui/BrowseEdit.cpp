/*
 * Builds a text field that takes all spare width, with a picture-only browse button beside it in a
 * margin-free row. Button clicks are passed on as buttonClicked, and focus given to the whole
 * widget goes to the text field.
 */
#include "ui/BrowseEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

TBrowseEdit::TBrowseEdit(const QString &buttonName, QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_edit, 1);
    row->addWidget(m_button);
    // Uses the theme's open icon when there is one, else the style's folder icon.
    m_button->setIcon(QIcon::fromTheme(QStringLiteral("document-open"),
                                       style()->standardIcon(QStyle::SP_DirOpenIcon)));
    m_button->setToolTip(buttonName);
    m_button->setAccessibleName(buttonName);
    m_button->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &TBrowseEdit::buttonClicked);
}

QString TBrowseEdit::text() const { return m_edit->text(); }

void TBrowseEdit::setText(const QString &text) { m_edit->setText(text); }

void TBrowseEdit::setFieldName(const QString &name) { m_edit->setAccessibleName(name); }
