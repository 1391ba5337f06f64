#pragma once

// The text of a PDF file through pdftotext (poppler-utils), header-only.

#include <QProcess>
#include <QString>
#include <QStringList>

// The pages' text as pdftotext -layout sets it (a table row stays on one
// line); empty when pdftotext fails.
inline QStringList PdfPages(const QString &Path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                  Path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(120000) || pdftotext.exitStatus() != QProcess::NormalExit || pdftotext.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}
