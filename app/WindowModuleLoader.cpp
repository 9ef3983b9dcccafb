// The `qorvina` program's side of the window module (WindowModule.h): finding and loading
// libqorvina_gui.so, and the sheet painting the command line hands to it.
#include "WindowModuleLoader.h"

#include "WindowModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace qorvina {
namespace {

/// The folder of the running program, with its last slash.
std::string programFolder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    const std::string exe(path, static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

/// Where the module is: QORVINA_GUI_MODULE, else beside the program (the build tree), else
/// in the library folder of an installed tree (the program's folder + QORVINA_BIN_TO_LIB).
std::string modulePath()
{
    if (const char *chosen = std::getenv("QORVINA_GUI_MODULE"); chosen && *chosen)
        return chosen;
    const std::string folder = programFolder();
    const std::string beside = folder + QORVINA_WINDOW_MODULE_FILE;
    if (::access(beside.c_str(), F_OK) == 0)
        return beside;
    return folder + QORVINA_BIN_TO_LIB "/" QORVINA_WINDOW_MODULE_FILE;
}

struct Module {
    void *handle = nullptr;
    std::string problem;
};

const Module &module()
{
    static const Module loaded = [] {
        Module m;
        const std::string path = modulePath();
        m.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); // never closed
        if (!m.handle) {
            const char *why = dlerror();
            m.problem = std::string("cannot load the window module: ") + (why ? why : path.c_str());
            return m;
        }
        auto version = reinterpret_cast<QorvinaWindowModuleVersion>(dlsym(m.handle, "qorvinaWindowModuleVersion"));
        if (!version || version() != QORVINA_WINDOW_MODULE_VERSION) {
            m.problem = "the window module " + path + " belongs to another version of the program";
            m.handle = nullptr;
        }
        return m;
    }();
    return loaded;
}

template <typename F> F entry(const char *name, std::string &problem)
{
    const Module &m = module();
    problem = m.problem;
    if (!m.handle)
        return nullptr;
    auto f = reinterpret_cast<F>(dlsym(m.handle, name));
    if (!f)
        problem = std::string("the window module has no ") + name;
    return f;
}

} // namespace

int runWindowModule(int argc, char **argv, std::ostream &err)
{
    std::string problem;
    auto program = entry<QorvinaWindowProgram>("qorvinaWindowProgram", problem);
    if (!program) {
        err << "qorvina: " << problem << '\n';
        return 1;
    }
    return program(argc, argv);
}

} // namespace qorvina

namespace qorvina::shell {

// The command line's painting: the window module paints, this program writes the files.
std::vector<sheet::OutputFile> paintSheet(sheet::SheetLayout &layout, const std::string &title,
                                          const std::string &path, SheetFormat format,
                                          std::string &problem)
{
    std::vector<sheet::OutputFile> files;
    auto paint = entry<QorvinaPaintSheet>("qorvinaPaintSheet", problem);
    if (!paint)
        return files;
    paint(&layout, &title, &path, static_cast<int>(format), &files, &problem);
    return files;
}

} // namespace qorvina::shell
