// The one QApplication of a test program that drives widgets, made on first use: shared by
// the fixtures of the program's files, which each ask for it in their SetUp.
#pragma once

#include <QApplication>

#include <cstring>

namespace qorvina::testing {

/// The test program's QApplication, made on the first call with name as its program name.
/// Never destroyed: at exit Qt's own statics are gone before a static application would be.
inline QApplication &testApplication(const char *name)
{
    static int argc = 1;
    static char program[64];
    static char *argv[] = {program, nullptr};
    static QApplication *a = [name] {
        std::strncpy(program, name, sizeof program - 1);
        return new QApplication(argc, argv);
    }();
    return *a;
}

} // namespace qorvina::testing
