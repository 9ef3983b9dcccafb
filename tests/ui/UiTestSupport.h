// Shared by the ui tests: one QApplication for the whole test program, and sinks that
// record message boxes and beeps instead of showing them.
#pragma once

#include "Notify.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <vector>

namespace qorvina::test {

class QtAppEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!qApp) {
            static int argc = 1;
            static char name[] = "ui_tests";
            static char *argv[] = {name, nullptr};
            new QApplication(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("Qorvina"));
        }
    }
};

/// Records the boxes and beeps of its lifetime; the previous sinks come back after it.
class RecordingSinks
{
public:
    RecordingSinks()
    {
        m_oldMessage = ui::setMessageSink([this](const ui::MessageBoxRequest &r) { boxes.push_back(r); });
        m_oldBeep = ui::setBeepSink([this] { ++beeps; });
    }
    ~RecordingSinks()
    {
        ui::setMessageSink(m_oldMessage);
        ui::setBeepSink(m_oldBeep);
    }
    std::vector<ui::MessageBoxRequest> boxes;
    int beeps = 0;

private:
    ui::MessageSink m_oldMessage;
    ui::BeepSink m_oldBeep;
};

} // namespace qorvina::test
