/*
 * Builds the first-run server dialog: a three-line explanation, a server name field pre-filled
 * with ".", a choice between SQL and Windows NT authorization, and "OK" / "Odustani" buttons. The
 * caller shows it modally and, after it closes, reads the answers through serverName() and
 * loginMode(). "OK" accepts only when the field is not empty, and "Odustani" rejects, which
 * endsProgram() reports.
 */
#include "TfPitanjce.h"

#include "app/YUDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

TfPitanjce::TfPitanjce(QWidget *parent)
    : TcMain(parent)
{
    setObjectName(QStringLiteral("fPitanjce"));
    setWindowTitle(QStringLiteral("Inicijalizacija servera"));
    // CustomizeWindowHint with only WindowTitleHint keeps the title bar but drops its close,
    // minimize and maximize buttons, so the dialog closes only through its own buttons or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setPlacement(Placement::DesktopCentre);

    QFont bold = programFont();
    bold.setBold(true);
    QFont plain = programFont();
    plain.setBold(false); // set explicitly, so it is not inherited from the bold groups

    auto *layout = new QVBoxLayout(this);
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized and shrinks
    // or grows with its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (const char *line : {"Program se startuje po prvi put, potrebna je inicijalizacija servera,",
                             "prvi put, kako bi sve platforme Windows-a (95, 98, 2000, XP. . . )",
                             "ispravno funkcionisale,"}) {
        // The lines are plain char literals, so each is decoded as UTF-8 into its own label.
        layout->addWidget(new QLabel(QString::fromUtf8(line), this));
    }
    layout->addSpacing(6);

    auto *serverGroup = new QGroupBox(QStringLiteral("Unesite ime servera :"), this);
    serverGroup->setFont(bold);
    auto *serverLayout = new QVBoxLayout(serverGroup);
    edSerName = new QLineEdit(serverGroup);
    edSerName->setObjectName(QStringLiteral("edSerName"));
    // The embedded database on this computer is offered: a newcomer presses
    // Enter through to the login, a server's name replaces it as it is typed.
    edSerName->setText(QStringLiteral("."));
    edSerName->selectAll();
    edSerName->setFont(plain);
    serverLayout->addWidget(edSerName);
    auto *hint = new QLabel(QStringLiteral("„.“ je baza na ovom računaru; za zajedničku bazu upišite ime PostgreSQL servera "
                                           "(po potrebi i port: server:5432)."),
                            serverGroup);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setFont(plain);
    hint->setWordWrap(true);
    serverLayout->addWidget(hint);
    layout->addWidget(serverGroup);

    auto *modeGroup = new QGroupBox(QStringLiteral("Način prijave na server :"), this);
    modeGroup->setFont(bold);
    auto *modeLayout = new QVBoxLayout(modeGroup);
    rbSql = new QRadioButton(QStringLiteral("SQL server autorizacija korisnika"), modeGroup);
    rbSql->setObjectName(QStringLiteral("rbSql"));
    rbNT = new QRadioButton(QStringLiteral("Windows NT autorizacija korisnika"), modeGroup);
    rbNT->setObjectName(QStringLiteral("rbNT"));
    for (QRadioButton *button : {rbSql, rbNT}) {
        button->setFont(plain);
        modeLayout->addWidget(button);
    }
    layout->addWidget(modeGroup);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOdustani = new QPushButton(QStringLiteral("Odustani"), this);
    btnOdustani->setObjectName(QStringLiteral("btnOdustani"));
    for (QPushButton *button : {btnOK, btnOdustani}) {
        button->setFont(bold);
        button->setMinimumWidth(90);
        buttons->addWidget(button);
    }
    // With autoDefault off, focusing "Odustani" does not make it the default button, so Enter
    // still triggers "OK".
    btnOdustani->setAutoDefault(false);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfPitanjce::btnOKClick);
    connect(btnOdustani, &QPushButton::clicked, this, &QDialog::reject);
    // Focus starts in the already selected server field.
    edSerName->setFocus();
}

void TfPitanjce::FormShow()
{
    TcMain::FormShow();
    // The SQL mode is checked on every showing, not in the constructor; until then neither button
    // is checked.
    rbSql->setChecked(true);
}

QString TfPitanjce::serverName() const
{
    return edSerName->text();
}

QString TfPitanjce::loginMode() const
{
    // Any state other than rbSql checked, including neither being checked, yields "NT".
    return rbSql->isChecked() ? QStringLiteral("SQL") : QStringLiteral("NT");
}

void TfPitanjce::btnOKClick()
{
    // A name of spaces counts as given.
    if (edSerName->text().isEmpty()) {
        PlainInformationBox(QStringLiteral("Neispravan unos - ime servera je obavezno za unos"));
        edSerName->setFocus();
        return;
    }
    accept();
}

} // namespace velmora
