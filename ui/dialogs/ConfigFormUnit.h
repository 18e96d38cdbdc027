#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TBrowseEdit;

// Where the companion's executable and its scenario folder (the default working
// directory of the other commands) are; shows the settings file and the
// companion's version.
class TConfigForm : public QDialog {
    Q_OBJECT
public:
    explicit TConfigForm(QWidget *parent = nullptr);

    // Runs after OK has stored the settings, before the dialog closes: the
    // editor shows the new default working directory.
    std::function<void()> afterStore;

    // Fills the fields from the settings; runs each time the dialog is shown.
    void FormShow();
    void edit_velloranexeButtonClick();
    void edit_defworkingdirButtonClick();
    void button_okClick();
    void Button1Click();

    TBrowseEdit *edit_defworkingdir = nullptr;
    TBrowseEdit *edit_velloranexe = nullptr;
    QLineEdit *edit_configfile = nullptr;
    QLabel *LabelVersion = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *button_ok = nullptr;
    QPushButton *button_cancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
