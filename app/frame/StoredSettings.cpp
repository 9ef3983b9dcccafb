/*
 * Holds one flag, false until setSettingsKept changes it.
 */
#include "StoredSettings.h"

namespace qorvina::shell {
namespace {

bool kept = false;

} // namespace

bool settingsKept() { return kept; }
void setSettingsKept(bool k) { kept = k; }

} // namespace qorvina::shell
