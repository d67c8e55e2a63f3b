// Wirescape icon art generator.
//
// Draws the device stencil icons and the application icon with QPainter and
// writes them as PNG files.  Usage:
//
//   icon_art <output-dir>
//
// The device icons land in <output-dir>/device_icons/ and the application
// icon in <output-dir>/icon.png.  Run with QT_QPA_PLATFORM=offscreen on a
// headless machine.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Each icon is a function that paints vector shapes through a QPainter, on a 256-unit grid for
// devices and a 512-unit grid for the application icon. main passes these functions to
// renderWithHalo, which paints them on a transparent layer, spreads the layer's alpha into a halo
// and puts the artwork on top; save then writes the result. Device icons are scaled down in
// between, the application icon is not. The drawing functions share no state except the painter,
// whose pen and brush the small helpers overwrite, so code that draws after a helper has to set
// its own again.
constexpr int kIconSize = 256;
// Devices are drawn at their icon's natural size: the saved icons are about the size of a
// device box, drawn on the large grid and scaled down smoothly.
constexpr int kDeviceIconOutputSize = 80;
constexpr int kAppIconSize = 512;

// Palette -------------------------------------------------------------------

const QColor kStroke(0x3a, 0x68, 0x9a);      // mid-tone steel blue outline
const QColor kFillTop(0xf8, 0xfb, 0xfe);     // light body fill (top)
const QColor kFillBottom(0xd3, 0xe1, 0xf0);  // light body fill (bottom)
const QColor kShade(0xb4, 0xc9, 0xe0);       // darker face of 3-D bodies
const QColor kHalo(0xf4, 0xf7, 0xfb);        // outline halo for dark themes

// The brick colours are used by the firewall alone, in place of the blue defaults of linePen and
// bodyBrush.
const QColor kBrickStroke(0xa8, 0x45, 0x2e);
const QColor kBrickTop(0xfb, 0xe4, 0xdc);
const QColor kBrickBottom(0xf0, 0xbd, 0xad);

const QColor kGreen(0x2f, 0xa8, 0x55);
const QColor kGreenDark(0x1f, 0x7a, 0x3c);
const QColor kGreenLight(0x5d, 0xcf, 0x7f);
// The greys belong to the power switch in its off state; the greens above also colour lit LEDs.
const QColor kGrey(0x7c, 0x84, 0x8d);
const QColor kGreyDark(0x5f, 0x66, 0x6e);
const QColor kGreyLight(0xdc, 0xdf, 0xe3);
const QColor kGreyMid(0xbd, 0xc2, 0xc8);

// Helpers -------------------------------------------------------------------

QPen linePen(qreal width, const QColor &color = kStroke)
{
    // A stroke is centred on its path, so half of it lies outside the shape: a 10-unit pen on an
    // edge at x = 18 covers 13 to 23. Round caps extend a line by half the width at both ends.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The gradient is fixed in painter coordinates, not relative to the shape, so r must be the bounds
// of what is filled next. Beyond r the end colours simply continue. Faces that should look shaded
// pass darker colours for top and bottom.
QBrush bodyBrush(const QRectF &r, const QColor &top = kFillTop,
                 const QColor &bottom = kFillBottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottom);
    return QBrush(g);
}

