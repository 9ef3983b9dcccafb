/*
 * Maps picture names to SVG drawings compiled into the program, and hands the dialog kit its
 * templates, strings and icon lookup in a single call.
 */
#include "AppResources.h"

#include "Resources.h"

#include <QString>

namespace qorvina::res {
namespace {

struct IconFile {
    const char *name;
    const char *file;
};

// The pictures are the program's own SVG drawings, compiled in under :/qorvina/icons.
constexpr IconFile iconFiles[] = {
    {"TBPLAY", "play.svg"},         {"TBSTOP", "stop.svg"},     {"TBREW", "rewind.svg"},
    {"TBPREV", "previous.svg"},     {"TBEJECT", "playlist.svg"}, {"TBNEXT", "next.svg"},
    {"TBOPEN", "open.svg"},         {"TLAYOUT", "harplayout.svg"}, {"TSTATS", "statistics.svg"},
    {"TBRSTMID", "resetmidi.svg"},  {"HARPKEY", "harpkey.svg"}, {"QORVINA", "qorvina.svg"},
};

} // namespace

QIcon icon(std::string_view name)
{
    for (const IconFile &f : iconFiles)
        if (name == f.name)
            return QIcon(QStringLiteral(":/qorvina/icons/") + QString::fromLatin1(f.file));
    // An empty QIcon, so a misspelt name gives a missing picture and no error.
    return {};
}

QStringList iconNames()
{
    QStringList names;
    for (const IconFile &f : iconFiles)
        names << QString::fromLatin1(f.name);
    return names;
}

// Passes a function instead of finished icons: each call of it looks the name up and builds a new
// QIcon.
void install() { ui::setResources({dialogTemplates(), strings(), [](std::string_view n) { return icon(n); }}); }

} // namespace qorvina::res
