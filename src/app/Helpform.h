#pragma once

#include <QDialog>

class QPushButton;

namespace varnek {

struct AppContext;

// The help window: opens the product documents with the desktop's viewer.
class TFormHelp : public QDialog {
    Q_OBJECT
public:
    explicit TFormHelp(const AppContext& context, QWidget* owner);

    QPushButton* btnHelp = nullptr;         // "User manual"
    QPushButton* btnTechManual = nullptr;   // "Technical information"
    QPushButton* btnIEEE = nullptr;         // "Principle of measurement method"
    QPushButton* BtnClose = nullptr;

    // The full path of a document given relative to the documents' directory's parent.
    QString documentPath(const QString& relativeName) const;

private:
    void openDocument(const QString& relativeName);

    const AppContext& context_;
};

}  // namespace varnek
