/*
 * Runs the configuration dialog that edits where the executable and the scenario folder are. Each
 * show started by the program calls FormShow, which copies Config into the fields. The browse
 * buttons only change field text. Only OK copies the fields back into Config, saves the settings
 * with Reg_SaveConfig and then runs afterStore. Cancel rejects without touching Config, so the
 * next show refills the fields from the stored values.
 */
#include "ui/dialogs/ConfigFormUnit.h"

#include "model/Globals.h"
#include "model/Helpers.h"
#include "platform/FileDialog.h"
#include "settings/Config.h"
#include "settings/FileAssociation.h"
#include "settings/RegistryUnit.h"
#include "ui/widgets/PanelWidgets.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TConfigForm::TConfigForm(QWidget *parent) : QDialog(parent) {
    // A fixed-size dialog: only the close box in its title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Velloran Tarnwick Configuration"));
    setObjectName(QStringLiteral("ConfigForm"));

    // The & before a letter gives an Alt shortcut that moves the focus to the label's buddy field,
    // set just below.
    auto *dirLabel = new QLabel(
        QStringLiteral("Velloran &Scenario Directory (also acts as Default Working Directory for "
                       "Non-Velloran commands)"),
        this);
    edit_defworkingdir = new TBrowseEdit(QStringLiteral("Velloran Scenario Directory"), this);
    dirLabel->setBuddy(edit_defworkingdir->lineEdit());

    auto *exeLabel = new QLabel(QStringLiteral("Velloran &Executable Location"), this);
    LabelVersion = new QLabel(this);
    LabelVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Hidden until FormShow finds an executable path to show a version next to.
    LabelVersion->hide();
    edit_velloranexe = new TBrowseEdit(QStringLiteral("Velloran Executable Location"), this);
    exeLabel->setBuddy(edit_velloranexe->lineEdit());

    auto *fileLabel = new QLabel(QStringLiteral("Con&figuration file"), this);
    edit_configfile = new QLineEdit(this);
    // Read only: the settings file's path is shown for reference, not chosen here.
    edit_configfile->setReadOnly(true);
    edit_configfile->setAccessibleName(QStringLiteral("Configuration file"));
    fileLabel->setBuddy(edit_configfile);

    Button1 = new QPushButton(QStringLiteral("Register Twk file type"), this);
    // Hidden, so its handler, which calls settings_registerClick, is reached only by calling
    // Button1Click directly.
    Button1->hide();
    button_ok = new QPushButton(QStringLiteral("&OK"), this);
    button_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    button_ok->setDefault(true);

    auto *exeHeader = new QHBoxLayout;
    exeHeader->addWidget(exeLabel);
    exeHeader->addStretch(1);
    exeHeader->addWidget(LabelVersion);
    // The version ends 3 pixels short of the field's right edge.
    exeHeader->addSpacing(3);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    buttons->addWidget(button_ok);
    buttons->addWidget(button_cancel);

    auto *main = new QVBoxLayout(this);
    main->addWidget(dirLabel);
    main->addWidget(edit_defworkingdir);
    main->addSpacing(8);
    main->addLayout(exeHeader);
    main->addWidget(edit_velloranexe);
    main->addSpacing(8);
    main->addWidget(fileLabel);
    main->addWidget(edit_configfile);
    main->addSpacing(8);
    main->addLayout(buttons);
    // SetFixedSize pins the dialog to the layout's size hint, so it cannot be resized; the
    // 520-pixel minimum on the directory field below sets its width.
    main->setSizeConstraint(QLayout::SetFixedSize);
    edit_defworkingdir->setMinimumWidth(520);

    connect(edit_defworkingdir, &TBrowseEdit::browseClicked, this,
            &TConfigForm::edit_defworkingdirButtonClick);
    connect(edit_velloranexe, &TBrowseEdit::browseClicked, this,
            &TConfigForm::edit_velloranexeButtonClick);
    connect(button_ok, &QPushButton::clicked, this, &TConfigForm::button_okClick);
    connect(button_cancel, &QPushButton::clicked, this, &TConfigForm::reject);
    connect(Button1, &QPushButton::clicked, this, &TConfigForm::Button1Click);
}

void TConfigForm::FormShow() {
    // A stored location that is empty or not an existing file falls back to VelloranExePath; e.g.
    // a stored path to a deleted file shows VelloranExePath instead, and OK then stores that.
    QString exe = Config.VelloranExeLocation;
    if (exe.isEmpty() || !QFileInfo(exe).isFile())
        exe = VelloranExePath;
    edit_velloranexe->setText(exe);
    LabelVersion->setText(QStringLiteral("Version: ") + VelloranVersion);
    // The version is shown whenever there is some executable path; it shows VelloranVersion as it
    // stands and does not look at the file in the field.
    LabelVersion->setVisible(!exe.isEmpty());
    edit_configfile->setText(SettingsFilePath());
    edit_defworkingdir->setText(Config.DefaultWorkingDir);
}

void TConfigForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, come from the window system and must
    // not overwrite what the user has typed; only shows started by the program refill the fields
    // and focus the directory field.
    if (!event->spontaneous()) {
        FormShow();
        edit_defworkingdir->lineEdit()->setFocus();
    }
}

void TConfigForm::edit_velloranexeButtonClick() {
    FileDialogRequest req;
    req.kind = FileDialogRequest::OpenFile;
    req.filters =
        QStringList{QStringLiteral("Executable files (*.exe)"), QStringLiteral("All files (*)")};
    req.mustExist = true;
    req.showHidden = true;
    const QString folder = FolderPart(edit_velloranexe->text());
    // The file dialog opens in the folder of the current path when that folder exists, else in
    // DataDir.
    req.directory = IsExistingFolder(folder) ? folder : DataDir;
    const QString chosen = ChooseFile(req);
    if (!chosen.isEmpty())
        edit_velloranexe->setText(QFileInfo(chosen).absoluteFilePath());
}

void TConfigForm::edit_defworkingdirButtonClick() {
    FileDialogRequest req;
    req.kind = FileDialogRequest::Folder;
    req.caption = QStringLiteral("Select default working dir");
    const QString current = edit_defworkingdir->text();
    // Unlike the executable browse, the field's whole text is used as the start folder.
    req.directory = IsExistingFolder(current) ? current : DataDir;
    const QString chosen = ChooseFile(req);
    if (!chosen.isEmpty())
        edit_defworkingdir->setText(chosen);
}

void TConfigForm::button_okClick() {
    Config.VelloranExeLocation = edit_velloranexe->text();
    Config.DefaultWorkingDir = edit_defworkingdir->text();
    // An emptied directory field stores VelloranDataDir rather than an empty working directory.
    if (Config.DefaultWorkingDir.isEmpty())
        Config.DefaultWorkingDir = VelloranDataDir;
    Reg_SaveConfig();
    // afterStore runs after the save and before accept closes the dialog; it is optional and
    // skipped when unset.
    if (afterStore)
        afterStore();
    accept();
}

void TConfigForm::Button1Click() {
    settings_registerClick();
}
