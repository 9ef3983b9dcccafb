// The user-facing notification services without any window toolkit: message boxes,
// beeps and the wait cursor. Code that must stay free of Qt (the harp model, the
// song loader, the command-line tablature) reports through these; the program
// installs a sink that shows real boxes, tests install one that records them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qorvina::ui {

/// A window handle: a number of the platform's window registry, 0 = no owner.
using WindowId = uint32_t;

enum class MessageIcon { None, Information, Exclamation, Stop, Question };

/// One message box as the program asks for it. Every box of the program has an OK button.
struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    WindowId owner = 0;
};

/// The answers of a box that asks whether to save changes before they would be dropped.
enum class SaveAnswer { Save, Discard, Cancel };

using MessageSink = std::function<void(const MessageBoxRequest &)>;
using QuestionSink = std::function<SaveAnswer(const MessageBoxRequest &)>;
using YesNoSink = std::function<bool(const MessageBoxRequest &)>;
using BeepSink = std::function<void()>;
using CursorSink = std::function<void(bool busy)>;

/// A box as one line of text, the way the default sink prints it and the command line
/// reports a load's boxes: "caption: text", or the text alone when there is no caption.
std::string boxLine(const MessageBoxRequest &box);

/// Shows a message box through the installed sink (by default: printed to standard error).
void messageBox(const std::string &text, const std::string &caption,
                MessageIcon icon = MessageIcon::None, WindowId owner = 0);
/// Asks through the installed question sink, in a box with Save, Discard and Cancel
/// buttons (Save the default). Without a sink the box is printed and the answer is
/// Cancel, so that nothing is lost unasked.
SaveAnswer askSaveChanges(const std::string &text, const std::string &caption, WindowId owner = 0);
/// Asks through the installed yes-no sink, in a box with Yes and No buttons (Yes the
/// default): true for Yes. Without a sink the box is printed and the answer is No.
bool askYesNo(const std::string &text, const std::string &caption, WindowId owner = 0);
/// Sounds the platform's beep.
void beep();
/// Shows (true) or removes (false) the wait cursor.
void setBusyCursor(bool busy);

/// The program's main window: the owner of the boxes its commands and dialogs show, and
/// the window the player reports to. 0 before it exists and after it is gone.
WindowId mainWindowId();
void setMainWindowId(WindowId id);

/// Installs a sink; an empty function restores the default. Returns the previous sink.
MessageSink setMessageSink(MessageSink sink);
QuestionSink setQuestionSink(QuestionSink sink);
YesNoSink setYesNoSink(YesNoSink sink);
BeepSink setBeepSink(BeepSink sink);
CursorSink setCursorSink(CursorSink sink);

} // namespace qorvina::ui
