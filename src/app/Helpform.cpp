/*
 * Builds a fixed-size dialog with a logo and three buttons. Each button opens a PDF document
 * through the context's openDocument function, and a missing file or a failure to open is reported
 * through the context's prompter.
 */
#include "app/Helpform.h"

#include "widgets/AppContext.h"
#include "widgets/ContextHelp.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnek {

TFormHelp::TFormHelp(const AppContext& context, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), context_(context) {
    setObjectName(QStringLiteral("FormHelp"));
    setWindowTitle(QStringLiteral("VARNEK-II Help"));
    // The dialog and Close carry help context 1, and the panel and its buttons carry 2.
    setHelpContext(this, 1);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    setHelpContext(panel, 2);
    auto* logo = new QLabel(panel);
    logo->setPixmap(QIcon(QStringLiteral(":/images/logo.svg")).pixmap(240, 80));

    auto makeButton = [panel](const QString& caption, const char* name) {
        auto* b = new QPushButton(QIcon(QStringLiteral(":/images/help.svg")), caption, panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(40);
        b->setIconSize(QSize(24, 24));
        setHelpContext(b, 2);
        return b;
    };
    btnHelp = makeButton(QStringLiteral("User manual"), "btnHelp");
    btnTechManual = makeButton(QStringLiteral("Technical information"), "btnTechManual");
    btnIEEE = makeButton(QStringLiteral("Principle of measurement method"), "btnIEEE");

    auto* inner = new QVBoxLayout(panel);
    inner->addWidget(logo, 0, Qt::AlignHCenter);
    inner->addWidget(btnHelp);
    inner->addWidget(btnTechManual);
    inner->addWidget(btnIEEE);

    BtnClose = new QPushButton(QStringLiteral("Close"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    setHelpContext(BtnClose, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BtnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(bottom);

    connect(btnHelp, &QPushButton::clicked, this,
            [this] { openDocument(QStringLiteral("doc/varnek-users-manual.pdf")); });
    connect(btnTechManual, &QPushButton::clicked, this,
            [this] { openDocument(QStringLiteral("doc/varnek-technical-manual.pdf")); });
    connect(btnIEEE, &QPushButton::clicked, this,
            [this] { openDocument(QStringLiteral("doc/measurement-principle.pdf")); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);

    // The height is fixed at the size hint only after every widget is in the layout, so the dialog
    // fits its contents and cannot be resized.
    setFixedWidth(360);
    setFixedHeight(sizeHint().height());
    installF1Help(this, context_);
}

QString TFormHelp::documentPath(const QString& relativeName) const {
    // The documents' directory is "doc" beside the executable in the portable layout and the
    // installation's share directory otherwise; both end in "doc".
    const QString docParent = QFileInfo(context_.paths.docDir).absolutePath();
    return QDir(docParent).absoluteFilePath(relativeName);
}

void TFormHelp::openDocument(const QString& relativeName) {
    const QString path = documentPath(relativeName);
    const QString unable = QStringLiteral("Unable to open ") + path;
    // A missing file is reported with its path alone, and the desktop is not asked.
    if (!QFileInfo::exists(path)) {
        context_.makePrompter(this)->warn(unable);
        return;
    }
    // An empty result means the program was started; without an openDocument function, the failure
    // text is the same one the desktop opener gives.
    const QString failure = context_.openDocument ? context_.openDocument(path)
                                                  : QStringLiteral("The desktop offers no way to open documents.");
    if (!failure.isEmpty()) context_.makePrompter(this)->warn(unable + QLatin1Char('\n') + failure);
}

}  // namespace varnek
