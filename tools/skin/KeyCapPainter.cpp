#include "KeyCapPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

QColor Greyed(const QColor& color)
{
    const int grey = qGray(color.rgb());
    const int washed = (grey + 2 * 0x9A) / 3;
    return QColor(washed, washed, washed);
}

QColor Darker(const QColor& color, int percent)
{
    return color.darker(percent);
}

// The label as a filled outline, scaled to fit the cap: outlines do not depend on the
// rasteriser's hinting, so every build draws the same pixels.
void DrawLabel(QPainter& painter, const QRectF& face, const QString& label, const QColor& color)
{
    if (label.isEmpty())
        return;
    const bool longLabel = label.size() > 3;
    const double maxWidth = face.width() * (longLabel ? 0.86 : 0.74);
    const double maxHeight = face.height() * 0.62;
    const QPainterPath path = SkinStyle::LabelPath(label);
    const QRectF bounds = path.boundingRect();
    if (bounds.isEmpty())
        return;
    // Sized by the font's capital height, so short and long labels sit on one baseline.
    const double capHeight = SkinStyle::kLabelPathSize * 0.73;
    double factor = std::min(maxHeight / capHeight, maxWidth / bounds.width());
    QTransform transform;
    transform.translate(face.center().x() - bounds.center().x() * factor,
                        face.center().y() + capHeight * factor / 2);
    transform.scale(factor, factor);
    painter.fillPath(transform.map(path), color);
}

} // namespace

QImage PaintKeyCap(const QImage& backgroundPatch, const KeyCapDesign& cap, CapLook look)
{
    QImage image = backgroundPatch.convertToFormat(QImage::Format_RGB32);
    const double w = image.width();
    const double h = image.height();
    const double s = cap.scale;

    SkinStyle::FamilyColors colors = SkinStyle::ColorsOf(cap.family);
    if (look == CapLook::Disabled) {
        colors.top = Greyed(colors.top);
        colors.bottom = Greyed(colors.bottom);
        colors.label = QColor(0x6E, 0x6E, 0x6E);
    } else if (look == CapLook::Down) {
        colors.top = Darker(colors.top, 118);
        colors.bottom = Darker(colors.bottom, 112);
    }

    // The cap stands on a skirt (its side, seen below the face); pressed, it sinks into
    // the skirt by one pixel per size step.
    const double side = std::max(0.6, std::min(0.08 * w, 0.06 * h));
    const double depth = std::max(1.0, 1.5 * s);
    const double sink = look == CapLook::Down ? std::min(depth, double(cap.sizeIndex + 1)) : 0.0;
    const QRectF body(side, std::max(0.5, 0.35 * s), w - 2 * side, h - std::max(0.5, 0.35 * s) - side * 0.6);
    const double radius = std::max(1.0, 0.22 * std::min(body.width(), body.height()));
    const QRectF face(body.left(), body.top() + sink, body.width(), body.height() - depth);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Soft shadow on the key pad, tighter when pressed.
    const int shadowSteps = 3;
    for (int i = shadowSteps; i >= 1; --i) {
        const double spread = (look == CapLook::Down ? 0.3 : 0.6) * i * std::max(0.5, s * 0.5);
        QPainterPath shadow;
        shadow.addRoundedRect(body.adjusted(-spread * 0.5, spread * 0.4, spread * 0.5, spread),
                              radius + spread, radius + spread);
        painter.fillPath(shadow, QColor(0, 0, 0, 34));
    }

    // Skirt.
    QPainterPath skirt;
    skirt.addRoundedRect(body, radius, radius);
    painter.fillPath(skirt, Darker(colors.bottom, 160));

    // Face with its gradient.
    QPainterPath capPath;
    capPath.addRoundedRect(face, radius, radius);
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0, colors.top);
    gradient.setColorAt(1, colors.bottom);
    painter.fillPath(capPath, gradient);

    // Bevel: light along the upper edge, shade along the lower.
    const double bevel = std::max(0.6, 0.45 * s);
    QLinearGradient highlight(face.topLeft(), face.bottomLeft());
    highlight.setColorAt(0, QColor(255, 255, 255, look == CapLook::Down ? 70 : 150));
    highlight.setColorAt(0.45, QColor(255, 255, 255, 0));
    highlight.setColorAt(1, QColor(0, 0, 0, 70));
    painter.strokePath(capPath, QPen(QBrush(highlight), bevel));

    DrawLabel(painter, face, cap.label, colors.label);

    if (look == CapLook::Focus) {
        // The next key of a playback: a bright ring with a soft glow around the cap.
        const double ring = std::max(1.0, 0.7 * s);
        QPainterPath ringPath;
        const QRectF around = body.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2);
        ringPath.addRoundedRect(around, radius, radius);
        painter.strokePath(ringPath, QPen(QColor(SkinStyle::kFocusRing.red(), SkinStyle::kFocusRing.green(),
                                                 SkinStyle::kFocusRing.blue(), 90),
                                          ring * 2.2));
        painter.strokePath(ringPath, QPen(SkinStyle::kFocusRing, ring));
    }
    painter.end();
    return image;
}
