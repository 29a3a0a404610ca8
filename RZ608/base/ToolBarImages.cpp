/*
 * Draws each tool-bar button's image with QPainter into a transparent 16 x 15 pixmap. ToolBarImage
 * picks one drawing routine per command id and falls back to an outlined square for any other id.
 * Small shared helpers (Page, TextLines, Arrow, DrawLetterT) build the pages, text rules, arrows
 * and letters. Each routine sets its own pen and brush before drawing, so no image depends on what
 * the one before left in the painter. FaceTypeMark paints the face-list mark the same way.
 */
#include "base/ToolBarImages.h"

#include "base/CommandIds.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygon>

namespace {

// Every image is drawn in this box, so coordinates run x 0 to 15 and y 0 to 14.
constexpr int kWidth = 16;
constexpr int kHeight = 15;

// The palette the routines share; a colour that one image needs alone is written inline.
const QColor kInk(0x20, 0x20, 0x20);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kFolder(0xE8, 0xC0, 0x40);
const QColor kBlue(0x20, 0x50, 0xB0);
const QColor kGreen(0x20, 0x90, 0x30);
const QColor kRed(0xD0, 0x20, 0x20);
const QColor kGrey(0xA0, 0xA0, 0xA0);

// A page whose top-right corner is cut off by 4 pixels, with two lines drawing the fold; for
// Page(p, 3, 1, 10, 13) the cut runs from (9, 1) to (13, 5).
void Page(QPainter& p, int x, int y, int w, int h)
{
    const QPolygon outline(
        {QPoint(x, y), QPoint(x + w - 4, y), QPoint(x + w, y + 4), QPoint(x + w, y + h), QPoint(x, y + h)});
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawPolygon(outline);
    p.drawLine(x + w - 4, y, x + w - 4, y + 4);
    p.drawLine(x + w - 4, y + 4, x + w, y + 4);
}

// Grey rules two pixels apart from y down; with y 6 and 4 lines they fall at 6, 8, 10 and 12. Only
// the pen is set, so the caller's brush stays.
void TextLines(QPainter& p, int x, int y, int w, int lines)
{
    p.setPen(kGrey);
    for (int i = 0; i < lines; ++i)
        p.drawLine(x, y + 2 * i, x + w, y + 2 * i);
}

void DrawNew(QPainter& p)
{
    Page(p, 3, 1, 10, 13);
}

// The folder's back is drawn first and the lighter front flap after it, so the flap covers the
// back's lower half.
void DrawOpen(QPainter& p)
{
    p.setPen(kInk);
    p.setBrush(kFolder);
    p.drawPolygon(
        QPolygon({QPoint(1, 3), QPoint(5, 3), QPoint(7, 5), QPoint(13, 5), QPoint(13, 13), QPoint(1, 13)}));
    // lighter(120) gives the same hue 20 percent brighter.
    p.setBrush(kFolder.lighter(120));
    p.drawPolygon(QPolygon({QPoint(1, 13), QPoint(4, 7), QPoint(15, 7), QPoint(13, 13)}));
}

void DrawSave(QPainter& p)
{
    p.setPen(kInk);
    p.setBrush(kBlue);
    p.drawRect(1, 1, 13, 12);
    p.setBrush(kPaper);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(kGrey);
    p.drawRect(4, 9, 7, 4);
}

// The paper is drawn first and ends at y 7, where the printer body starts and covers its lower
// edge; the tray goes on last, over the body.
void DrawPrint(QPainter& p)
{
    Page(p, 4, 1, 8, 6);
    p.setPen(kInk);
    p.setBrush(kGrey);
    p.drawRect(1, 7, 14, 5);
    p.setBrush(kPaper);
    p.drawRect(4, 10, 8, 4);
}

void DrawPreview(QPainter& p)
{
    Page(p, 1, 1, 10, 13);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(9, 8), 3, 3);
    p.drawLine(QPointF(11, 10), QPointF(14.5, 13.5));
}

// Called with antialiasing on, so the rings of radius 2.2 come out round; NoBrush keeps them
// hollow.
void DrawCut(QPainter& p)
{
    p.setPen(kInk);
    p.drawLine(4, 1, 10, 9);
    p.drawLine(11, 1, 5, 9);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBlue, 1.5));
    p.drawEllipse(QPointF(4, 11), 2.2, 2.2);
    p.drawEllipse(QPointF(11, 11), 2.2, 2.2);
}

