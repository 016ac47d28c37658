#include "app/Startform.h"

namespace varnek {

TFormStart::TFormStart(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("VARNEK-II"));
}

}  // namespace varnek