// Draws a line from |from| to |to| ending in a filled arrow head at |to|.
// |xf| maps the (flat) arrow geometry into place, which allows arrows lying
// on a tilted plane such as the top of a router cylinder.
void drawArrow(QPainter &p, QPointF from, QPointF to, qreal width, qreal head,
               const QColor &color = kStroke, const QTransform &xf = QTransform())
{
    const QLineF l(from, to);
    const qreal len = l.length();
    // A zero length has no direction, and the division below would fail on it.
    if (len <= 0.0)
        return;
    // u points along the arrow, n across it, and base is where the head begins. For the switch's
    // arrow from (46,92) to (208,92) with head 26, u is (1,0), n is (0,1) and base is (182,92).
    const QPointF u = (to - from) / len;
    const QPointF n(-u.y(), u.x());
    const QPointF base = to - u * head;

    // Only the points go through xf, not the pen, so a squashed arrow keeps an even stroke width.
    p.setPen(linePen(width, color));
    p.setBrush(Qt::NoBrush);
    // The shaft runs 30% into the head, to x = 189.8 in the example above, so there is no gap at
    // the joint and its round cap stays hidden inside the triangle.
    p.drawLine(xf.map(from), xf.map(base + u * (head * 0.3)));

    QPolygonF tri;
    // The tip lies slightly past the end point, by 0.15 of the width, and the back corners stand
    // 0.72 of the head length to either side. With width 9 and head 26 that is 1.35 and 18.72
    // units.
    tri << xf.map(to + u * (width * 0.15)) << xf.map(base + n * (head * 0.72))
        << xf.map(base - n * (head * 0.72));
    // The thin round-joined outline softens the triangle's corners.
    p.setPen(QPen(color, width * 0.45, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color);
    p.drawPolygon(tri);
}

// The main square stops notchH above the bottom of r, and a narrow tab in the middle reaches down
// to it. A 20 x 22 port has a body 17.16 high with a tab 8.4 wide and 4.84 high. Without a pen the
// shape stays exactly inside r.
void drawPort(QPainter &p, const QRectF &r, const QColor &color = kStroke)
{
    // RJ45 style socket: a square with a small latch notch at the bottom.
    QPainterPath path;
    const qreal notchW = r.width() * 0.42;
    const qreal notchH = r.height() * 0.22;
    const qreal cx = r.center().x();
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom() - notchH);
    path.lineTo(cx + notchW / 2, r.bottom() - notchH);
    path.lineTo(cx + notchW / 2, r.bottom());
    path.lineTo(cx - notchW / 2, r.bottom());
    path.lineTo(cx - notchW / 2, r.bottom() - notchH);
    path.lineTo(r.left(), r.bottom() - notchH);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

// Leaves the painter without a pen and with the LED's colour as brush, so callers must set both
// before the next outlined shape.
void drawLed(QPainter &p, QPointF c, qreal r, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(c, r, r);
}

// Adds a soft light halo around everything drawn by |draw| so the artwork
// stays readable on dark backgrounds while staying invisible on white ones.
QImage renderWithHalo(int size, qreal haloRadius, const QColor &haloColor,
                      const std::function<void(QPainter &)> &draw)
{
    QImage layer(size, size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the layer's pixels are
        // read below.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        draw(p);
    }

    // Grey-scale dilation of the alpha channel with a soft-edged disc.
    struct Tap { int dx, dy; float w; };
    // A tap is an offset within the disc and the weight the alpha found there contributes. The
    // list is built once and applied to all pixels.
    std::vector<Tap> taps;
    // At radius + 1 the weight has dropped to 0, so a square of this reach holds the entire disc.
    const int reach = int(std::ceil(haloRadius + 1.0));
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const double d = std::sqrt(double(dx * dx + dy * dy));
            // The weight is 1 up to radius - 1 and falls in a straight line to 0 at radius + 1.
            // With radius 6, a distance of 5 gives 1, 6 gives 0.5, and 7 gives 0 and is left out.
            double w = 1.0;
            if (d > haloRadius - 1.0)
                w = std::clamp((haloRadius + 1.0 - d) / 2.0, 0.0, 1.0);
            if (w > 0.0)
                taps.push_back({dx, dy, float(w)});
        }
    }

    // A separate float copy of the alpha, 0 to 1, keeps the inner loop below from unpacking pixels
    // again for each tap.
    std::vector<float> alpha(size_t(size) * size);
    for (int y = 0; y < size; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        for (int x = 0; x < size; ++x)
            alpha[size_t(y) * size + x] = qAlpha(line[x]) / 255.0f;
    }

    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const float haloAlpha = float(haloColor.alphaF());
    for (int y = 0; y < size; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size; ++x) {
            float m = 0.0f;
            for (const Tap &t : taps) {
                const int sx = x + t.dx;
                const int sy = y + t.dy;
                // Offsets beyond the border count as transparent, so artwork that touches the
                // border gets its halo cut off there.
                if (sx < 0 || sy < 0 || sx >= size || sy >= size)
                    continue;
                // The maximum is taken, not the sum, so overlapping taps cannot push the halo
                // above full strength.
                m = std::max(m, alpha[size_t(sy) * size + sx] * t.w);
                // Nothing can exceed 1, so pixels on or near solid artwork finish early.
                if (m >= 1.0f)
                    break;
            }
            // The format is premultiplied, so the colour channels must be multiplied by the alpha
            // too. With an opaque halo whose red is 244, m = 0.5 gives red 122 and alpha 128; the
            // added 0.5 rounds to the nearest value.
            const float a = m * haloAlpha;
            line[x] = qRgba(int(haloColor.red() * a + 0.5f), int(haloColor.green() * a + 0.5f),
                            int(haloColor.blue() * a + 0.5f), int(a * 255.0f + 0.5f));
        }
    }

    {
        // The artwork is painted over the halo, so the halo shows only where the artwork is
        // transparent or partly so.
        QPainter p(&out);
        p.drawImage(0, 0, layer);
    }
    return out.convertToFormat(QImage::Format_ARGB32);
}

// Device icons (256 x 256 design grid) --------------------------------------

