/*
 * Provides the job panel's small input widgets. TBrowseEdit pairs a line edit with a "..." button
 * and passes on its text changes and clicks as its own signals. TDelayField is a spin box that
 * takes digits only and steps a number kept as text. TColorButton picks a stored colour from a
 * menu or a colour dialog and paints it as a swatch. TInstancePicker is a combo box whose items,
 * and the closed box itself, are filled with each instance's colour.
 */
#include "ui/widgets/PanelWidgets.h"

#include "model/Job.h"
#include "ui/dialogs/QtMessageBox.h"
#include "ui/widgets/Colors.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

TBrowseEdit::TBrowseEdit(const QString &name, QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_edit = new QLineEdit(this);
    m_edit->setAccessibleName(name);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("..."));
    m_button->setToolTip(QStringLiteral("Browse"));
    m_button->setAccessibleName(QStringLiteral("Browse ") + name);
    // The button gets focus by Tab but not by a click, so clicking it leaves focus in the edit.
    // The focus proxy sends focus given to the widget to the edit.
    m_button->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, &TBrowseEdit::textChanged);
    connect(m_button, &QToolButton::clicked, this, &TBrowseEdit::browseClicked);
}

QString TBrowseEdit::text() const {
    return m_edit->text();
}

void TBrowseEdit::setText(const QString &text) {
    // Setting the same text again would move the cursor and clear the edit's undo history, so it
    // is only set when it differs.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

TDelayField::TDelayField(QWidget *parent) : QAbstractSpinBox(parent) {
    setAccessibleName(QStringLiteral("Delay"));
    lineEdit()->setAccessibleName(QStringLiteral("Delay"));
    lineEdit()->setText(QStringLiteral("0"));
    connect(lineEdit(), &QLineEdit::textChanged, this, &TDelayField::textChanged);
}

QString TDelayField::text() const {
    return lineEdit()->text();
}

void TDelayField::setText(const QString &text) {
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void TDelayField::stepBy(int steps) {
    // The sum is done in 64 bits and clamped, so a large step count cannot overflow. Empty or
    // non-numeric text counts as 0 before the step.
    const qint64 v = qBound(qint64(Minimum), qint64(NumberOrZero(text())) + qint64(steps) * Step,
                            qint64(Maximum));
    setText(QString::number(v));
    lineEdit()->selectAll();
}

QValidator::State TDelayField::validate(QString &input, int &) const {
    // Accepts at most six characters, all digits. Empty text is Acceptable too, because the loop
    // never runs. No input is ever Intermediate.
    if (input.size() > 6)
        return QValidator::Invalid;
    for (const QChar c : input)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled TDelayField::stepEnabled() const {
    if (isReadOnly())
        return StepNone;
    // Both directions stay enabled even at the limits, because stepBy clamps the result.
    return StepUpEnabled | StepDownEnabled;
}

namespace {
// A colour's square for the menu, outlined so that white and cream stand out on a
// light menu as well as black on a dark one.
QIcon colorSwatch(TColor color, const QPalette &palette) {
    QPixmap swatch(16, 16);
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    p.fillRect(QRect(1, 1, 14, 14), PaintColor(color, palette));
    p.setPen(QColor(0x55, 0x55, 0x55));
    // With a 1 px pen, drawRect covers one pixel more than its size, so 13 × 13 outlines the 14 ×
    // 14 fill exactly.
    p.drawRect(QRect(1, 1, 13, 13));
    return QIcon(swatch);
}
} // namespace

TColorButton::TColorButton(QWidget *parent) : QToolButton(parent) {
    setAccessibleName(QStringLiteral("Color"));
    setToolTip(QStringLiteral("Color"));
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::TabFocus);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("colorMenu"));
    // Each action stores its colour as an int in its data, which markCurrent compares with
    // m_color. Only these actions are in m_colorActions, so Other... is never marked.
    auto add = [this, menu](const QString &caption, TColor c) {
        QAction *a = menu->addAction(colorSwatch(c, palette()), caption);
        a->setCheckable(true);
        a->setData(int(c));
        connect(a, &QAction::triggered, this, [this, c] { setColor(c); });
        m_colorActions.append(a);
    };
    for (int i = 0; i < 20; ++i) { // the red-green-blue colours that have names
        TColor c = 0;
        const QString ident = ColorIdentAt(i, &c);
        // Drops the first two characters of the identifier to form the caption.
        add(ident.mid(2), c);
    }
    menu->addSeparator();
    add(QStringLiteral("Remark Green"), DefaultRemarkColor);
    QAction *other = menu->addAction(QStringLiteral("Other..."));
    connect(other, &QAction::triggered, this, &TColorButton::chooseOther);
    // The colour in use is marked each time the menu opens.
    connect(menu, &QMenu::aboutToShow, this, &TColorButton::markCurrent);
    setMenu(menu);
    markCurrent();
}

// Checks and bolds the action whose colour matches m_color. A colour chosen through Other... that
// matches no action leaves none marked.
void TColorButton::markCurrent() {
    for (QAction *a : m_colorActions) {
        const bool current = TColor(a->data().toInt()) == m_color;
        a->setChecked(current);
        QFont f = a->font();
        f.setBold(current);
        a->setFont(f);
    }
}

void TColorButton::setColor(TColor color) {
    // An unchanged colour returns early, so colorChanged is only emitted on a real change.
    if (color == m_color)
        return;
    m_color = color;
    markCurrent();
    update();
    emit colorChanged(color);
}

void TColorButton::chooseOther() {
    const QColor chosen = QColorDialog::getColor(PaintColor(m_color, palette()), DialogParent(),
                                                 QStringLiteral("Color"));
    // A cancelled dialog returns an invalid colour and leaves the current one unchanged.
    if (chosen.isValid())
        setColor(StoredColor(chosen));
}

void TColorButton::paintEvent(QPaintEvent *) {
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // The style draws only the button frame. The menu arrow, text and icon are cleared so that the
    // swatch fills the face.
    opt.features &= ~QStyleOptionToolButton::HasMenu;
    opt.text.clear();
    opt.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
    QColor c = PaintColor(m_color, palette());
    if (!c.isValid())
        c = palette().color(QPalette::Base);
    if (!isEnabled())
        c.setAlpha(110);
    const QRect swatch = rect().adjusted(4, 4, -4, -4);
    p.fillRect(swatch, c);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Dark));
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
}

