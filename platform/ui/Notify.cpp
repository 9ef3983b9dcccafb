#include "Notify.h"

#include <cstdio>
#include <utility>

namespace qorvina::ui {
namespace {

// Without a window toolkit a box is a line on standard error.
void printBox(const MessageBoxRequest &r) { std::fprintf(stderr, "%s\n", boxLine(r).c_str()); }

MessageSink &messageSink()
{
    static MessageSink s = printBox;
    return s;
}
SaveAnswer printQuestion(const MessageBoxRequest &r)
{
    printBox(r);
    return SaveAnswer::Cancel;
}

QuestionSink &questionSink()
{
    static QuestionSink s = printQuestion;
    return s;
}
bool printYesNo(const MessageBoxRequest &r)
{
    printBox(r);
    return false;
}

YesNoSink &yesNoSink()
{
    static YesNoSink s = printYesNo;
    return s;
}
BeepSink &beepSink()
{
    static BeepSink s = [] {};
    return s;
}
CursorSink &cursorSink()
{
    static CursorSink s = [](bool) {};
    return s;
}

} // namespace

namespace {
WindowId theMainWindowId = 0;
}

std::string boxLine(const MessageBoxRequest &box)
{
    return box.caption.empty() ? box.text : box.caption + ": " + box.text;
}

WindowId mainWindowId() { return theMainWindowId; }
void setMainWindowId(WindowId id) { theMainWindowId = id; }

void messageBox(const std::string &text, const std::string &caption, MessageIcon icon,
                WindowId owner)
{
    messageSink()(MessageBoxRequest{text, caption, icon, owner});
}

SaveAnswer askSaveChanges(const std::string &text, const std::string &caption, WindowId owner)
{
    return questionSink()(MessageBoxRequest{text, caption, MessageIcon::Question, owner});
}

bool askYesNo(const std::string &text, const std::string &caption, WindowId owner)
{
    return yesNoSink()(MessageBoxRequest{text, caption, MessageIcon::Question, owner});
}

void beep() { beepSink()(); }
void setBusyCursor(bool busy) { cursorSink()(busy); }

MessageSink setMessageSink(MessageSink sink)
{
    if (!sink)
        sink = printBox;
    return std::exchange(messageSink(), std::move(sink));
}
QuestionSink setQuestionSink(QuestionSink sink)
{
    if (!sink)
        sink = printQuestion;
    return std::exchange(questionSink(), std::move(sink));
}
YesNoSink setYesNoSink(YesNoSink sink)
{
    if (!sink)
        sink = printYesNo;
    return std::exchange(yesNoSink(), std::move(sink));
}
BeepSink setBeepSink(BeepSink sink)
{
    if (!sink)
        sink = [] {};
    return std::exchange(beepSink(), std::move(sink));
}
CursorSink setCursorSink(CursorSink sink)
{
    if (!sink)
        sink = [](bool) {};
    return std::exchange(cursorSink(), std::move(sink));
}

} // namespace qorvina::ui
