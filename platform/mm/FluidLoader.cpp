// Loading the built-in synthesizer's device module (FluidModule.h) at its first use. The
// module is looked for beside this library, in the build tree as in an installed tree;
// QORVINA_FLUID_MODULE names another file (for tests, and to try a module built elsewhere).
#include "Devices.h"
#include "FluidModule.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace qorvina::mm {
namespace {

/// The folder this library was loaded from, with its last slash; empty when unknown.
std::string ownFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&fluidModulePath), &info) || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

struct Loaded {
    const QorvinaFluidModule *module = nullptr;
    std::string problem;
};

Loaded load()
{
    Loaded r;
    const std::string path = fluidModulePath();
    // Never closed: the synthesizer's audio thread runs its code until the exit hook.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        // dlerror names the file and says why.
        r.problem = std::string("The built-in synthesizer cannot start: its module cannot be loaded: ") +
                    (why ? why : path.c_str());
    } else if (auto entry = reinterpret_cast<QorvinaFluidModuleEntry>(
                   dlsym(handle, QORVINA_FLUID_MODULE_ENTRY));
               !entry) {
        r.problem = "The built-in synthesizer cannot start: " + path + " is not its module.";
    } else if (const QorvinaFluidModule *m = entry();
               !m || m->version != QORVINA_FLUID_MODULE_VERSION) {
        r.problem = "The built-in synthesizer cannot start: its module " + path +
                    " belongs to another version of the program.";
    } else {
        r.module = m;
    }
    if (!r.module)
        std::fprintf(stderr, "%s\n", r.problem.c_str()); // once per process
    return r;
}

} // namespace

std::string fluidModulePath()
{
    const char *chosen = std::getenv("QORVINA_FLUID_MODULE");
    if (chosen && *chosen)
        return chosen;
    return ownFolder() + QORVINA_FLUID_MODULE_FILE;
}

const QorvinaFluidModule *fluidModule(std::string &problem)
{
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = load(); });
    problem = loaded.problem;
    return loaded.module;
}

} // namespace qorvina::mm
