// The block write of a committed panel edit, as the panel editor asks for it.
#pragma once

namespace visor {

class PanelWriter {
public:
    virtual ~PanelWriter() = default;
    // Panel p's edit was committed and the panel is MODE_WRITE_PENDING.
    virtual void PanelCommitted(int p) = 0;
};

}  // namespace visor