void DrawCopy(QPainter& p)
{
    Page(p, 1, 1, 8, 9);
    // The second page is drawn after the first, so it lies over the first page's lower right.
    Page(p, 6, 5, 8, 9);
}

void DrawPaste(QPainter& p)
{
    p.setPen(kInk);
    p.setBrush(kFolder);
    p.drawRect(1, 2, 10, 12);
    p.setBrush(kGrey);
    p.drawRect(4, 1, 4, 3);
    // The board, then its clip, then the page on top.
    Page(p, 7, 6, 7, 8);
}

// The shaft is a cubic curve drawn with NoBrush, so the path's area is not filled, and the head is
// a triangle drawn with NoPen. The right arrow mirrors the left one at x' = 15 - x: its start (2,
// 12) mirrors (13, 12) and its tip (14, 6) mirrors (1, 6).
void Arrow(QPainter& p, bool left)
{
    QPainterPath path;
    if (left) {
        path.moveTo(13, 12);
        path.cubicTo(13, 4, 8, 3, 4, 6);
    } else {
        path.moveTo(2, 12);
        path.cubicTo(2, 4, 7, 3, 11, 6);
    }
    p.setPen(QPen(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    if (left)
        p.drawPolygon(QPolygon({QPoint(1, 6), QPoint(6, 2), QPoint(6, 10)}));
    else
        p.drawPolygon(QPolygon({QPoint(14, 6), QPoint(9, 2), QPoint(9, 10)}));
}

void DrawCalculator(QPainter& p)
{
    p.setPen(kInk);
    p.setBrush(QColor(0x40, 0x40, 0x48));
    p.drawRoundedRect(3, 0, 10, 14, 1, 1);
    p.setBrush(QColor(0xC6, 0xD3, 0xB8));
    p.drawRect(4, 1, 8, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    // A 3 x 3 grid of single pixels, two pixels apart: with NoPen a 1 x 1 rectangle fills one
    // pixel, so the keys land at x 5, 7, 9 and y 7, 9, 11.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            p.drawRect(5 + 2 * col, 7 + 2 * row, 1, 1);
    }
}

void DrawEditor(QPainter& p)
{
    Page(p, 1, 1, 10, 13);
    TextLines(p, 3, 6, 5, 4);
    p.setPen(QPen(kFolder.darker(130), 2));
    p.drawLine(8, 11, 14, 3);
    p.setPen(kInk);
    // The nib's point is drawn last, so it sits at the pen's lower end over the page.
    p.drawPoint(7, 12);
}

void DrawPlay(QPainter& p, bool step)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygon({QPoint(3, 2), QPoint(11, 7), QPoint(3, 12)}));
    // The step variant adds a bar right of the triangle's tip.
    if (step)
        p.drawRect(12, 2, 2, 11);
}

void DrawStop(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(3, 3, 9, 9);
}

void DrawPause(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(3, 2, 3, 11);
    p.drawRect(9, 2, 3, 11);
}

void DrawRecord(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPoint(7, 7), 5, 5);
}

// A record page with a green plus (Add) or a red cross (Delete) at its corner.
void DrawRecordPage(QPainter& p, bool add)
{
    // The rules fall at y 5, 7, 9 and 11. The plus is centred on (12, 10); the cross spans x 9 to
    // 14 and y 8 to 13.
    Page(p, 1, 1, 9, 12);
    TextLines(p, 3, 5, 5, 4);
    p.setPen(QPen(add ? kGreen : kRed, 2));
    if (add) {
        p.drawLine(12, 7, 12, 13);
        p.drawLine(9, 10, 15, 10);
    } else {
        p.drawLine(9, 8, 14, 13);
        p.drawLine(14, 8, 9, 13);
    }
}

// The pause bars behind a text caret.
void DrawInsertPause(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(6, 3, 3, 9);
    p.drawRect(11, 3, 3, 9);
    // The caret is an I-beam: a stem at x 2 from y 1 to 13, with bars one pixel to each side at
    // both ends.
    p.setPen(kInk);
    p.drawLine(2, 1, 2, 13);
    p.drawLine(1, 1, 3, 1);
    p.drawLine(1, 13, 3, 13);
}

