// Typesets a manual written in Markdown as an A4 PDF with page numbers.
//
// make_manual <manual.md> <out.pdf> <title>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: make_manual <manual.md> <out.pdf> <title>\n");
        return 2;
    }
    QFile source(arguments[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_manual: cannot read %s\n", qUtf8Printable(arguments[1]));
        return 1;
    }
    QTextDocument document;
    document.setMarkdown(QString::fromUtf8(source.readAll()));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    document.setDefaultFont(font);

    QPdfWriter writer(arguments[2]);
    writer.setTitle(arguments[3]);
    writer.setCreator(QStringLiteral("Tavrin"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    // A document without a page size of its own is broken into pages with a margin and
    // the page number at the foot of each.
    document.print(&writer);
    return QFile::exists(arguments[2]) ? 0 : 1;
}
