#pragma once

#include "base/AppVersion.h"

#include <QDialog>

class QLabel;

namespace varnek {

// The about box shared by all windows.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* owner, const AppVersion& version = AppVersion::ofThisProgram());

    QLabel* lblCompany = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblBuild = nullptr;  // exists but stays hidden
};

}  // namespace varnek
