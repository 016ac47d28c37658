#include "app/Startform.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    varnek::TFormStart start;
    start.show();
    return app.exec();
}