void drawSwitch(QPainter &p)
{
    // The body is centred on x = 128, and its stroke ends at 13 and 243. That leaves 13 units on
    // either side, enough for the halo of radius 6.
    const QRectF body(18, 62, 220, 132);
    p.setPen(linePen(10));
    p.setBrush(bodyBrush(body));
    p.drawRoundedRect(body, 20, 20);

    // Two lanes of opposing arrows: the classic switching symbol.
    drawArrow(p, QPointF(46, 92), QPointF(208, 92), 9, 26);
    // The mirror image of the first lane about x = 128: 46 becomes 210 and 208 becomes 48.
    drawArrow(p, QPointF(210, 124), QPointF(48, 124), 9, 26);

    // Port row.
    const int ports = 6;
    const qreal pw = 20, gap = 9;
    // The row is centred from its total width: 6 * 20 + 5 * 9 = 165, so it starts at 45.5 and ends
    // at 210.5.
    const qreal total = ports * pw + (ports - 1) * gap;
    qreal x = 128 - total / 2;
    for (int i = 0; i < ports; ++i, x += pw + gap)
        drawPort(p, QRectF(x, 150, pw, 22));
}

void drawHub(QPainter &p)
{
    // Cables fanning out of the top of the hub.
    p.setPen(linePen(8));
    p.setBrush(Qt::NoBrush);
    const QPointF ends[] = {QPointF(44, 42), QPointF(128, 30), QPointF(212, 42)};
    // The cables start at y = 110, below the body's top edge at 104, so the body drawn later hides
    // their lower ends.
    const QPointF starts[] = {QPointF(84, 110), QPointF(128, 110), QPointF(172, 110)};
    for (int i = 0; i < 3; ++i)
        p.drawLine(starts[i], ends[i]);
    // The filled plugs come after the lines and cover their upper ends.
    for (const QPointF &e : ends) {
        p.setPen(linePen(8));
        p.setBrush(kFillTop);
        p.drawEllipse(e, 15, 15);
    }

    const QRectF body(14, 104, 228, 94);
    p.setPen(linePen(10));
    p.setBrush(bodyBrush(body));
    p.drawRoundedRect(body, 18, 18);

    // Activity LEDs and two rows of ports.
    const int ports = 8;
    const qreal pw = 18, gap = 7;
    // 8 * 18 + 7 * 7 = 193, so the row runs from 31.5 to 224.5.
    const qreal total = ports * pw + (ports - 1) * gap;
    qreal x = 128 - total / 2;
    for (int i = 0; i < ports; ++i, x += pw + gap) {
        // Ports 1, 4 and 7, counted from 0, get the green light.
        drawLed(p, QPointF(x + pw / 2, 128), 4.5, i % 3 == 1 ? kGreen : kStroke);
        drawPort(p, QRectF(x, 144, pw, 20));
    }
    // drawPort has switched the pen off, so without this the line would not appear.
    p.setPen(linePen(6));
    p.drawLine(QPointF(40, 180), QPointF(216, 180));
}

void drawRouterCylinder(QPainter &p, const QPointF &topCenter, qreal rx, qreal ry,
                        qreal height, qreal stroke)
{
    const QRectF top(topCenter.x() - rx, topCenter.y() - ry, 2 * rx, 2 * ry);
    const QRectF bottom = top.translated(0, height);

    // Outlines only the curved wall: down the left side, along the front of the lower rim, up the
    // right side and back along the front of the upper rim. Qt measures angles counter-clockwise
    // from three o'clock, so 180 plus 180 passes through the bottom, and 0 minus 180 does so in
    // reverse.
    QPainterPath side;
    side.moveTo(top.left(), topCenter.y());
    side.lineTo(bottom.left(), topCenter.y() + height);
    side.arcTo(bottom, 180, 180);
    side.lineTo(top.right(), topCenter.y());
    side.arcTo(top, 0, -180);
    side.closeSubpath();

    // The gradient runs from left to right, lightest at 45%, which makes the wall look round.
    QLinearGradient g(QPointF(top.left(), 0), QPointF(top.right(), 0));
    g.setColorAt(0.0, kFillBottom);
    g.setColorAt(0.45, kFillTop);
    g.setColorAt(1.0, kShade);
    p.setPen(linePen(stroke));
    p.setBrush(g);
    p.drawPath(side);

    // The pen is still the one set for the wall; the lid is drawn second so that its whole rim
    // shows.
    p.setBrush(bodyBrush(top, QColor(0xff, 0xff, 0xff), QColor(0xe6, 0xee, 0xf7)));
    p.drawEllipse(top);

    // Crossing arrows drawn on the flat top, squashed to look tilted.
    QTransform xf;
    // Arrows are laid out on a flat circle of radius rx about the origin. Points are scaled first
    // and then moved to topCenter, so the order of these two calls matters: scaling first would
    // squash the offset as well.
    xf.translate(topCenter.x(), topCenter.y());
    xf.scale(1.0, ry / rx);
    const qreal r = rx;
    const qreal w = stroke * 0.85;
    const qreal head = r * 0.30;
    // Both are about 0.707, which puts the arrows on the diagonals. For the router's rx of 108 and
    // ry of 50, the first tip is 61.1 right and 61.1 up on the flat circle, and 28.3 up after
    // squashing.
    const qreal c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    // Two arrows pointing out, two pointing in.
    drawArrow(p, QPointF(c * r * 0.16, -s * r * 0.16), QPointF(c * r * 0.80, -s * r * 0.80), w, head,
              kStroke, xf);
    drawArrow(p, QPointF(-c * r * 0.16, s * r * 0.16), QPointF(-c * r * 0.80, s * r * 0.80), w, head,
              kStroke, xf);
    // The inward arrows stop at 0.22 of the radius, so their heads do not meet in the centre.
    drawArrow(p, QPointF(-c * r * 0.84, -s * r * 0.84), QPointF(-c * r * 0.22, -s * r * 0.22), w, head,
              kStroke, xf);
    drawArrow(p, QPointF(c * r * 0.84, s * r * 0.84), QPointF(c * r * 0.22, s * r * 0.22), w, head,
              kStroke, xf);
}

