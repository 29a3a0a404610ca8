// The manuals and the licence in the program folder: what a reader finds in them.
#include "RtfReader.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The program folder comes from the build-defined RZ_PROGRAM_DIR, with a slash added so file names
// can be appended.
const QString kProgram = QStringLiteral(RZ_PROGRAM_DIR "/");

// Runs of blanks and line ends as one blank, so that wrapped lines still match.
QString Simplified(const QString& text)
{
    return text.simplified();
}

QString PdfText(const QString& path)
{
    // pdftotext writes the text to standard output ("-" as the output file); on a timeout after 60
    // seconds or a non-zero exit the result is empty, which the caller asserts against.
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // Ligatures ("ﬁ", "ﬃ") read as their letters.
    return Simplified(
        QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC));
}

TEST(Manual, EachPdfHoldsItsChaptersAndMenus)
{
    // The test is skipped rather than failed when the tool is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is missing (poppler-utils)";
    // For each manual, the chapter titles and menu names that its text must contain, in the
    // manual's own language.
    const struct {
        const char* file;
        QStringList expected;
    } manuals[] = {
        {"Tavrin.pdf",
         {"1. Starting", "2. The calculator window", "3. Key logs", "4. Pictures",
          "5. Clipboard and spreadsheets", "6. Options", "7. Files and settings on Linux",
          "8. French interface", "9. Messages", "File", "Edit", "View", "KeyLog", "Window", "Tools", "Help"}},
        {"Tavrin-fr.pdf",
         {"1. Démarrage", "2. La fenêtre de la calculatrice", "3. Journaux de touches", "4. Images",
          "5. Presse-papiers et tableurs", "6. Options", "7. Fichiers et réglages sous Linux",
          "8. Interface en français", "9. Messages", "Fichier", "Édition", "Affichage", "Journal de touches",
          "Fenêtre", "Outils", "Aide"}},
    };
    for (const auto& manual : manuals) {
        const QString text = PdfText(kProgram + manual.file);
        ASSERT_FALSE(text.isEmpty()) << manual.file;
        for (const QString& expected : manual.expected)
            EXPECT_TRUE(text.contains(expected)) << manual.file << ": " << expected.toStdString();
        // Numbered pages.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b2\\b")))) << manual.file;
    }
}

TEST(Licence, TheRtfHoldsTheTermsAndTheThirdParties)
{
    // The licence is read through the program's own RTF reader, with an empty second argument.
    QFile rtf(kProgram + "license.rtf");
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    const RtfReadResult read = ReadRtf(rtf.readAll(), {});
    ASSERT_TRUE(read.ok);
    // Blanks are collapsed on both sides, so the RTF's own line breaks do not stop a paragraph
    // from matching.
    const QString text = Simplified(read.content.PlainText());

    QFile licence(QStringLiteral(RZ_SOURCE_DIR "/LICENSE"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    // The LICENSE file is split into paragraphs at blank lines, and each paragraph must appear in
    // the RTF.
    for (const QString& paragraph : QString::fromUtf8(licence.readAll()).split(QStringLiteral("\n\n")))
        EXPECT_TRUE(text.contains(Simplified(paragraph))) << paragraph.toStdString();
    // The third-party notices: the Qt and LGPL terms, the JPEG library notice, the font and the
    // MIT licence text.
    for (const char* name : {"Qt", "LGPL-3.0", "dynamically linked",
                             "This software is based in part on the work of the Independent JPEG Group.",
                             "DejaVu", "Licence MIT"})
        EXPECT_TRUE(text.contains(QLatin1String(name))) << name;
}

} // namespace