// Two overlapping letters T, the second offset down and right.
void DrawLetterT(QPainter& p, int x, int y, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // A bar 7 wide and 2 high, with a stem 3 wide beneath its middle (x + 2 to x + 4) reaching
    // down to y + 8.
    p.drawRect(x, y, 7, 2);
    p.drawRect(x + 2, y + 2, 3, 7);
}

// A small screen with a few dark dots on it.
void DrawCaptureScreen(QPainter& p)
{
    p.setPen(kInk);
    p.setBrush(QColor(0xC6, 0xD3, 0xB8));
    p.drawRect(1, 3, 13, 8);
    p.setPen(kInk);
    for (const QPoint dot :
         {QPoint(3, 5), QPoint(4, 5), QPoint(6, 5), QPoint(3, 8), QPoint(5, 8), QPoint(6, 8)})
        p.drawPoint(dot);
    p.drawLine(5, 12, 10, 12);
}

// The same screen inside a frame line.
void DrawOuterFrame(QPainter& p)
{
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawRect(0, 1, 15, 12);
    p.setBrush(QColor(0xC6, 0xD3, 0xB8));
    p.drawRect(3, 4, 9, 6);
}

} // namespace

// The grey T at (1, 2) is painted first and the dark one at (6, 5) after, so the dark one lies on
// top where they overlap.
QPixmap FaceTypeMark()
{
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    DrawLetterT(p, 1, 2, kGrey);
    DrawLetterT(p, 6, 5, kInk);
    // The painter ends before the return copies the pixmap, so all drawing is finished in the
    // copy.
    p.end();
    return pixmap;
}

QIcon ToolBarImage(uint32_t commandId)
{
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Antialiasing is off by default, so lines and rectangles land on whole pixels; only the
    // curved images (cut, undo, redo, record) turn it on.
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (commandId) {
    case Cmd::FileNew:
        DrawNew(p);
        break;
    case Cmd::FileOpen:
        DrawOpen(p);
        break;
    case Cmd::FileSave:
        DrawSave(p);
        break;
    case Cmd::FilePrint:
        DrawPrint(p);
        break;
    case Cmd::FilePrintPreview:
        DrawPreview(p);
        break;
    case Cmd::EditCut:
        p.setRenderHint(QPainter::Antialiasing, true);
        DrawCut(p);
        break;
    case Cmd::EditCopy:
        DrawCopy(p);
        break;
    case Cmd::EditPaste:
        DrawPaste(p);
        break;
    case Cmd::EditUndo:
        p.setRenderHint(QPainter::Antialiasing, true);
        Arrow(p, true);
        break;
    case Cmd::EditRedo:
        p.setRenderHint(QPainter::Antialiasing, true);
        Arrow(p, false);
        break;
    case Cmd::Emulator:
        DrawCalculator(p);
        break;
    case Cmd::Editor:
        DrawEditor(p);
        break;
    case Cmd::AutoPlay:
        DrawPlay(p, false);
        break;
    case Cmd::StepPlay:
        DrawPlay(p, true);
        break;
    case Cmd::Stop:
        DrawStop(p);
        break;
    case Cmd::Pause:
        DrawPause(p);
        break;
    case Cmd::Record:
        p.setRenderHint(QPainter::Antialiasing, true);
        DrawRecord(p);
        break;
    case Cmd::KeyLogAdd:
        DrawRecordPage(p, true);
        break;
    case Cmd::KeyLogDelete:
        DrawRecordPage(p, false);
        break;
    case Cmd::InsertPause:
        DrawInsertPause(p);
        break;
    case Cmd::CaptureScreen:
        DrawCaptureScreen(p);
        break;
    case Cmd::CaptureOuterFrame:
        DrawOuterFrame(p);
        break;
    default:
        // Any other command id still gets an image: an outlined square at (2, 2).
        p.setPen(kInk);
        p.drawRect(2, 2, 11, 10);
        break;
    }
    p.end();
    return QIcon(pixmap);
}