namespace {
// Items of a fixed height, each filled with its own colour by the item data.
class InstanceItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Rows are at least 15 px high, or the font height plus 2 when that is more.
        s.setHeight(qMax(15, option.fontMetrics.height() + 2));
        return s;
    }
};
} // namespace

TInstancePicker::TInstancePicker(QWidget *parent) : QComboBox(parent) {
    setAccessibleName(QStringLiteral("Salesforce Instance"));
    setItemDelegate(new InstanceItemDelegate(this));
    setMaxVisibleItems(15);
}

void TInstancePicker::setInstances(const QStringList &names, const QList<QColor> &colors) {
    clear();
    for (int i = 0; i < names.size(); ++i) {
        addItem(names.at(i));
        // Colours are matched to names by index. A missing or invalid colour leaves that item with
        // the default colours.
        const QColor c = i < colors.size() ? colors.at(i) : QColor();
        if (c.isValid()) {
            setItemData(i, QBrush(c), Qt::BackgroundRole);
            // Dark instance colours keep their names readable.
            setItemData(i, QBrush(c.lightness() < 110 ? Qt::white : Qt::black), Qt::ForegroundRole);
        }
    }
}

QColor TInstancePicker::itemColor(int index) const {
    const QVariant v = itemData(index, Qt::BackgroundRole);
    // Returns an invalid QColor for an item with no background colour, and for index -1 when the
    // box is empty.
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}

void TInstancePicker::paintEvent(QPaintEvent *) {
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    const QColor c = itemColor(currentIndex());
    // The edit field is filled with the current item's colour only while the box is enabled. The
    // label is then drawn in that item's text colour, over the fill.
    if (c.isValid() && isEnabled()) {
        p.fillRect(field, c);
        const QVariant fg = itemData(currentIndex(), Qt::ForegroundRole);
        if (fg.isValid())
            opt.palette.setColor(QPalette::ButtonText, fg.value<QBrush>().color());
    }
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
    if (hasFocus()) {
        QStyleOptionFocusRect f;
        f.initFrom(this);
        f.rect = field.adjusted(1, 1, -1, -1);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, f);
    }
}