void drawRouter(QPainter &p)
{
    // The shape spans x from 20 to 236 and y from 48 to 98 + 62 + 50 = 210, before half the stroke
    // is added.
    drawRouterCylinder(p, QPointF(128, 98), 108, 50, 62, 10);
}

// The same pattern as on the router's lid, but facing the viewer, so the transform only moves it.
// One diagonal points outwards to the full radius r, the other inwards, stopping at 0.2 of it.
void drawArrowCross(QPainter &p, const QPointF &c, qreal r, qreal w)
{
    QTransform xf;
    xf.translate(c.x(), c.y());
    const qreal k = std::cos(M_PI / 4);
    const qreal head = r * 0.36;
    drawArrow(p, QPointF(k * r * 0.14, -k * r * 0.14), QPointF(k * r, -k * r), w, head, kStroke, xf);
    drawArrow(p, QPointF(-k * r * 0.14, k * r * 0.14), QPointF(-k * r, k * r), w, head, kStroke, xf);
    drawArrow(p, QPointF(-k * r, -k * r), QPointF(-k * r * 0.2, -k * r * 0.2), w, head, kStroke, xf);
    drawArrow(p, QPointF(k * r, k * r), QPointF(k * r * 0.2, k * r * 0.2), w, head, kStroke, xf);
}

void drawMultilayerSwitch(QPainter &p)
{
    // The body sits lower than the plain switch's, which leaves room for the badge above. The
    // badge reaches down to y = 128, so the arrow lanes begin below it.
    const QRectF body(18, 94, 220, 134);
    p.setPen(linePen(10));
    p.setBrush(bodyBrush(body));
    p.drawRoundedRect(body, 20, 20);

    // Opposing switching arrows in the body.
    drawArrow(p, QPointF(44, 146), QPointF(210, 146), 8, 22);
    drawArrow(p, QPointF(212, 170), QPointF(46, 170), 8, 22);

    const int ports = 6;
    const qreal pw = 20, gap = 9;
    const qreal total = ports * pw + (ports - 1) * gap;
    qreal x = 128 - total / 2;
    for (int i = 0; i < ports; ++i, x += pw + gap)
        drawPort(p, QRectF(x, 186, pw, 22));

    // Routing badge sitting on top of the switch.
    const QPointF c(128, 72);
    const qreal r = 56;
    p.setPen(linePen(10));
    // The bright centre is shifted up and to the left, so the badge looks lit from that corner.
    QRadialGradient rg(c - QPointF(18, 18), r * 1.4);
    rg.setColorAt(0.0, QColor(0xff, 0xff, 0xff));
    rg.setColorAt(1.0, kFillBottom);
    p.setBrush(rg);
    p.drawEllipse(c, r, r);
    drawArrowCross(p, c, 40, 8);
}

void drawFirewall(QPainter &p)
{
    const QRectF wall(22, 38, 212, 180);
    p.setPen(linePen(10, kBrickStroke));
    p.setBrush(bodyBrush(wall, kBrickTop, kBrickBottom));
    p.drawRoundedRect(wall, 10, 10);

    const int rows = 5;
    const qreal rowH = wall.height() / rows;
    p.setPen(linePen(7, kBrickStroke));
    // Starts at 1 because the wall's own outline forms the top and bottom edges. With rows 36 high
    // the joints lie at y = 74, 110, 146 and 182.
    for (int i = 1; i < rows; ++i) {
        const qreal y = wall.top() + i * rowH;
        p.drawLine(QPointF(wall.left(), y), QPointF(wall.right(), y));
    }
    const qreal brickW = wall.width() / 3.0;
    for (int i = 0; i < rows; ++i) {
        const qreal y0 = wall.top() + i * rowH;
        const qreal y1 = y0 + rowH;
        // Alternate rows shift by half a brick. With bricks 70.67 wide, even rows have joints at x
        // = 92.67 and 163.33, odd rows at 57.33, 128 and 198.67.
        const qreal offset = (i % 2 == 0) ? brickW : brickW / 2;
        // In even rows the third joint would fall on the right edge at 234; the margin of 8
        // excludes it whatever the rounding.
        for (qreal x = wall.left() + offset; x < wall.right() - 8; x += brickW)
            p.drawLine(QPointF(x, y0), QPointF(x, y1));
    }
    // Redraw the outline on top so the mortar joins stay inside.
    p.setPen(linePen(10, kBrickStroke));
    // Without a brush the second pass adds the outline and leaves the bricks visible.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(wall, 10, 10);
}

