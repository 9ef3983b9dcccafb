// The tab sheet painted with Qt GUI, as a PDF document or page images, for File > Export
// Tab..., Print... and `qorvina --export OUT.pdf|OUT.png`.
#include "ExportCommand.h"

#include "SheetPainter.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace qorvina::shell {
namespace {

// The offscreen platform's remark about a missing runtime folder means nothing to a command
// that only paints into files.
void quietRuntimeRemarks(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

// Painting text needs a GUI application; the offscreen platform needs no display.
std::unique_ptr<QGuiApplication> guiForPainting()
{
    if (QCoreApplication::instance())
        return nullptr;
    qInstallMessageHandler(quietRuntimeRemarks);
    static int argc = 3;
    static char name[] = "qorvina", option[] = "-platform", platform[] = "offscreen";
    static char *argv[] = {name, option, platform, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

std::vector<sheet::OutputFile> paintSheet(sheet::SheetLayout &layout, const std::string &title,
                                          const std::string &path, SheetFormat format,
                                          std::string &problem)
{
    problem.clear();
    auto app = guiForPainting();
    const QPageSize paper = sheet::defaultPageSize();
    std::vector<sheet::OutputFile> files;
    if (format == SheetFormat::Pdf) {
        const QByteArray pdf = sheet::sheetPdf(layout, paper, QString::fromStdString(title));
        files.push_back({path, pdf.toStdString()});
    } else {
        const std::vector<QByteArray> pages = sheet::sheetPngs(layout, paper, 150);
        const std::vector<std::string> paths = sheet::pagePaths(path, static_cast<int>(pages.size()));
        for (std::size_t i = 0; i < pages.size(); ++i)
            files.push_back({paths[i], pages[i].toStdString()});
    }
    return files;
}

} // namespace qorvina::shell
