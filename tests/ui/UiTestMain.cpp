#include "UiTestSupport.h"

// Widgets need their application object before the first test builds one.
static ::testing::Environment *const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new qorvina::test::QtAppEnvironment);
