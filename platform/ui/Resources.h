// The program's resources as the kit sees them: dialog templates by name, strings by
// number and pictures by name. The program installs its tables once at start-up; the
// kit's windows and error boxes read them from here.
#pragma once

#include "Templates.h"

#include <QIcon>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace qorvina::ui {

struct ResourceTable {
    std::span<const DialogTemplate> dialogs;
    std::span<const StringEntry> strings;
    std::function<QIcon(std::string_view name)> image; ///< null picture for an unknown name
};

/// Installs the resources (copied); an empty table removes them.
void setResources(ResourceTable table);

/// The dialog template of this name (case-sensitive), or null.
const DialogTemplate *findDialog(std::string_view name);
/// The string of this number, or nothing when the table has no such string.
std::optional<QString> loadString(int id);
/// The picture of this name; a null icon when there is none.
QIcon loadImage(std::string_view name);

} // namespace qorvina::ui
