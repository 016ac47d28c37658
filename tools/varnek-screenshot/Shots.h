#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QTextStream>
#include <QWidget>

// What every picture of varnek-screenshot does: let the window draw, grab it, say where it went.
namespace varnek::shots {

inline void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

inline bool save(QWidget& window, const QString& dir, const QString& name) {
    window.show();
    settle();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    const bool ok = window.grab().save(path);
    QTextStream(ok ? stdout : stderr) << (ok ? "wrote " : "cannot write ") << path << '\n';
    return ok;
}

// Picks a list entry as the user does; false (and said) when the list has no such entry.
inline bool choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    if (index < 0) {
        QTextStream(stderr) << "no entry " << text << " to choose\n";
        return false;
    }
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    settle();
    return true;
}

}  // namespace varnek::shots
