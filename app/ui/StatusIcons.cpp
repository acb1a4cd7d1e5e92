/*
 * Paints the event list's status balls: Ball fills a transparent 16×16 pixmap with an antialiased
 * circle shaded by a radial gradient, and StatusIcon builds the four balls once, on its first
 * call, then returns them by status.
 */
#include "app/ui/StatusIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <array>

namespace tessaline {

namespace {

QIcon Ball(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient shade(QPointF(6, 5), 9);
    shade.setColorAt(0, colour.lighter(170));
    shade.setColorAt(1, colour.darker(130));
    painter.setBrush(shade);
    painter.setPen(QPen(colour.darker(170), 0.8));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return QIcon(pixmap);
}

}  // namespace

QIcon StatusIcon(int status) {
    static const std::array<QIcon, kStatusIconCount> icons = {
        Ball(QColor(40, 170, 40)), Ball(QColor(230, 200, 20)), Ball(QColor(210, 30, 30)), Ball(QColor(140, 140, 140))};
    // Negative statuses and 4 upward get a null QIcon.
    if (status < 0 || status >= kStatusIconCount) return {};
    return icons[static_cast<std::size_t>(status)];
}

}  // namespace tessaline
