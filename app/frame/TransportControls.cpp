/*
 * Defines the shared toolbar control handles and gives the button text for a play mode.
 */
#include "TransportControls.h"

#include "zentrax.h"

namespace qorvina::shell {

ui::CSimStatic noteDisplay;
ui::CSimStatic beatCounter;
ui::CSimButton harpKeyButton;
ui::CSimButton beatLight;
ui::CSimStatic tempoText;
ui::CSimScrollBar tempoBar;
ui::CSimComboBox trackList;
ui::CSimStatic hintLine;


const char *playModeText(int mode)
{
    switch (mode) {
    case PLAY_SOLO:
        return "Playing Solo";
    case PLAY_MUTE:
        return "Playing Mute";
    // PLAY_ALL has no case of its own; unknown modes read the same.
    default:
        return "Playing All";
    }
}

} // namespace qorvina::shell
