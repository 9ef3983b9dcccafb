// The program's settings as the windows and features keep them: read and written while the
// application runs; a part of the window tested on its own (no application) reads each
// setting's default and keeps nothing.
#pragma once

#include "Settings.h"

namespace qorvina::shell {

/// Whether settings are read and kept: from the application's start to its end.
bool settingsKept();
void setSettingsKept(bool kept);

template <class Setting>
auto storedSetting(const Setting &setting)
{
    using Value = decltype(qorvina::settings::programSettings().get(setting));
    return settingsKept() ? qorvina::settings::programSettings().get(setting) : Value(setting.def);
}
template <class Setting, class Value>
bool storeSetting(const Setting &setting, const Value &value)
{
    return settingsKept() && qorvina::settings::programSettings().set(setting, value);
}

} // namespace qorvina::shell
