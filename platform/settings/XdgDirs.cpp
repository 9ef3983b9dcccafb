/*
 * Resolves a user's base folder from the environment, then the password database; it creates
 * nothing on disk.
 */
#include "XdgDirs.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace qorvina::settings {

std::filesystem::path xdgBaseDir(const char *variable, const char *underHome)
{
    const char *xdg = std::getenv(variable);
    // A relative value counts as unset, as the XDG rules ask.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return xdg;
    const char *home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd *pw = ::getpwuid(::getuid());
        home = pw && pw->pw_dir ? pw->pw_dir : "/tmp";
    }
    return std::filesystem::path(home) / underHome;
}

} // namespace qorvina::settings
