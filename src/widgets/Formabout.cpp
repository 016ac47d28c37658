/*
 * Builds the about box. A panel with its own background holds the logo, product name, subtitle, a
 * version row and the company line, with an OK button below. The designed label texts are replaced
 * by the version information passed in whenever it carries values, and the dialog is fixed at the
 * size its contents ask for.
 */
#include "widgets/Formabout.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnek {

TAboutForm::TAboutForm(QWidget* owner, const AppVersion& version) : QDialog(owner) {
    setWindowTitle(QStringLiteral("VARNEK-II About"));
    setObjectName(QStringLiteral("AboutForm"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    // The panel's background takes the dialog's highlighted-text colour, so the panel stands apart
    // from the dialog around it.
    pal.setColor(QPalette::Window, palette().color(QPalette::HighlightedText));
    panel->setPalette(pal);

    auto* logo = new QLabel(panel);
    logo->setPixmap(QIcon(QStringLiteral(":/images/logo.svg")).pixmap(240, 80));
    auto* product = new QLabel(QStringLiteral("VARNEK-II"), panel);
    QFont big = product->font();
    big.setPixelSize(20);
    big.setBold(true);
    product->setFont(big);
    auto* subtitle = new QLabel(QStringLiteral("Surge arrester leakage current and surge monitoring"), panel);

    // Designed texts, replaced by the program's version information when it has one.
    lblCompany = new QLabel(QStringLiteral("Company"), panel);
    lblVersion = new QLabel(QStringLiteral("Version"), panel);
    lblBuild = new QLabel(QStringLiteral("Build:"), panel);
    lblCompany->setObjectName(QStringLiteral("lblCompany"));
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblBuild->setObjectName(QStringLiteral("lblBuild"));
    // Version and build text are replaced only when a file version exists. The company text is
    // replaced on its own, so either one can keep its designed text.
    if (!version.fileVersion.isEmpty()) {
        lblVersion->setText(version.version());
        lblBuild->setText(version.build());
    }
    if (!version.company.isEmpty()) lblCompany->setText(version.company);
    // The build label stays hidden even when it has text. The stretch before it would keep it at
    // the right end of the version row.
    lblBuild->hide();

    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(new QLabel(QStringLiteral("Version:"), panel));
    versionRow->addWidget(lblVersion);
    versionRow->addStretch();
    versionRow->addWidget(lblBuild);

    auto* inner = new QVBoxLayout(panel);
    inner->addWidget(logo, 0, Qt::AlignHCenter);
    inner->addWidget(product, 0, Qt::AlignHCenter);
    inner->addWidget(subtitle, 0, Qt::AlignHCenter);
    inner->addSpacing(8);
    inner->addLayout(versionRow);
    inner->addWidget(lblCompany);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // The size is fixed only after all layouts are filled, so the size hint covers the whole
    // content and the box cannot be resized.
    setFixedSize(sizeHint());
}

}  // namespace varnek
