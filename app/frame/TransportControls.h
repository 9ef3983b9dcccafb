// The transport toolbar's controls that the features and other windows update (the note
// display, the beat counter and light, the harp key button, the tempo text and bar, the
// track list and the hint line), valid while the toolbar exists; before it is built and
// after it is gone they are empty handles that do nothing.
#pragma once

#include "Controls.h"

namespace qorvina::shell {

extern ui::CSimStatic noteDisplay;
extern ui::CSimStatic beatCounter;
extern ui::CSimButton harpKeyButton;
extern ui::CSimButton beatLight;
extern ui::CSimStatic tempoText;
extern ui::CSimScrollBar tempoBar;
extern ui::CSimComboBox trackList;
/// The hint line, for the hint service.
extern ui::CSimStatic hintLine;

/// The play mode button's text for a play mode: "Playing All", "Playing Solo", "Playing Mute".
const char *playModeText(int mode);

} // namespace qorvina::shell
