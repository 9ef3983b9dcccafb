#include "TransportControls.h"

namespace qorvina::shell {

ui::CSimStatic noteDisplay;
ui::CSimStatic beatCounter;
ui::CSimButton harpKeyButton;
ui::CSimButton beatLight;
ui::CSimStatic tempoText;
ui::CSimScrollBar tempoBar;
ui::CSimComboBox trackList;
ui::CSimStatic hintLine;

} // namespace qorvina::shell
