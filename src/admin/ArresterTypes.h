#pragma once

#include <QString>
#include <QStringList>

namespace varnek {
class ProgramSettings;
}

namespace varnek::admin {

// The arrester types of the manufacturer data, read by opening the data briefly each time.
class ArresterTypes {
public:
    enum class Check { Known, Unknown, Unavailable };

    ArresterTypes(QString manufacturerFile, const ProgramSettings* settings)
        : file_(std::move(manufacturerFile)), settings_(settings) {}

    // Every type, in the data's order. Throws DbError when the data cannot be opened.
    QStringList list() const;
    // An empty text passes as Known. `message` gets the reason when the data cannot be opened.
    Check check(const QString& type, QString* message) const;

private:
    QString file_;
    const ProgramSettings* settings_;
};

}  // namespace varnek::admin
