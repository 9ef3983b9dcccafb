#include "SongFileDialog.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScreen>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace qorvina::shell {

QString songFileFilter()
{
    return QStringLiteral("Midi Files (*.MID);;Karaoke Files (*.kar);;"
                          "All MIDI Files (*.mid *.midi *.kar *.rmi);;"
                          "All tunes (*.mid *.midi *.kar *.rmi *.abc *.musicxml *.xml *.mxl *.txt *.tab);;"
                          "ABC tunes (*.abc);;MusicXML (*.musicxml *.xml *.mxl);;Harmonica tabs (*.txt *.tab);;"
                          "Set Lists (*.m3u *.m3u8)");
}

namespace {

/// The patterns of a filter's text: the words between its last parentheses.
QStringList patternsOf(const QString &filter)
{
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return {};
    return filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

QStringList songFilePatterns()
{
    // The first filter's text names only *.MID, as it always did, but it lets through every
    // kind the other filters name: a kind added to the list joins it, and a karaoke file or
    // a set list typed into the name field under it is opened like any song.
    QStringList patterns;
    for (const QString &filter : songFileFilter().split(QStringLiteral(";;")))
        for (const QString &pattern : patternsOf(filter))
            if (!patterns.contains(pattern, Qt::CaseInsensitive))
                patterns << pattern;
    return patterns;
}

QStringList songFilePatterns(const QString &filter)
{
    if (filter.isEmpty() || filter == songFileFilter().section(QStringLiteral(";;"), 0, 0))
        return songFilePatterns();
    const QStringList patterns = patternsOf(filter);
    return patterns.isEmpty() ? songFilePatterns() : patterns;
}

SongFileDialog::SongFileDialog(QWidget *owner) : QFileDialog(owner)
{
    setFileMode(QFileDialog::ExistingFiles);
    setNameFilter(songFileFilter());
    // Qt's own dialog: its matching ignores letter case, and it can be mended below.
    setOption(QFileDialog::DontUseNativeDialog);
    applyPatterns();
    // Choosing the filter again (or Qt re-reading it) puts back the patterns of its text.
    connect(this, &QFileDialog::filterSelected, this, [this] { applyPatterns(); });

    // Room for the name, size, type and date columns without scrolling sideways, within
    // the screen.
    QSize size(860, 520);
    if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        size = size.boundedTo(room);
    }
    resize(size.expandedTo(minimumSizeHint()));

    // The detail view's size, type and date columns take the width of what they show once a
    // folder is read (Qt's defaults cut the dates to "24 Dec...:27:48"); the name has the rest.
    auto *model = findChild<QFileSystemModel *>();
    auto *tree = findChild<QTreeView *>(QStringLiteral("treeView"));
    if (model && tree)
        connect(model, &QFileSystemModel::directoryLoaded, tree, [tree] {
            for (int column = 1; column < tree->header()->count(); ++column)
                tree->resizeColumnToContents(column);
        });
}

// The first filter's text names only *.MID; the model behind the views is told every pattern
// of the filter chosen.
void SongFileDialog::applyPatterns()
{
    if (auto *model = findChild<QFileSystemModel *>())
        model->setNameFilters(songFilePatterns(selectedNameFilter()));
}

QStringList SongFileDialog::filesSelectedInView() const
{
    QStringList files;
    for (const char *name : {"listView", "treeView"}) {
        const auto *view = findChild<QAbstractItemView *>(QLatin1String(name));
        if (!view || !view->isVisible() || !view->selectionModel())
            continue;
        const auto *model = qobject_cast<const QFileSystemModel *>(view->model());
        if (!model)
            continue;
        for (const QModelIndex &index : view->selectionModel()->selectedRows()) {
            const QFileInfo info(model->filePath(index));
            if (info.isFile())
                files << info.absoluteFilePath();
        }
        if (!files.isEmpty())
            break;
    }
    return files;
}

void SongFileDialog::accept()
{
    // Qt's dialog reads the files from the name field whenever it holds text. A folder typed
    // there can stay in it while the user picks several files in the list; Qt then only goes
    // into that folder again, empties the field and stays open, losing the choice. When the
    // field names a folder and files are selected, the selection is what was chosen.
    const auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QString typed = name ? name->text().trimmed() : QString();
    if (!typed.isEmpty() && !typed.startsWith(QLatin1Char('"'))) {
        const QFileInfo folder(QDir(directory()).absoluteFilePath(QDir::fromNativeSeparators(typed)));
        const QStringList picked = filesSelectedInView();
        if (folder.isDir() && !picked.isEmpty()) {
            chosen_ = picked;
            QDialog::accept();
            return;
        }
    }
    QFileDialog::accept();
    if (result() == QDialog::Accepted)
        chosen_ = selectedFiles();
}

QStringList SongFileDialog::choose(QWidget *owner, const QString &folder)
{
    SongFileDialog dialog(owner);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenFiles();
}

} // namespace qorvina::shell