QPainterPath cloudPath()
{
    auto circle = [](QPointF c, qreal r) {
        QPainterPath path;
        path.addEllipse(c, r, r);
        return path;
    };
    QPainterPath base;
    // A corner radius of 31 is half the height, so the ends are full semicircles.
    base.addRoundedRect(QRectF(26, 138, 208, 62), 31, 31);
    // The parts are merged into one outline, so the pen follows the outer edge and draws no arcs
    // inside the cloud.
    QPainterPath all = base.united(circle(QPointF(76, 146), 50))
                           .united(circle(QPointF(126, 108), 64))
                           .united(circle(QPointF(184, 136), 50));
    // The merged shape spans y from 44 to 200; moving it down by 6 centres it on 128.
    return all.simplified().translated(0, 6);
}

void drawCloud(QPainter &p)
{
    const QPainterPath path = cloudPath();
    p.setPen(linePen(10));
    p.setBrush(bodyBrush(path.boundingRect()));
    p.drawPath(path);
}

void drawAccessPoint(QPainter &p)
{
    // Radio waves.
    const QPointF c(128, 138);
    p.setBrush(Qt::NoBrush);
    // Arc angles are given in sixteenths of a degree: from 45 degrees, 90 degrees onwards, which
    // is the upper quarter of each circle.
    const qreal radii[] = {36, 68, 100};
    for (qreal r : radii) {
        p.setPen(linePen(10));
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kStroke);
    p.drawEllipse(c - QPointF(0, 4), 12, 12);

    // Device body.
    const QRectF body(30, 160, 196, 54);
    // The source dot above was filled without an outline, so the body needs the pen again.
    p.setPen(linePen(10));
    p.setBrush(bodyBrush(body));
    p.drawRoundedRect(body, 27, 27);
    drawLed(p, QPointF(96, 187), 6, kGreen);
    drawLed(p, QPointF(128, 187), 6, kStroke);
    drawLed(p, QPointF(160, 187), 6, kStroke);
}

void drawCamera(QPainter &p)
{
    // Wall plate and mounting arm.
    const QRectF plate(206, 118, 24, 96);
    p.setPen(linePen(8));
    p.setBrush(Qt::NoBrush);
    // The arm goes first: the plate covers its right end at x = 212, the joint covers its bend,
    // and the housing is painted over its top.
    p.drawPolyline(QPolygonF() << QPointF(150, 118) << QPointF(164, 166) << QPointF(212, 166));
    p.setPen(linePen(10));
    p.setBrush(bodyBrush(plate));
    p.drawRoundedRect(plate, 6, 6);
    p.setPen(linePen(8));
    p.setBrush(kFillTop);
    p.drawEllipse(QPointF(164, 166), 11, 11);

    // The housing is built around its own origin. The negative angle turns it counter-clockwise,
    // so the lens end on the left dips. restore() below puts the transform, pen and brush back.
    p.save();
    p.translate(118, 92);
    p.rotate(-20);

    // Sun shield over the housing.
    QPainterPath shield;
    shield.moveTo(-108, -36);
    shield.lineTo(74, -36);
    // Rounds the shield's upper rear corner; the curve bends towards (88, -36).
    shield.quadTo(88, -36, 88, -22);
    shield.lineTo(88, -16);
    shield.lineTo(-96, -16);
    shield.closeSubpath();

    const QRectF body(-92, -30, 172, 64);
    p.setPen(linePen(10));
    p.setBrush(bodyBrush(body));
    p.drawRoundedRect(body, 14, 14);
    // The gradient covers only the shield's height, and the shield goes over the housing to hide
    // its top edge.
    p.setBrush(bodyBrush(QRectF(-108, -36, 196, 20), QColor(0xff, 0xff, 0xff), kFillBottom));
    p.drawPath(shield);

    // Lens bezel at the front of the housing.
    const QRectF bezel(-112, -8, 26, 44);
    p.setBrush(bodyBrush(bezel, kShade, kFillBottom));
    p.drawRoundedRect(bezel, 6, 6);

    // Status LED and side ribs.
    drawLed(p, QPointF(56, 12), 6, QColor(0xd9, 0x3f, 0x3f));
    p.setPen(linePen(6));
    p.drawLine(QPointF(-60, 20), QPointF(20, 20));
    p.restore();
}

