#pragma once

#include "base/DataPaths.h"
#include "base/Prompter.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QWidget;

namespace varnek {

class ProgramSettings;

// Opens one function window modally with `owner` as its owner and destroys it when it closes.
using WindowOpener = std::function<void(QWidget* owner)>;

// The function windows the start and data-transfer menus can open. A window that is not built
// into this program stays empty, and its button is disabled.
struct WindowFactories {
    WindowOpener arrester;
    WindowOpener setup;
    WindowOpener receive;
    WindowOpener surge;
    WindowOpener leakage;
};

// What every window is given instead of reaching for globals: where data lives, the settings,
// how to ask the user, how to open help and documents, and the other windows.
struct AppContext {
    DataPaths paths;
    ProgramSettings* settings = nullptr;
    // Asks the user something on behalf of `parent`.
    std::function<std::unique_ptr<Prompter>(QWidget* parent)> makePrompter;
    // Opens the help topic with this context number.
    std::function<void(QWidget* parent, int context)> openHelp;
    // Opens a document with the desktop's default program; why that failed, empty when it opened.
    std::function<QString(const QString& path)> openDocument;
    WindowFactories windows;
    // The notices given in this run of the program, by name, so each is given once.
    std::shared_ptr<QSet<QString>> toldOnce = std::make_shared<QSet<QString>>();
};

}  // namespace varnek
