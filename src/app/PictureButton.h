#pragma once

#include <QIcon>
#include <QPushButton>

namespace varnek {

// A large button with its caption above its picture, as the start menu shows them. The caption
// stays the button's text, so tests and screen readers see it.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    PictureButton(const QString& caption, const QIcon& picture, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon picture_;
};

}  // namespace varnek
