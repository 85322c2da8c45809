// Picks the peer for a control by its type.
#include "toolkit/win32/ControlPeers.h"

namespace knv::win32 {

// The casts also match derived classes, so a subclass gets the peer of its base. The first match
// wins: a type derived from another one listed must be tested before it.
std::unique_ptr<WinPeer> MakePeer(FormWindow& form, TControl& c) {
    if (dynamic_cast<TPanel*>(&c)) return std::make_unique<PanelPeer>(form, c);
    if (dynamic_cast<TLabel*>(&c)) return std::make_unique<LabelPeer>(form, c);
    if (dynamic_cast<TButton*>(&c)) return std::make_unique<ButtonPeer>(form, c);
    if (dynamic_cast<TLabeledEdit*>(&c)) return std::make_unique<LabeledEditPeer>(form, c);
    if (dynamic_cast<TStatusBar*>(&c)) return std::make_unique<StatusBarPeer>(form, c);
    return nullptr;
}

} // namespace knv::win32
