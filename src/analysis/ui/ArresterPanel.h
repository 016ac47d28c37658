#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace varnek::db {
struct ArresterRecord;
}

namespace varnek::analysis {

class ArresterChooser;

// The top of the leakage current and surge windows: the station, location and phase lists that
// narrow each other, the three read-only boxes of the chosen arrester and the logo. The window
// answers the signals; the panel only shows what it is given.
class ArresterPanel : public QWidget {
    Q_OBJECT
public:
    explicit ArresterPanel(QWidget* parent);

    QComboBox* ComboBox1 = nullptr;  // station
    QComboBox* ComboBox2 = nullptr;  // location
    QComboBox* ComboBox3 = nullptr;  // phase
    QLineEdit* txtType = nullptr;
    QLineEdit* txtArresterSerial = nullptr;          // the arrester's STAPOSPHA
    QLineEdit* txtArresterIdentification = nullptr;  // the arrester's A_ID

    // Refills the lists named in `changes` (ArresterChooser::Change) from the chooser; nothing is
    // chosen in a refilled list.
    void showLists(const ArresterChooser& chooser, int changes);
    void showArrester(const db::ArresterRecord& arrester);

signals:
    // The station list got the input focus from the user or the program (not back from its own
    // drop-down or from the window becoming active again).
    void stationEntered();
    void stationChosen(const QString& station);
    void locationChosen(const QString& location);
    void phaseChosen(const QString& phase);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace varnek::analysis
