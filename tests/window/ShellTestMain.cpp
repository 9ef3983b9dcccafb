#include "ShellTestSupport.h"

// The application object must exist before the first test builds a widget.
static ::testing::Environment *const shellEnvironment =
    ::testing::AddGlobalTestEnvironment(new qorvina::test::ShellEnvironment);