void drawNas(QPainter &p)
{
    const QRectF box(28, 34, 200, 186);
    p.setPen(linePen(10));
    p.setBrush(bodyBrush(box));
    p.drawRoundedRect(box, 16, 16);

    // Four vertical drive trays.
    const int bays = 4;
    const qreal bw = 36, gap = 10;
    // 4 * 36 + 3 * 10 = 174, so the trays run from x = 41 to 215.
    const qreal total = bays * bw + (bays - 1) * gap;
    qreal x = 128 - total / 2;
    for (int i = 0; i < bays; ++i, x += bw + gap) {
        const QRectF tray(x, 54, bw, 128);
        // Set on every pass, because the LED and the thinner vent lines change the pen and the
        // brush.
        p.setPen(linePen(7));
        p.setBrush(bodyBrush(tray, QColor(0xff, 0xff, 0xff), kShade));
        p.drawRoundedRect(tray, 6, 6);
        // The first three trays show green, the last one the plain stroke colour.
        drawLed(p, QPointF(tray.center().x(), 70), 5.5, i < 3 ? kGreen : kStroke);
        p.setPen(linePen(5));
        for (int k = 0; k < 3; ++k) {
            const qreal y = 140 + k * 12;
            p.drawLine(QPointF(tray.left() + 10, y), QPointF(tray.right() - 10, y));
        }
    }

    // Power button and status strip at the bottom.
    p.setPen(linePen(6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(54, 200), 7, 7);
    p.drawLine(QPointF(82, 200), QPointF(202, 200));
}

void drawServer(QPainter &p)
{
    // The rear edges are moved right by 34 and up by 20.4. With the front from 52 to 170 the whole
    // case spans 52 to 204, centred on 128.
    const qreal d = 34;  // depth offset of the 3-D side
    const QRectF front(52, 40 + 0, 118, 196);

    QPolygonF top;
    top << front.topLeft() << front.topLeft() + QPointF(d, -d * 0.6)
        << front.topRight() + QPointF(d, -d * 0.6) << front.topRight();
    // Uses the same moved corner as the top face, so the two faces share an edge without a gap.
    QPolygonF side;
    side << front.topRight() << front.topRight() + QPointF(d, -d * 0.6)
         << front.bottomRight() + QPointF(d, -d * 0.6) << front.bottomRight();

    p.setPen(linePen(10));
    p.setBrush(QColor(0xe4, 0xec, 0xf5));
    p.drawPolygon(top);
    p.setBrush(bodyBrush(side.boundingRect(), kFillBottom, kShade));
    p.drawPolygon(side);
    // The front comes last, so its outline lies over the edges it shares with the top and side.
    p.setBrush(bodyBrush(front));
    p.drawRect(front);

    // Drive bays.
    p.setPen(linePen(7));
    p.setBrush(QColor(0xff, 0xff, 0xff));
    for (int i = 0; i < 2; ++i) {
        const QRectF bay(front.left() + 16, front.top() + 18 + i * 30, front.width() - 32, 20);
        p.drawRoundedRect(bay, 3, 3);
        drawLed(p, QPointF(bay.right() - 12, bay.center().y()), 4, i == 0 ? kGreen : kStroke);
        // drawLed has cleared the pen and changed the brush, so both are put back for the second
        // bay.
        p.setPen(linePen(7));
        p.setBrush(QColor(0xff, 0xff, 0xff));
    }

    // Power button.
    const QPointF btn(front.center().x(), front.top() + 108);
    p.setPen(linePen(6));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 120 degrees and covers 300, ending at 60. This leaves a gap of 60 degrees
    // at the top, through which the short line passes.
    p.drawArc(QRectF(btn.x() - 12, btn.y() - 12, 24, 24), 120 * 16, 300 * 16);
    p.drawLine(btn - QPointF(0, 16), btn - QPointF(0, 3));

    // Ventilation slots.
    p.setPen(linePen(6));
    for (int i = 0; i < 4; ++i) {
        const qreal y = front.top() + 140 + i * 13;
        p.drawLine(QPointF(front.left() + 22, y), QPointF(front.right() - 22, y));
    }
}

void drawPc(QPainter &p)
{
    // Stand.
    QPolygonF neck;
    // The neck starts at y = 150, above the monitor's lower edge at 158, so the monitor drawn
    // later overlaps the joint.
    neck << QPointF(112, 150) << QPointF(144, 150) << QPointF(152, 184) << QPointF(104, 184);
    p.setPen(linePen(8));
    p.setBrush(bodyBrush(neck.boundingRect(), kFillBottom, kShade));
    p.drawPolygon(neck);
    const QRectF base(78, 180, 100, 12);
    p.setBrush(bodyBrush(base));
    p.drawRoundedRect(base, 6, 6);

    // Monitor.
    const QRectF monitor(24, 18, 208, 140);
    p.setPen(linePen(10));
    p.setBrush(bodyBrush(monitor));
    p.drawRoundedRect(monitor, 14, 14);
    // The lower margin is larger than the others and leaves a strip for the power LED. The screen
    // becomes 174 x 98, from (41,34) to (215,132).
    const QRectF screen = monitor.adjusted(17, 16, -17, -26);
    QLinearGradient sg(screen.topLeft(), screen.bottomRight());
    sg.setColorAt(0.0, QColor(0xd9, 0xea, 0xfb));
    sg.setColorAt(1.0, QColor(0x8f, 0xb9, 0xe6));
    p.setPen(linePen(6));
    p.setBrush(sg);
    p.drawRoundedRect(screen, 4, 4);
    // Screen glare.
    p.setPen(linePen(6, QColor(255, 255, 255, 200)));
    p.drawLine(screen.topLeft() + QPointF(20, 48), screen.topLeft() + QPointF(56, 14));
    p.drawLine(screen.topLeft() + QPointF(22, 74), screen.topLeft() + QPointF(80, 16));
    drawLed(p, QPointF(monitor.center().x(), monitor.bottom() - 12), 4, kGreen);

    // Keyboard.
    QPolygonF kb;
    kb << QPointF(46, 204) << QPointF(210, 204) << QPointF(226, 238) << QPointF(30, 238);
    p.setPen(linePen(8));
    p.setBrush(bodyBrush(kb.boundingRect()));
    p.drawPolygon(kb);
    p.setPen(linePen(4));
    p.drawLine(QPointF(50, 216), QPointF(206, 216));
    p.drawLine(QPointF(46, 227), QPointF(210, 227));
    // Seven key lines join equal fractions of the keyboard's edges, 164 wide at the top and 196 at
    // the bottom. At t = 0.5 both ends are at x = 128, so the middle line is upright and the
    // others fan out.
    for (int i = 1; i < 8; ++i) {
        const qreal t = i / 8.0;
        p.drawLine(QPointF(46 + t * 164, 206), QPointF(30 + t * 196, 236));
    }
}

void drawPowerGlyph(QPainter &p, const QPointF &c, qreal r, qreal w, const QColor &color)
{
    p.setPen(linePen(w, color));
    p.setBrush(Qt::NoBrush);
    // From 125 degrees over 290 the arc ends at 55, leaving a 70-degree gap at the top for the
    // line, which sticks out a quarter of the radius beyond the arc.
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 125 * 16, 290 * 16);
    p.drawLine(c - QPointF(0, r * 1.25), c - QPointF(0, r * 0.2));
}

