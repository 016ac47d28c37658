#pragma once

#include <QDialog>

namespace varnek {

class TFormStart : public QDialog {
    Q_OBJECT
public:
    explicit TFormStart(QWidget* parent = nullptr);
};

}  // namespace varnek
