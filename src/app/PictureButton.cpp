/*
 * Paints a push button itself: the style draws the bare button, then the caption goes in a strip
 * at the top and the picture in the largest centred square below it.
 */
#include "app/PictureButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace varnek {

PictureButton::PictureButton(const QString& caption, const QIcon& picture, QWidget* parent)
    : QPushButton(caption, parent), picture_(picture) {}

void PictureButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are cleared in the style option only, so the style draws neither while the
    // button keeps its text.
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, option);

    const QRect inner = rect().adjusted(6, 6, -6, -6);
    const int captionHeight = fontMetrics().height() + 8;
    QRect captionRect(inner.left(), inner.top(), inner.width(), captionHeight);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(captionRect, Qt::AlignCenter, text());

    const QRect pictureArea = inner.adjusted(0, captionHeight, 0, 0);
    // For a 120x140 button, inner is 108x128; below the caption strip, the picture's side is the
    // smaller of the remaining width and height.
    const int side = qMin(pictureArea.width(), pictureArea.height());
    const QRect pictureRect(pictureArea.center().x() - side / 2, pictureArea.center().y() - side / 2, side, side);
    picture_.paint(&p, pictureRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

}  // namespace varnek