void drawPsuSwitch(QPainter &p, bool on)
{
    const QRectF track(20, 78, 216, 100);
    // Half the height, so the track has semicircular ends and the knob can sit concentric with
    // either one.
    const qreal radius = track.height() / 2;
    const QColor stroke = on ? kGreenDark : kGreyDark;

    QLinearGradient tg(track.topLeft(), track.bottomLeft());
    if (on) {
        tg.setColorAt(0.0, kGreenLight);
        tg.setColorAt(1.0, kGreen);
    } else {
        tg.setColorAt(0.0, kGreyLight);
        tg.setColorAt(1.0, kGreyMid);
    }
    p.setPen(linePen(10, stroke));
    p.setBrush(tg);
    p.drawRoundedRect(track, radius, radius);

    // State marking on the free side of the track.
    if (on) {
        // The knob sits at x = 186 when on, so the bar goes to the left; when off, the knob is at
        // 70 and the ring goes to the right.
        p.setPen(linePen(10, QColor(0xff, 0xff, 0xff)));
        p.drawLine(QPointF(76, 108), QPointF(76, 148));
    } else {
        p.setPen(linePen(9, kGreyDark));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(180, 128), 19, 19);
    }

    // Knob.
    const QPointF knob(on ? track.right() - radius : track.left() + radius, track.center().y());
    // The knob's radius is 38. Of the 12 units to the track's edge, its stroke takes 4 and the
    // track's takes 5, which leaves 3 of track showing.
    const qreal kr = radius - 12;
    QRadialGradient kg(knob - QPointF(kr * 0.35, kr * 0.45), kr * 1.5);
    kg.setColorAt(0.0, QColor(0xff, 0xff, 0xff));
    kg.setColorAt(1.0, QColor(0xe3, 0xe7, 0xec));
    p.setPen(linePen(8, stroke));
    p.setBrush(kg);
    p.drawEllipse(knob, kr, kr);
    drawPowerGlyph(p, knob, kr * 0.48, 7, on ? kGreen : kGrey);
}

