/*
 * Holds one process-wide table that setResources replaces whole and the lookups read in place, so
 * before the first install they find nothing.
 */
#include "Resources.h"

#include <utility>

namespace qorvina::ui {
namespace {

ResourceTable &installed()
{
    static ResourceTable table;
    return table;
}

} // namespace

void setResources(ResourceTable table) { installed() = std::move(table); }

const DialogTemplate *findDialog(std::string_view name)
{
    // The first match wins; a null name is skipped because comparing it with a string_view would
    // be undefined.
    for (const DialogTemplate &t : installed().dialogs)
        if (t.name && name == t.name)
            return &t;
    return nullptr;
}

std::optional<QString> loadString(int id)
{
    for (const StringEntry &s : installed().strings)
        if (s.id == id && s.text)
            return QString::fromUtf8(s.text);
    return std::nullopt;
}

QIcon loadImage(std::string_view name)
{
    const auto &image = installed().image;
    // Calling an empty std::function would throw, hence the test.
    return image ? image(name) : QIcon();
}

} // namespace qorvina::ui