// Application icon (512 x 512) ----------------------------------------------

void drawAppIcon(QPainter &p)
{
    struct Node { QPointF pos; QColor color; };
    const Node nodes[] = {
        {QPointF(256, 96), QColor(0xe5, 0x48, 0x3b)},   // red
        {QPointF(410, 196), QColor(0xf2, 0x9a, 0x1d)},  // orange
        {QPointF(372, 398), QColor(0xf4, 0xc7, 0x1b)},  // yellow
        {QPointF(140, 398), QColor(0x2f, 0xb8, 0x5f)},  // green
        {QPointF(102, 196), QColor(0x2f, 0x8c, 0xd8)},  // blue
        {QPointF(256, 262), QColor(0x8e, 0x56, 0xc2)},  // purple (hub)
    };
    // Pairs of indices into nodes. The first five close the outer ring, the other five join node 5
    // to the ring nodes, so reordering nodes changes the picture.
    const int edges[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0},
                            {5, 0}, {5, 2}, {5, 3}, {5, 1}, {5, 4}};

    p.setPen(linePen(18, QColor(0x2b, 0x31, 0x3b)));
    // Links go first, so the circles cover their ends.
    for (const auto &e : edges)
        p.drawLine(nodes[e[0]].pos, nodes[e[1]].pos);

    for (const Node &n : nodes) {
        // The hub is recognised by its address, which works because n is a reference; a copy would
        // never match. Node 5 must stay the hub.
        const qreal r = (&n == &nodes[5]) ? 62 : 54;
        QRadialGradient g(n.pos - QPointF(r * 0.35, r * 0.4), r * 1.35);
        g.setColorAt(0.0, n.color.lighter(140));
        g.setColorAt(0.55, n.color);
        g.setColorAt(1.0, n.color.darker(125));
        p.setPen(QPen(n.color.darker(170), 10));
        p.setBrush(g);
        p.drawEllipse(n.pos, r, r);
        // Small glossy highlight.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 90));
        // The highlight keeps its proportions at both node sizes. For a radius of 54 it is 15.1 by
        // 10.8 and sits 17.3 left and 20.5 up.
        p.drawEllipse(n.pos - QPointF(r * 0.32, r * 0.38), r * 0.28, r * 0.2);
    }
}

// A failed write is reported and returned, not fatal, so main can go on with the remaining icons.
bool save(const QImage &img, const QString &path)
{
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "icon_art: failed to write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", qPrintable(path), img.width(), img.height());
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);

    // Without an argument the current directory is used.
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir root(outDir);
    // mkpath creates missing parents as well and succeeds if the directory exists, so this also
    // provides the place for icon.png.
    if (!root.mkpath(QStringLiteral("device_icons"))) {
        std::fprintf(stderr, "icon_art: cannot create %s/device_icons\n", qPrintable(outDir));
        return 1;
    }
    const QString iconDir = root.filePath(QStringLiteral("device_icons"));

    // The name becomes the file name, with ".png" added.
    struct Entry { const char *name; std::function<void(QPainter &)> draw; };
    const std::vector<Entry> icons = {
        {"ap", drawAccessPoint},
        {"camera", drawCamera},
        {"cloud", drawCloud},
        {"firewall", drawFirewall},
        {"hub", drawHub},
        {"multilayer-switch", drawMultilayerSwitch},
        {"nas", drawNas},
        {"pc", drawPc},
        {"psu_switch_off", [](QPainter &p) { drawPsuSwitch(p, false); }},
        {"psu_switch_on", [](QPainter &p) { drawPsuSwitch(p, true); }},
        {"router", drawRouter},
        {"server", drawServer},
        {"switch", drawSwitch},
    };

    bool ok = true;
    for (const Entry &e : icons) {
        // The halo is made on the large grid and shrinks with the artwork. At 80/256 a 10-unit
        // outline ends up about 3 pixels wide and the halo about 2.
        const QImage img = renderWithHalo(kIconSize, 6.0, kHalo, e.draw)
                               .scaled(kDeviceIconOutputSize, kDeviceIconOutputSize,
                                       Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // save is called whatever ok holds, so one failure does not stop the others and still
        // shows in the exit code.
        ok &= save(img, QDir(iconDir).filePath(QString::fromLatin1(e.name) + ".png"));
    }

    // The halo colour is translucent, so its alpha peaks at 170 rather than 255.
    const QImage appIcon = renderWithHalo(kAppIconSize, 7.0, QColor(255, 255, 255, 170), drawAppIcon);
    ok &= save(appIcon, root.filePath(QStringLiteral("icon.png")));

    return ok ? 0 : 1;
}
